// The game record: start, record a move, take one back.
#include "core/history.h"
#include <cstring>
#include "core/move.h"
#include "core/position.h"

PER_THREAD HistoryEntry game_history[HISTORY_LIMIT + 1];
PER_THREAD int          history_count = 0;

void history_start() {
    history_count   = 0;
    game_history[0] = {hash_key, ep_square[0], fifty[0], castle_rights[0], 0};
}

void history_record(Move m) {
    const int n          = history_count;
    game_history[n].move = m;
    game_history[n + 1]  = {hash_key, ep_square[0], fifty[0], castle_rights[0], 0};
    history_count        = n + 1;
    if (history_count == HISTORY_LIMIT) {
        // The dropped moves can no longer be taken back, and repetitions reaching behind
        // them go unseen: the price of a fixed record.
        std::memmove(game_history, game_history + HISTORY_DROP,
                     (HISTORY_LIMIT - HISTORY_DROP + 1) * sizeof(HistoryEntry));
        history_count = HISTORY_LIMIT - HISTORY_DROP;
    }
}

const HistoryEntry* history_take_back() {
    if (history_count == 0)
        return nullptr;
    return &game_history[--history_count];
}

// The game record: start, record a move, take one back.
#include "core/history.h"
#include <cstring>
#include "core/move.h"
#include "core/position.h"

// Keeps a bounded list of game positions in which each entry also holds the move played from it,
// and copies whole games between threads. There is one more entry than moves, the last being the
// current position.
PER_THREAD HistoryEntry game_history[HISTORY_LIMIT + 1] = {};
PER_THREAD int          history_count                   = 0;

void history_start() {
    history_count   = 0;
    game_history[0] = {hash_key, ep_square[0], fifty[0], castle_rights[0], 0};
}

void history_record(Move m) {
    // The ply-0 state and hash_key must already describe the position after m; entry n, written
    // earlier, only receives its move.
    const int n          = history_count;
    game_history[n].move = m;
    game_history[n + 1]  = {hash_key, ep_square[0], fifty[0], castle_rights[0], 0};
    history_count        = n + 1;
    if (history_count == HISTORY_LIMIT) {
        // The dropped moves can no longer be taken back, and repetitions reaching behind
        // them go unseen: the price of a fixed record.
        std::memmove(game_history, game_history + HISTORY_DROP,
                     (HISTORY_LIMIT - HISTORY_DROP + 1) * sizeof(HistoryEntry));
        // Entries 20 to 200 slid down to 0 to 180, so 180 moves remain and entry 180 is the
        // current position.
        history_count = HISTORY_LIMIT - HISTORY_DROP;
    }
}

const HistoryEntry* history_take_back() {
    if (history_count == 0)
        return nullptr;
    // The board is untouched: the caller undoes the entry's move. The pointer refers to the live
    // record, which later recording changes.
    return &game_history[--history_count];
}

void copy_game(GameCopy& copy) {
    std::memcpy(copy.board, board, sizeof board);
    copy.side_to_move  = side_to_move;
    copy.castle_rights = castle_rights[0];
    copy.ep_square     = ep_square[0];
    copy.fifty         = fifty[0];
    copy.castling      = castling;
    copy.history_count = history_count;
    std::memcpy(copy.history, game_history, sizeof(HistoryEntry) * (history_count + 1));
}

void take_game(const GameCopy& copy) {
    std::memcpy(board, copy.board, sizeof board);
    side_to_move     = copy.side_to_move;
    castle_rights[0] = copy.castle_rights;
    ep_square[0]     = copy.ep_square;
    fifty[0]         = copy.fifty;
    set_castling(copy.castling);
    // The copy carries no piece sets, counts or hash key, so the rebuild comes after the board and
    // state are set.
    rebuild_position();
    history_count = copy.history_count;
    std::memcpy(game_history, copy.history, sizeof(HistoryEntry) * (copy.history_count + 1));
}

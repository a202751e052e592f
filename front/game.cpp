// Game moves and take-back, game end, result lines.
#include "front/game.h"
#include "core/attacks.h"
#include "core/castling.h"
#include "core/history.h"
#include "core/move.h"
#include "core/position.h"
#include "core/text.h"
#include "movegen/gen.h"
#include "searcher/draw.h"

int fullmove_number = 1;
int engine_side     = BLACK;
int game_state      = 0;
int engine_score    = 0;

namespace {

int classify_game_position() {
    if (root_move_count == 0) {
        if (!in_check())
            return STALEMATE;
        return side_to_move == BLACK ? BLACK_MATED : WHITE_MATED;
    }
    if (fifty[0] >= 100)
        return FIFTY_MOVE_RULE;
    if (is_repetition(0, false))
        return REPETITION;
    // The search scores every such position as a draw, but the game is only over when the
    // claim is beyond dispute: an interface rules a false claim as a loss.
    if (mating_material() == 0 && mate_is_impossible())
        return NO_MATING_FORCE;
    return 0;
}

} // namespace

Move parse_move_text(const char* text) {
    const Move fields = parse_move_fields(text);
    if (!fields)
        return 0;
    for (int i = 0; i < root_move_count; ++i)
        if (text_fields(root_moves[i].move) == fields)
            return root_moves[i].move;
    return 0;
}

int play_game_move(Move m) {
    make_move(0, m);
    // Ply 0 must describe the game position again, for the next move and the next search.
    castle_rights[0] = castle_rights[1];
    ep_square[0]     = ep_square[1];
    fifty[0]         = fifty[1];
    history_record(m);
    if (side_to_move == WHITE)
        ++fullmove_number;

    gen_root_moves();
    return classify_game_position();
}

bool take_back_move() {
    const HistoryEntry* taken = history_take_back();
    if (!taken)
        return false;
    const HistoryEntry& entry = *taken;
    // Entry 1 must hold the state after the move for unmake_move to remove its keys.
    castle_rights[1] = castle_rights[0];
    castle_rights[0] = entry.castle_rights;
    ep_square[1]     = ep_square[0];
    ep_square[0]     = entry.ep_square;
    fifty[1]         = fifty[0];
    fifty[0]         = entry.fifty;
    unmake_move(0, entry.move);
    if (side_to_move == BLACK)
        --fullmove_number;
    gen_root_moves();
    return true;
}

void print_result() {
    static const char* const result_line[9] = {
        nullptr,
        "1-0 {Checkmate}",
        "0-1 {Checkmate}",
        "1-0 {Black resigns}",
        "0-1 {White resigns}",
        "1/2-1/2 {Stalemate}",
        "1/2-1/2 {3 repetitions}",
        "1/2-1/2 {50 move rule}",
        "1/2-1/2 {Insufficient force}",
    };
    if (game_state >= 1 && game_state <= 8)
        print_line("%s", result_line[game_state]);
}

// Helpers shared by the test files: square sets, moves by their text, fixed-depth searches.
#pragma once
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include "core/move.h"
#include "core/position.h"
#include "core/text.h"
#include "front/game.h"
#include "movegen/gen.h"
#include "searcher/draw.h"
#include "seam/limits.h"
#include "searcher/think.h"

inline Bitboard squares(std::initializer_list<int> list) {
    Bitboard set = 0;
    for (int s : list)
        set |= bit(s);
    return set;
}

// The legal move named by `text` in the position at `ply`, or 0.
inline Move legal_move(const char* text, int ply) {
    ScoredMove        list[MAX_MOVES];
    const ScoredMove* end = gen_legal(list, ply);
    for (const ScoredMove* s = list; s != end; ++s)
        if (std::strcmp(move_to_text(s->move), text) == 0)
            return s->move;
    return 0;
}

// Plays the blank-separated moves as a search line would, from ply 0, keeping ply_key;
// returns the ply reached.
inline int make_line(const char* moves) {
    char copy[256];
    std::snprintf(copy, sizeof copy, "%s", moves);
    int ply = 0;
    for (char* word = std::strtok(copy, " "); word; word = std::strtok(nullptr, " ")) {
        const Move m = legal_move(word, ply);
        EXPECT_NE(m, 0u) << word;
        if (!m)
            break;
        ply_key[ply] = hash_key;
        make_move(ply++, m);
    }
    ply_key[ply] = hash_key;
    return ply;
}

// Plays the blank-separated moves into the game; returns the code of the last one.
inline int play_moves(const char* moves) {
    char copy[2048];
    std::snprintf(copy, sizeof copy, "%s", moves);
    int code = 0;
    for (char* word = std::strtok(copy, " "); word; word = std::strtok(nullptr, " ")) {
        const Move m = parse_move_text(word);
        EXPECT_NE(m, 0u) << word;
        if (!m)
            break;
        code = play_game_move(m);
    }
    return code;
}

// Runs a search to at most `depth` iterations with no clock and no output.
inline Move search_to_depth(int depth) {
    set_fixed_depth_search(depth);
    return think().best;
}

// The game record: the positions played, with what taking a move back needs and the keys
// the repetition test reads. Written only by the functions below (core/history.cpp), which
// the game moves and the position setup of the front end call; read by the draw tests
// (searcher/draw.cpp), the take-back (front/game.cpp) and the tests.
#pragma once
#include "core/castling.h"
#include "core/types.h"

struct HistoryEntry {
    HashKey key;
    int     ep_square;
    int     fifty;
    int     castle_rights;
    Move    move; // the move played from this position
};

// When the record would reach HISTORY_LIMIT moves the oldest HISTORY_DROP are dropped.
inline constexpr int HISTORY_LIMIT = 200;
inline constexpr int HISTORY_DROP  = 20;

// Entry i: the game position after i recorded moves; entry history_count is the current one.
extern PER_THREAD HistoryEntry game_history[HISTORY_LIMIT + 1];
extern PER_THREAD int          history_count;

// Starts a record whose only entry is the current position (ply 0 state).
void history_start();
// Records m, played from the current entry, and the position it led to (ply 0 state).
void history_record(Move m);
// Removes the current entry and returns the one before it, or nullptr when there is none.
const HistoryEntry* history_take_back();

// One thread's game, its position and its record, for another thread to take up: varox 2's
// search threads and data generator start from what the main thread holds.
struct GameCopy {
    int           board[64];
    int           side_to_move;
    int           castle_rights; // of ply 0, as the per-ply state arrays hold them
    int           ep_square;
    int           fifty;
    CastlingTable castling; // the squares of the game's castling rights
    int           history_count;
    HistoryEntry  history[HISTORY_LIMIT + 1];
};
void copy_game(GameCopy& copy);
// Sets this thread's position, ply-0 state, castling squares and record to the copy's. Its
// root moves are the caller's to generate.
void take_game(const GameCopy& copy);

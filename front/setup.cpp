// Position setup from FEN with its checks, and the console board diagram.
#include "front/setup.h"
#include <cstdio>
#include <cstring>
#include "core/attacks.h"
#include "core/castling.h"
#include "core/history.h"
#include "core/move.h"
#include "core/text.h"
#include "editions/edition.h"
#include "front/game.h"
#include "movegen/gen.h"
#include "seam/engine.h"

char setboard_error[37];

static bool refuse(const char* reason) {
    std::snprintf(setboard_error, sizeof setboard_error, "%s", reason);
    return false;
}

// refuse() for the readers that return where the text goes on: nullptr.
static const char* refused_text(const char* reason) {
    refuse(reason);
    return nullptr;
}

static bool is_digit(char ch) {
    return ch >= '0' && ch <= '9';
}
static const char* skip_blanks(const char* p) {
    while (is_space(*p))
        ++p;
    return p;
}

// Sets every castling right whose king and rook stand at home.
static int rights_from_board() {
    int rights = 0;
    if (board[E1] == KING && board[H1] == ROOK)
        rights |= WHITE_SHORT;
    if (board[E1] == KING && board[A1] == ROOK)
        rights |= WHITE_LONG;
    if (board[E8] == (BLACK | KING) && board[H8] == (BLACK | ROOK))
        rights |= BLACK_SHORT;
    if (board[E8] == (BLACK | KING) && board[A8] == (BLACK | ROOK))
        rights |= BLACK_LONG;
    return rights;
}

// The right a castling letter names, if its king and rook are at home.
static int right_of_letter(char ch) {
    const int home = rights_from_board();
    switch (ch) {
    case 'K':
        return home & WHITE_SHORT;
    case 'Q':
        return home & WHITE_LONG;
    case 'k':
        return home & BLACK_SHORT;
    case 'q':
        return home & BLACK_LONG;
    default:
        return -1;
    }
}

// The square of the colour's king on its first rank, or -1 when it stands elsewhere.
static Square king_at_home(int colour) {
    const Square first = colour == WHITE ? A1 : A8;
    for (Square s = first; s < first + 8; ++s)
        if (board[s] == (colour | KING))
            return s;
    return -1;
}

// The rook of `colour` that a castling letter names on its first rank: K and Q (k and q) the
// outermost one on the king's side and on the other, a file letter the one on that file.
// -1 where a letter of K, Q, k, q finds none (the letter is dropped, as in the standard
// notation); -2 where a file letter names no rook beside the king at home (refused).
static Square rook_of_letter(char ch, int colour, Square king) {
    const Square first = colour == WHITE ? A1 : A8;
    const int    rook  = colour | ROOK;
    const char   lower = to_lower(ch);
    if (lower == 'k' || lower == 'q') {
        if (king < 0)
            return -1;
        const int step = lower == 'k' ? -1 : 1;
        for (Square s = lower == 'k' ? first + 7 : first; s != king; s += step)
            if (board[s] == rook)
                return s;
        return -1;
    }
    const Square s = first + (lower - 'a');
    return king >= 0 && board[s] == rook ? s : -2;
}

// The castling field in Chess960's notations (UCI_Chess960), on the board just placed:
// Shredder-FEN's file letters (HAha) and X-FEN's K, Q, k, q for the outermost rooks. Sets the
// rights and the castling squares; returns the text after the field, or nullptr when refused:
// a file letter that names no rook of its colour on the first rank of its king, or two rooks
// for one right.
static const char* read_chess960_castling(const char* p) {
    Square rooks[4] = {H1, A1, H8, A8};
    int    rights   = 0;
    if (*p == '-')
        return p + 1;
    for (;; ++p) {
        const char ch    = *p;
        const char lower = to_lower(ch);
        if (lower != 'k' && lower != 'q' && (lower < 'a' || lower > 'h'))
            break;
        const int    colour = ch == lower ? BLACK : WHITE;
        const Square king   = king_at_home(colour);
        const Square rook   = rook_of_letter(ch, colour, king);
        if (rook == -1)
            continue;
        if (rook < 0)
            return refused_text("bad castling rights in fen");
        const int index = (colour == BLACK ? 2 : 0) + (rook < king ? 1 : 0);
        if ((rights & (1 << index)) && rooks[index] != rook)
            return refused_text("bad castling rights in fen");
        rights |= 1 << index;
        rooks[index] = rook;
    }
    const Square white_king = rights & (WHITE_SHORT | WHITE_LONG) ? king_at_home(WHITE) : E1;
    const Square black_king = rights & (BLACK_SHORT | BLACK_LONG) ? king_at_home(BLACK) : E8;
    castle_rights[0]        = rights;
    set_castling(castling_table(white_king, black_king, rooks));
    return p;
}

// Whether a pawn of the side to move could capture onto s right after the double push
// that passed over it.
static bool ep_capture_possible(Square s) {
    if (board[s] != ESQ)
        return false;
    const int f = s & 7;
    if (side_to_move == BLACK)
        return (s >> 3) == 2 && board[s + 8] == PAWN &&
               ((f != 7 && board[s + 9] == (BLACK | PAWN)) ||
                (f != 0 && board[s + 7] == (BLACK | PAWN)));
    return (s >> 3) == 5 && board[s - 8] == (BLACK | PAWN) &&
           ((f != 0 && board[s - 9] == PAWN) || (f != 7 && board[s - 7] == PAWN));
}

// The placement field onto an emptied board; the text after it, or nullptr when refused.
static const char* read_placement(const char* p) {
    for (int& code : board)
        code = ESQ;
    // r and f saturate: a long text may count far past the board, which is an error only
    // once a man is placed there.
    int r = 56, f = 0;
    for (;; ++p) {
        const char ch = *p;
        if (ch == 0 || ch == '\n')
            return refused_text("incomplete fen");
        // A rank ends: in the editions that want whole ranks, it must fill its 8 squares, and
        // the last must be rank 1.
        const bool rank_ends = ch == ' ' || ch == '/';
        if (rank_ends && edition.whole_ranks && (f != 8 || (ch == ' ') != (r == 0)))
            return refused_text("fen needs 8 ranks of 8 squares");
        if (ch == ' ')
            return p;
        if (ch == '/') {
            r = r < 0 ? -8 : r - 8;
            f = 0;
        } else if (ch >= '0' && ch <= '8') {
            f = f > 64 ? 64 : f + (ch - '0');
        } else {
            if (r < 0 || f > 7)
                return refused_text("bad rank/file in fen");
            static const char letters[] = "PNBRQKpnbrqk";
            static const int  codes[]   = {PAWN,           KNIGHT,       BISHOP,        ROOK,
                                           QUEEN,          KING,         BLACK | PAWN,  BLACK | KNIGHT,
                                           BLACK | BISHOP, BLACK | ROOK, BLACK | QUEEN, BLACK | KING};
            const char*       found     = std::strchr(letters, ch);
            if (!found)
                return refused_text("invalid piece in fen");
            board[r + f] = codes[found - letters];
            ++f;
        }
    }
}

// The fields after the castling rights, each optional: the en passant square, the half-move
// clock and the move number; then the material check.
static bool read_counters(const char* p) {
    // En-passant square, kept only when a capture onto it is possible.
    p = skip_blanks(p);
    if (*p == '-') {
        ++p;
    } else if (*p >= 'a' && *p <= 'h' && p[1] >= '1' && p[1] <= '8') {
        const Square s = (*p - 'a') + 8 * (p[1] - '1');
        if (ep_capture_possible(s))
            ep_square[0] = s;
        p += 2;
    } else {
        return check_material();
    }

    // Half-move clock: a value of 100 or more cannot be a game in progress.
    p = skip_blanks(p);
    if (!is_digit(*p))
        return check_material();
    int clock = *p++ - '0';
    for (; is_digit(*p); ++p)
        if (clock < 100)
            clock = clock * 10 + (*p - '0');
    fifty[0] = clock < 100 ? clock : 0;

    p = skip_blanks(p);
    if (!is_digit(*p))
        return check_material();
    int number = *p++ - '0';
    for (; is_digit(*p) && number <= 1000; ++p)
        number = number * 10 + (*p - '0');
    fullmove_number = number;
    return check_material();
}

bool parse_fen(const char* fen) {
    const char* p = read_placement(fen);
    if (!p)
        return false;

    p = skip_blanks(p);
    if (*p == 'w' || *p == 'W')
        side_to_move = WHITE;
    else if (*p == 'b' || *p == 'B')
        side_to_move = BLACK;
    else
        return refuse("bad color in fen");
    ++p;

    castle_rights[0] = 0;
    ep_square[0]     = 0;
    fifty[0]         = 0;
    fullmove_number  = 1;

    // Castling rights. A field not closed by a blank takes its rights from the board.
    set_castling(STANDARD_CASTLING);
    p = skip_blanks(p);
    if (chess960_notation) {
        p = read_chess960_castling(p);
        if (!p)
            return false;
        if (*p != ' ' && *p != 0 && *p != '\n')
            return refuse("bad castling rights in fen");
        return *p == ' ' ? read_counters(p) : check_material();
    }
    if (*p == '-') {
        ++p;
    } else {
        for (;; ++p) {
            const int right = right_of_letter(*p);
            if (right >= 0) {
                castle_rights[0] |= right;
                continue;
            }
            if (*p == ' ')
                break;
            castle_rights[0] = rights_from_board();
            return check_material();
        }
    }
    return read_counters(p);
}

bool check_material() {
    int count[16] = {};
    for (Square s = 0; s < 64; ++s) {
        const int c = board[s];
        if ((c & TYPE) == PAWN && (s < 8 || s >= 56))
            return refuse("no pawns on first or last rank");
        ++count[c];
    }
    if (count[KING] != 1 || count[BLACK | KING] != 1)
        return refuse("each side must have exactly one king");
    for (int colour : {WHITE, BLACK}) {
        auto beyond = [&](int type, int start) {
            const int n = count[colour | type] - start;
            return n > 0 ? n : 0;
        };
        const int excess = count[colour | PAWN] + beyond(KNIGHT, 2) + beyond(BISHOP, 2) +
                           beyond(ROOK, 2) + beyond(QUEEN, 1);
        if (excess > 8)
            return refuse("maximum 8 pawns plus promoted pieces");
    }
    return true;
}

bool ep_square_legal() {
    const Square e = ep_square[0];
    if (e == 0)
        return true;
    const Square pawn = side_to_move == BLACK ? e + 8 : e - 8;
    const Square king = side_to_move == BLACK ? black_king_sq : white_king_sq;
    const int    d    = direction[king][pawn];
    if (d == 0)
        return true;
    if (between[king][pawn] & (piece_sets[WHITE] | piece_sets[BLACK]))
        return true;
    const int them = side_to_move ^ BLACK;
    Bitboard  reach;
    Bitboard  sliders;
    switch (d < 0 ? -d : d) {
    case 1:
        reach = rank_attacks(pawn), sliders = piece_sets[STRAIGHT_SLIDERS];
        break;
    // On its own file the pawn shielded the king before its push too: the push opened nothing.
    case 8:
        return true;
    case 7:
        reach = diag_h1a8_attacks(pawn), sliders = piece_sets[DIAGONAL_SLIDERS];
        break;
    default:
        reach = diag_a1h8_attacks(pawn), sliders = piece_sets[DIAGONAL_SLIDERS];
        break;
    }
    return !(reach & sliders & piece_sets[them]);
}

// Sets the start position after a refusal and reports `reason` (nullptr: already set).
static bool refuse_position(const char* reason) {
    set_position(START_FEN);
    if (reason)
        refuse(reason);
    return false;
}

bool set_position(const char* fen) {
    return load_position(fen, false);
}

bool load_position(const char* fen, bool finished_game_ok) {
    if (!parse_fen(fen))
        return refuse_position(nullptr);
    engine_side = side_to_move ^ BLACK;
    rebuild_position();
    const bool opponent_in_check = side_to_move == WHITE ? is_attacked(black_king_sq, WHITE)
                                                         : is_attacked(white_king_sq, BLACK);
    if (opponent_in_check)
        return refuse_position("side not moving is in check");
    if (!ep_square_legal())
        return refuse_position("ep square gives illegal position");
    history_start();
    gen_root_moves();
    if (root_move_count == 0 && !finished_game_ok)
        return refuse_position("game over - no moves");
    engine_score = 0;
    game_state   = 0;
    edition.engine->position_set();
    return true;
}

void print_board(int flip) {
    static const char* separator = "  +---+---+---+---+---+---+---+---+";
    std::printf("\n%s\n", separator);
    for (int row = 0; row < 8; ++row) {
        const int rank = flip ? row : 7 - row;
        std::printf("%d |", rank + 1);
        for (int column = 0; column < 8; ++column) {
            const int c = board[8 * rank + (flip ? 7 - column : column)];
            if (c == ESQ)
                std::printf("   ");
            else if (c & BLACK)
                std::printf("<%c>", " pkn brq"[c & 7]);
            else
                std::printf("[%c]", " PKN BRQ"[c]);
            std::printf("|");
        }
        std::printf("\n%s\n", separator);
    }
    std::printf("%s\n",
                flip ? "    h   g   f   e   d   c   b   a" : "    a   b   c   d   e   f   g   h");
}

// The rights of a Chess960 game as X-FEN writes them: K, Q, k, q for the outermost rook on
// its side of the king, the rook's file letter for another.
static char* write_chess960_castling(char* p, int rights) {
    for (int i = 0; i < 4; ++i) {
        if (!(rights & (1 << i)))
            continue;
        const CastlingRight& r      = castling.right[i];
        const int            colour = i < 2 ? WHITE : BLACK;
        const char letter = rook_of_letter(i % 2 ? 'q' : 'k', colour, r.king_from) == r.rook_from
                                ? (i % 2 ? 'q' : 'k')
                                : char('a' + (r.rook_from & 7));
        *p++              = colour == WHITE ? char(letter - 'a' + 'A') : letter;
    }
    return p;
}

void write_fen(char* out, int move_number) {
    static const char letter[16] = {'?', 'P', 'K', 'N', '?', 'B', 'R', 'Q',
                                    '?', 'p', 'k', 'n', '?', 'b', 'r', 'q'};
    char*             p          = out;
    for (int r = 7; r >= 0; --r) {
        int empty = 0;
        for (int f = 0; f < 8; ++f) {
            const int c = board[8 * r + f];
            if (c == ESQ) {
                ++empty;
                continue;
            }
            if (empty)
                *p++ = char('0' + empty);
            empty = 0;
            *p++  = letter[c];
        }
        if (empty)
            *p++ = char('0' + empty);
        if (r)
            *p++ = '/';
    }
    *p++             = ' ';
    *p++             = side_to_move == WHITE ? 'w' : 'b';
    *p++             = ' ';
    const int rights = castle_rights[0];
    if (!rights)
        *p++ = '-';
    if (castling.chess960) {
        p = write_chess960_castling(p, rights);
    } else {
        if (rights & WHITE_SHORT)
            *p++ = 'K';
        if (rights & WHITE_LONG)
            *p++ = 'Q';
        if (rights & BLACK_SHORT)
            *p++ = 'k';
        if (rights & BLACK_LONG)
            *p++ = 'q';
    }
    *p++ = ' ';
    if (ep_square[0]) {
        *p++ = char('a' + (ep_square[0] & 7));
        *p++ = char('1' + (ep_square[0] >> 3));
    } else {
        *p++ = '-';
    }
    std::snprintf(p, std::size_t(FEN_SIZE - (p - out)), " %d %d", fifty[0], move_number);
}

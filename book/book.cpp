// Opening book: the book's board image and key, record search, and the weighted choice.
#include "book/book.h"
#include <cstdlib>
#include <ctime>
#include "core/move.h"
#include "core/position.h"
#include "movegen/gen.h"

namespace {

// Filled once at load time from the header record.
int record_count;
int min_men;

// The record of the last lookup.
int           loaded_count;
int           loaded_weight[6];
std::uint16_t loaded_move[6];

// Seeds the choice and reads the header before main runs; book_entries is constant data, so
// it is ready whatever order the files are initialised in.
const bool book_ready = [] {
    std::srand(unsigned(std::time(nullptr)));
    const std::uint64_t count = book_entries[0].key;
    record_count              = count > BOOK_RECORDS ? BOOK_RECORDS : int(count);
    min_men                   = book_entries[0].move[0];
    return true;
}();

// [PieceCode] -> book piece code; the codes 4 and 12 name no man.
constexpr std::uint8_t book_code[16] = {0, 1, 6, 2, 0, 3, 4, 5, 0, 9, 14, 10, 0, 11, 12, 13};
static_assert(book_code[KNIGHT] == BOOK_KNIGHT && book_code[KING] == BOOK_KING);
static_assert(book_code[BLACK | QUEEN] == (BOOK_BLACK | BOOK_QUEEN));

// Rank r -> rank 7 - r, same file: the square's bits XOR RANK_FLIP.
constexpr int RANK_FLIP = 56;
constexpr int mirror(int sq) {
    return sq ^ RANK_FLIP;
}

void load_record(int i) {
    const BookEntry& e = book_entries[i];
    loaded_count       = 0;
    while (loaded_count < 6 && e.move[loaded_count] != 0) {
        loaded_move[loaded_count]   = e.move[loaded_count];
        loaded_weight[loaded_count] = e.weight[loaded_count];
        ++loaded_count;
    }
}

} // namespace

void fill_book_board(BookBoard image, int ply) {
    for (Square sq = 0; sq < 64; ++sq)
        image[sq] = book_code[board[sq]];
    const int rights = castle_rights[ply];
    if ((rights & WHITE_LONG) && board[A1] == ROOK)
        image[A1] = BOOK_CASTLING_ROOK;
    if ((rights & WHITE_SHORT) && board[H1] == ROOK)
        image[H1] = BOOK_CASTLING_ROOK;
    if ((rights & BLACK_LONG) && board[A8] == (BLACK | ROOK))
        image[A8] = BOOK_BLACK | BOOK_CASTLING_ROOK;
    if ((rights & BLACK_SHORT) && board[H8] == (BLACK | ROOK))
        image[H8] = BOOK_BLACK | BOOK_CASTLING_ROOK;
    image[BOOK_SIDE] = std::uint8_t(side_to_move);
    image[BOOK_EP]   = std::uint8_t(ep_square[ply]);
}

std::uint64_t book_key(const BookBoard image) {
    std::uint64_t key = 0;
    for (Square sq = 0; sq < 64; ++sq)
        if (image[sq] != 0)
            key ^= zobrist[image[sq]][sq];
    if (image[BOOK_SIDE] != 0)
        key ^= zobrist[8][0];
    if (image[BOOK_EP] >= 16 && image[BOOK_EP] <= 47)
        key ^= zobrist[0][image[BOOK_EP]];
    return key;
}

int book_find(std::uint64_t key) {
    const int n = record_count;
    if (n == 0)
        return 0;
    auto key_at = [](int i) { return book_entries[i].key; };

    // Start where the key would be if the keys were spread evenly, then widen the window by
    // doubling steps until it holds the key, then halve it.
    const int est  = int(((key >> 32) >> 1) * std::uint64_t(n) >> 31);
    int       step = (n >> 8) + 1;
    int       hi   = est + step > n ? n : est + step;
    int       lo   = hi - 2 * step < 1 ? 1 : hi - 2 * step;
    while (key_at(lo) > key) {
        step *= 2;
        hi = lo;
        lo -= step;
        if (lo < 1) {
            lo = 1;
            break;
        }
    }
    while (key_at(hi) < key) {
        step *= 2;
        lo = hi;
        hi += step;
        if (hi > n) {
            hi = n;
            break;
        }
    }
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (key_at(mid) == key)
            return mid;
        if (key_at(mid) < key)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return 0;
}

bool book_lookup(const BookBoard image) {
    loaded_count = 0;
    int i        = book_find(book_key(image));
    if (i != 0) {
        load_record(i);
        return true;
    }

    // Each record serves both colours: try the position with ranks and colours swapped.
    BookBoard reversed;
    for (Square sq = 0; sq < 64; ++sq)
        reversed[mirror(sq)] = image[sq] == 0 ? 0 : std::uint8_t(image[sq] ^ BOOK_BLACK);
    reversed[BOOK_SIDE] = image[BOOK_SIDE] == 0 ? 1 : 0;
    reversed[BOOK_EP] =
        image[BOOK_EP] >= 16 && image[BOOK_EP] <= 47 ? std::uint8_t(mirror(image[BOOK_EP])) : 0;
    i = book_find(book_key(reversed));
    if (i == 0)
        return false;
    load_record(i);
    for (int k = 0; k < loaded_count; ++k)
        loaded_move[k] ^= std::uint16_t(encode_book_move(RANK_FLIP, RANK_FLIP, 0)); // both squares
    return true;
}

int book_pick(const BookBoard image) {
    int men = 0;
    for (Square sq = 0; sq < 64; ++sq) {
        if (image[sq] > 15)
            return 0;
        men += image[sq] != 0;
    }
    if (men < min_men)
        return 0;
    if (!book_lookup(image) || loaded_count == 0)
        return 0;

    const int r   = std::rand() % 100;
    int       sum = 0;
    for (int k = 0; k < loaded_count; ++k) {
        sum += loaded_weight[k];
        if (sum > r)
            return loaded_move[k];
    }
    return 0; // weights short of 100: the rest of the draws leave the book
}

int book_loaded(std::uint16_t moves[6], int weights[6]) {
    for (int k = 0; k < loaded_count; ++k) {
        moves[k]   = loaded_move[k];
        weights[k] = loaded_weight[k];
    }
    return loaded_count;
}

int book_word(Move m) {
    return encode_book_move(move_from(m), move_to(m), book_code[move_promotion(m)]);
}

Move book_move() {
    BookBoard image;
    fill_book_board(image, 0);
    const int m = book_pick(image);
    if (m == 0)
        return 0;
    // Book promotion code -> piece type; the codes that name no promotion piece give none.
    static constexpr int promotion_type[8] = {0, 0, KNIGHT, BISHOP, ROOK, QUEEN, 0, 0};
    return find_root_move(encode_move(book_move_from(m), book_move_to(m),
                                      promotion_type[book_move_promotion(m)], ESQ, ESQ, NORMAL));
}

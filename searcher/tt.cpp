// Transposition table. STUB: the search owner replaces this file (the key fill is final).
#include "searcher/tt.h"
#include "core/position.h"

int tt_init(int megabytes) {
    castle_ep_key[0] = 0;
    for (int i = 1; i < 48; ++i) castle_ep_key[i] = zobrist[ESQ][i];
    side_key = zobrist[ESQ][48];
    return megabytes;
}
void tt_clear() {}
void tt_age() {}
void tt_store(Move, int, int, int, int) {}
bool tt_probe(int, TTProbe&) { return false; }
void tt_free() {}

// varox 2's castling table and notation; the faithful editions' table is a constant in the header.
#include "core/castling.h"

#ifdef VAROX_THREADS
PER_THREAD CastlingTable castling          = STANDARD_CASTLING;
bool                     chess960_notation = false;
#endif

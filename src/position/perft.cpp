// Leaf count of the legal move tree: the move generator's proof and its speed measure.
#include "position/position.h"

uint64_t perft(int depth)
{
    gen();
    uint64_t n = 0;
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        if (!makemove(gen_dat[i].m)) continue;
        n += depth > 1 ? perft(depth - 1) : 1;
        takeback();
    }
    return n;
}

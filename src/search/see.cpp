// Static exchange evaluation on the generator's own lists: the side to move captures on
// a square with its cheapest legal capturer, the opponent answers the same way, and
// either side may stop the exchange when it would lose by going on.
#include "eval/eval.h"
#include "search/search.h"

int see(int sq)
{
    count_node();
    if (ply > MAX_SEARCH_PLY || hply > HIST_LIMIT) return 0;

    // The cheapest legal capturer; among equals the first in the list.
    int capturer = -1;
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        const Move m = gen_dat[i].m;
        if (!(m.b.bits & MF_CAPTURE) || m.b.to != sq) continue;
        if (capturer != -1 && piece[m.b.from] >= piece[gen_dat[capturer].m.b.from]) continue;
        if (!is_legal(m)) continue;
        if (capturer != -1) ++history[m.b.from][m.b.to];
        capturer = i;
    }
    if (capturer == -1) return 0;

    const int value = piece_value[piece[sq]];
    makemove(gen_dat[capturer].m);
    gen_caps();
    const int r = see(sq);
    takeback();
    return value > r ? value - r : 0;
}

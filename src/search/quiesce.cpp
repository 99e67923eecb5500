// Quiescence search: stand on the static evaluation, then resolve captures and
// promotions with a principal-variation window, a transposition probe and store, and
// optional delta pruning.
#include "eval/eval.h"
#include "search/hash.h"
#include "search/search.h"

namespace {

// Delta pruning: true when even the material this capture can win leaves the side to
// move below alpha. The margin is the user's: any int, summed without overflow.
bool delta_prunes(Move m, int e, int alpha)
{
    if (m.b.bits & MF_PROMOTE) return e + 875 < alpha;
    return (long long)e + delta + see(m.b.to) < alpha;
}

}  // namespace

int quiesce_nw(int alpha, int beta)
{
    count_node();
    pv_length[ply] = ply;
    checkup();

    // Transposition table: only entries of other quiescence nodes (depth 0) are used.
    int hm = NO_HASH_MOVE;
    if (hashing) {
        if (const HashEntry* h = HashFind(hashcode); h && h->depth == 0) {
            ++hash_hit;
            if (int s; hash_entry_decides(h, alpha, beta, &s)) return s;
            hm = h->move;
        }
    }

    const int e = eval();
    if (ply > MAX_SEARCH_PLY || hply > HIST_LIMIT) return e;

    // Standing pat.
    if (e >= beta) {
        hash_store(e, alpha, beta, hm, 0);
        return e;
    }
    int best = alpha > e ? alpha : e;

    gen_caps();
    if (follow_pv) sort_pv();
    sort_killer();
    const int first = first_move[ply];
    if (first == first_move[ply + 1]) {
        hash_store(best, alpha, beta, hm, 0);
        return best;
    }

    const bool pruning = delta != 0 && CurrentStage != STAGE_ENDGAME;
    const int node_ply = ply;
    int u = beta;
    for (int i = first; i < first_move[ply + 1]; ++i) {
        sort(i, hm);
        const Move m = gen_dat[i].m;
        if (pruning && delta_prunes(m, e, alpha)) {
            ++delta_cut;
            count_node();
            continue;
        }
        if (!makemove(m)) continue;
        int v = -quiesce_nw(-u, -best);
        if (best < v && v < beta) {
            hm = hash_move_of(m);
            // The line is recorded after the full-window search, which alone leaves one.
            if (i != first) {
                const int r = -quiesce_nw(-beta, -v);
                if (r > v) v = r;
            }
            update_pv(m, node_ply);
        }
        takeback();
        if (v > best) best = v;
        if (best >= beta) {
            hm = hash_move_of(m);
            update_killers(m);
            break;
        }
        u = best + 1;
    }
    hash_store(best, alpha, beta, hm, 0);
    return best;
}

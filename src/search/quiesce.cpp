// Quiescence search: stand on the static evaluation, then resolve captures and
// promotions with a principal-variation window, a transposition probe and store, and
// optional delta pruning. A side in check searches all its evasions instead.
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

    // A side in check may not stand on the evaluation (it may be mated): it searches every
    // evasion. Otherwise it stands pat, and tries captures and promotions.
    const bool check = in_check(side);
    int best = alpha;
    if (!check) {
        if (e >= beta) {
            hash_store(e, alpha, beta, hm, 0);
            return e;
        }
        if (e > best) best = e;
        gen_caps();
    } else {
        gen();
    }
    if (follow_pv) sort_pv();
    sort_killer();
    const int first = first_move[ply];
    if (first == first_move[ply + 1] && !check) {
        hash_store(best, alpha, beta, hm, 0);
        return best;
    }

    const bool pruning = delta != 0 && CurrentStage != STAGE_ENDGAME && !check;
    const int node_ply = ply;
    int u = beta;
    int legal = 0;
    for (int i = first; i < first_move[ply + 1]; ++i) {
        sort(i, hm);
        const Move m = gen_dat[i].m;
        if (pruning && delta_prunes(m, e, alpha)) {
            ++delta_cut;
            count_node();
            continue;
        }
        if (!makemove(m)) continue;
        ++legal;
        ++positions;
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
    if (check && legal == 0) best = ply - INFINITE_SCORE;  // mated
    hash_store(best, alpha, beta, hm, 0);
    return best;
}

// The main search below the root: principal-variation alpha-beta on a fail-hard lower
// bound, with a transposition table, null move with a mate-threat test, fractional
// extensions, razoring, futility pruning, internal iterative deepening and late-move
// reductions. Depth is in quarter plies.
#include "eval/eval.h"
#include "search/hash.h"
#include "search/search.h"

namespace {

// The score of a drawn node for its side to move. The contempt value says how much the
// engine (the side to move at the root) dislikes a draw; where the opponent is to move the
// draw is worth as much to it as the engine gives up, so the sign turns. Without the turn
// the engine would count a repetition it makes itself as a gain of the contempt value.
// Null moves advance `ply` too, so its parity always names the side to move.
inline int draw_score()
{
    const int contempt = contempt_factor(0, 0);
    return (ply & 1) ? -contempt : contempt;
}

inline bool is_quiet(Move m) { return !(m.b.bits & MF_CAPTURE); }

// Extensions earned by the move that led to this node, in quarter plies.
int move_extensions(int alpha, int beta, int threat)
{
    if (hply < 1) return threat;
    const HistEntry& last = hist_dat[hply - 1];
    const int bits = last.m.b.bits;
    int e = (bits & MF_CASTLE) ? 2 : 0;
    e += threat;
    // Recapture of a piece of the same value.
    if (beta - alpha > 1 && hply >= 2) {
        const HistEntry& before = hist_dat[hply - 2];
        if ((bits & MF_CAPTURE) && (before.m.b.bits & MF_CAPTURE) &&
            piece_value[last.capture] == piece_value[before.capture])
            e += 1;
    }
    // A pawn that reached its sixth rank, near the root.
    if (ply < stop_depth && (bits & MF_PAWN)) {
        const int to = last.m.b.to;
        if (side == DARK && to >= 16 && to <= 23) e += 2;
        if (side == LIGHT && to >= 40 && to <= 47) e += 2;
    }
    if (bits & MF_PROMOTE) e += 2;
    return e;
}

// Quarter plies to subtract from the depth for the null-move search.
int null_move_depth(int depth)
{
    int d = nullmat >= 2001 ? depth - 16 : depth - 12;
    if (depth >= 36) d -= 4;
    if (depth >= 60) d -= 4;
    if (depth >= 84) d -= 4;
    return d;
}

// Legal moves of the list at this ply, counting no further than three.
int count_legal_upto3()
{
    int legal = 0;
    for (int i = first_move[ply]; i < first_move[ply + 1] && legal < 3; ++i)
        if (is_legal(gen_dat[i].m)) ++legal;
    return legal;
}

}  // namespace

void prefetch_child_slots(int i)
{
    if (!hashing) return;
    for (const int end = first_move[ply + 1]; i < end; ++i) prefetch_key_slot(key_after(gen_dat[i].m));
}

int search_nw(int alpha, int beta, int depth, int null_ok)
{
    if (depth < 1) return quiesce_nw(alpha, beta);
    count_node();
    checkup();
    pv_length[ply] = ply;

    if (ply > 0) {
        if (reps() > 0) return draw_score();
        if (ply > MAX_SEARCH_PLY) return eval();
    }
    if (hply > HIST_LIMIT) return eval();

    // Transposition table. The stored move orders the moves even when the entry is too
    // shallow to decide.
    int hm = NO_HASH_MOVE;
    if (hashing) {
        if (const HashEntry* h = HashFind(hashcode)) {
            if (depth <= h->depth) {
                ++hash_hit;
                if (int s; hash_entry_decides(h, alpha, beta, &s)) return s;
            }
            hm = h->move;
        }
    }

    const int check = in_check(side);

    // Null move: if passing still holds beta, the position is good enough. A pass that
    // gets the side mated reveals a threat, which extends every move here.
    int threat = 0;
    int mat = 0;
    bool have_mat = false;
    if (null_ok && nulling_move && !check && depth >= 9 && CurrentStage != STAGE_ENDGAME) {
        nullmat = 0;
        if (depth > 24) {
            mat = mat_balance();
            have_mat = true;
        }
        // The null move's record carries this node's in-check mark, which the nodes two
        // plies down read; this side is not in check, so no stale mark may stand there.
        hist_dat[hply].check = 0;
        makemove(null_move);
        ++positions;
        ++cnt_nm;
        const int v = -search_nw(-beta, -beta + 1, null_move_depth(depth), 0);
        --cnt_nm;
        takeback();
        if (v >= beta) {
            ++null_stat;
            return v;
        }
        threat = v < MATE_THREAT ? 1 : 0;
    }

    // Extensions.
    int ext = move_extensions(alpha, beta, threat);

    // Razoring and the futility margin, or the check extension.
    bool have_margin = false;
    int margin = 0;
    if (!check || inf6men) {
        hist_dat[hply].check = 0;
        // The material balance is counted only where one of them can use it.
        const bool razor_range = razor && depth >= 9 && depth <= 12;
        if ((razor_range || (futility && depth <= 8)) && ext == 0 && CurrentStage != STAGE_ENDGAME) {
            if (!have_mat) mat = mat_balance();
            if (razor_range && mat + 974 < alpha) {
                depth -= 4;
                ++razor_cut;
            }
            if (futility && depth <= 8) {
                margin = depth <= 4 ? mat + 320 : mat + 500;
                have_margin = true;
            }
        }
    } else {
        ext += 4;
        if (ply == 1) {
            const HistEntry& last = hist_dat[hply - 1];
            if (last.capture == PAWN || (last.m.b.bits & MF_EP)) ext += 1;
        }
        hist_dat[hply].check = 1;
        if (hply > 2) {
            if (hist_dat[hply - 2].check) ext += 1;
            if (hply > 4 && hist_dat[hply - 4].check) ext += 1;
        }
    }

    // Internal iterative deepening, for a move to try first.
    if (hm == NO_HASH_MOVE && beta - alpha > 1 && depth >= 12 && !null_ok) {
        const int v = search_nw(alpha, beta, depth - 8, 1);
        if (v <= alpha) search_nw(-INFINITE_SCORE, beta, depth - 8, 1);
        if (pv_length[ply] > ply) hm = hash_move_of(pv[ply][ply]);
    }

    gen();
    const int first = first_move[ply];
    const int n = first_move[ply + 1] - first;
    if (n == 1) ext += 4;
    if (check && ply < 2 * stop_depth) {
        const int legal_moves = count_legal_upto3();
        if (legal_moves == 1)
            ext += 2;
        else if (legal_moves == 2)
            ext += 1;
    }
    const int x = n < 8 ? ext + 1 : ext;

    if (follow_pv) sort_pv();
    sort_killer();

    const int node_ply = ply;
    const int child_null_ok = check ? 0 : 1;
    int best = alpha;
    int u = beta;
    int legal = 0;
    bool cutoff = false;
    for (int i = first; i < first_move[node_ply + 1]; ++i) {
        sort(i, hm);
        const Move m = gen_dat[i].m;
        if (!makemove(m)) continue;
        ++positions;
        ++legal;
        const int from = m.b.from, to = m.b.to;
        const bool quiet = is_quiet(m);
        int v;
        bool settled = false;  // the move's value is known without the steps below

        if (depth >= 12 && lmr && !threat && !check && !(m.b.bits & (MF_CAPTURE | MF_PROMOTE)) &&
            bf_history[from][to] > history[from][to] && !(m == killer[node_ply][0]) &&
            !(m == killer[node_ply][1]) && legal >= 4) {
            // Late-move reduction: a reduced null-window search first.
            ++lmr_nodes;
            const int r = (depth > 12 && beta - alpha > 1) ? depth - 12 : depth - 8;
            v = -search_nw(-best - 1, -best, r, 1);
            if (v <= best) {
                ++lmr_cut;
                bf_history[from][to] += 2;
                settled = true;
            } else {
                ++history[from][to];
                v = -search_nw(-u, -best, depth - 4, 1);
            }
        } else if (x == 0 && have_margin && !(m.b.bits & MF_PROMOTE) &&
                   margin + mat_gain(hist_dat[hply - 1]) <= best && !in_check(side)) {
            // Futility: this move cannot bring the score up to best. A promotion gains more
            // than any margin, so it is always searched.
            count_node();
            ++futility_cut;
            v = best;
            if (quiet) ++bf_history[from][to];
            settled = true;
        } else {
            v = -search_nw(-u, -best, depth - 4 + x, child_null_ok);
        }

        if (!settled) {
            if (v >= beta || v <= best) {
                if (quiet) ++bf_history[from][to];
            }
            if (best < v && v < beta) {
                hm = hash_move_of(m);
                if (quiet) ++history[from][to];
                // The line is recorded once the move has its full window: the null-window
                // search that raised the score failed low below, and left no line there.
                if (i != first) best = -search_nw(-beta, -v, depth - 4 + x, child_null_ok);
                update_pv(m, node_ply);
            }
        }

        takeback();
        if (v > best) best = v;
        if (best >= beta) {
            hm = hash_move_of(m);
            if (quiet) ++history[from][to];
            update_killers(m);
            cutoff = true;
            break;
        }
        u = best + 1;
        if (legal == 1) prefetch_child_slots(i + 1);
    }

    int result = best;
    if (!cutoff) {
        // A mate stands even when it falls on the hundredth half-move: the fifty-move rule
        // draws only a position that is no mate.
        if (legal == 0)
            result = check ? ply - INFINITE_SCORE : draw_score();
        else if (fifty > 99)
            result = draw_score();
    }
    hash_store(result, alpha, beta, hm, depth);
    return result;
}

// The iteration driver: prepares the tables for a fresh search or a continuation, then
// deepens by aspiration windows or by MTD(f) until the last depth or an abort.
#include <cstdio>
#include <cstring>

#include "eval/eval.h"
#include "learn/learn.h"
#include "search/hash.h"
#include "search/search.h"

namespace {

void fresh_search()
{
    if (hashing && !anticipedmove) {
        HashReset();
        HashPawnReset();
    }
    stop_depth = 1;
    memset(pv, 0, sizeof pv);
    memset(history, 0, sizeof history);
    memset(bf_history, 0, sizeof bf_history);
    memset(killer, 0, sizeof killer);
    if (learning) set_hash();

    ply = 0;
    found_time = 0;
    max_ply = 0;
    egbb_hit = 0;
    hash_hit = 0;
    hash_pawn_hit = 0;
    nodes = 0;
    positions = 0;
    rest_nodes = 0;
    cnt_nm = 0;
    null_stat = 0;
    killer_cut = 0;
    lmr_cut = 0;
    lmr_nodes = 0;
    futility_cut = 0;
    razor_cut = 0;
    delta_cut = 0;
}

// A root score at the edge of the full window (the side to move is mated at the root)
// cannot be widened any further; it counts as inside.
bool inside(int v, int alpha, int beta)
{
    return (alpha < v || alpha <= -INFINITE_SCORE) && (v < beta || beta >= INFINITE_SCORE);
}

// The last iteration to run. The depth limit is unsigned (a negative "sd" means no limit),
// and no iteration beyond the ply limit of a search line can search deeper.
int deepest_iteration()
{
    return max_depth > (unsigned)MAX_SEARCH_PLY ? MAX_SEARCH_PLY : (int)max_depth;
}

}  // namespace

void print_progress(int mode, int depth, int score, ProgressBound bound)
{
    if (progress_report) {
        progress_report(depth, score, bound);
        return;
    }
    if (mode == 0) return;
    const int cs = (int)((get_ms() - start_time) / 10);
    if (mode == 3) {
        snprintf(restc, sizeof restc, "%s", Time_clean(found_time));
        printf("info depth %d score cp %d time %d nodes %d found (%s) pv", depth, score, cs, nodes, restc);
    } else {
        printf("%d %d %d %d", depth, score, cs, nodes);
    }
    printf(" %s\n", best_variation);
    fflush(stdout);
}

void aspiration_search(int mode, int score)
{
    const int w = mtdf_window;
    int alpha = score - w, beta = score + w;
    int d = stop_depth;
    while (d <= deepest_iteration()) {
        follow_pv = 1;
        const int v = root_search(alpha, beta, d);
        if (inside(v, alpha, beta)) {
            print_progress(mode, d, v);
            alpha = v - w;
            beta = v + w;
            ++stop_depth;
            ++d;
        } else {
            // Widen only the side that failed and search this depth again.
            const ProgressBound bound = v <= alpha ? UPPER_BOUND : LOWER_BOUND;
            if (v <= alpha) alpha = -INFINITE_SCORE;
            if (v >= beta) beta = INFINITE_SCORE;
            print_progress(mode, d, v, bound);
        }
    }
}

int mtdf(int mode, int g, int d)
{
    int lower = -INFINITE_SCORE, upper = INFINITE_SCORE;
    const int w = mtdf_window;
    do {
        follow_pv = 1;
        const int b = g == lower ? g + w : g;
        g = root_search(b - w, b, d);
        if (g < b)
            upper = g;
        else
            lower = g;
        print_progress(mode, d, g, g < b ? UPPER_BOUND : LOWER_BOUND);
    } while (lower < upper);
    return g;
}

void think(int mode)
{
    stop_search = 0;
    unsigned first_node = 0;  // a continuation keeps counting the nodes of the last search
    try {
        start_time = get_ms();
        stop_time = start_time + max_time;
        if (stop_depth >= 2 && !analyzing) {
            // A continuation: keep everything, only age the hash entries.
            if (hashing) {
                HashClear();
                HashPawnClear();
            }
        } else {
            fresh_search();
        }
        first_node = (unsigned)nodes;

        int e = eval();
        last_score_before_research = last_score;
        CurrentStage = Stage;
        inf6men = n_pawns + n_pieces <= 5 ? 1 : 0;

        if (mode > 0) {
            printf("ply score time nodes pv\n");
            fflush(stdout);
        }
        if (emtdf == 0) {
            aspiration_search(mode, last_score);
        } else {
            for (int d = stop_depth; d <= deepest_iteration(); ++d) {
                follow_pv = 1;
                e = mtdf(mode, e, d);
                print_progress(mode, d, e);
            }
        }
    } catch (const SearchAbort&) {
        // Back to the root: the abort left the moves of the search line on the board.
        while (ply > 0) takeback();
        cnt_nm = 0;
    }
    note_search_speed((unsigned)nodes - first_node, get_ms() - start_time);
}

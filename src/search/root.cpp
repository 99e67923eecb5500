// The root search: one iteration over the root moves, with the learning file consulted
// for each, the printable principal variation rebuilt whenever a move takes the lead,
// and a progress line for every new best move.
#include <cstdio>
#include <cstring>

#include "eval/eval.h"
#include "learn/learn.h"
#include "search/hash.h"
#include "search/search.h"

namespace {

inline int elapsed_cs() { return (int)((get_ms() - start_time) / 10); }

// "!" or "!!" when a new best score jumped above the previous one by 100 or 300.
const char* jump_marks(int v)
{
    return v > last_score_before_research + 299 ? "!!" : v > last_score_before_research + 99 ? "!" : "";
}

// "1. e2e4! e7e5 2. g1f3 ...": the root line, its first move followed by the marks.
void build_variation(const char* marks)
{
    char* p = best_variation;
    char* const end = best_variation + sizeof best_variation;
    p += snprintf(p, end - p, "1. %s%s", move_str(pv[0][0]), marks);
    for (int j = 1; j < pv_length[0] && p < end - 16; ++j) {
        if (j % 2)
            p += snprintf(p, end - p, " ");
        else
            p += snprintf(p, end - p, " %d. ", j / 2 + 1);
        p += snprintf(p, end - p, "%s", move_str(pv[0][j]));
    }
}

// A root move takes the lead with the score v: it becomes the move to play at once, so
// that an abort in a re-search still plays it. Returns the marks of its jump.
const char* take_lead(Move m, int v)
{
    if (!(m == pv[0][0])) found_time = (int)(get_ms() - start_time);
    update_pv(m, 0);
    const char* marks = jump_marks(v);
    last_score_before_research = v;
    build_variation(marks);
    return marks;
}

void print_lead(int d, int v)
{
    if (progress_report) return;
    printf("%d->%d %d %d %d %s\n", d, max_ply, v, elapsed_cs(), nodes, best_variation);
    fflush(stdout);
}

}  // namespace

int root_search(int alpha, int beta, int d)
{
    count_node();
    checkup();
    pv_length[0] = 0;
    if (hply > HIST_LIMIT) return eval();

    // Transposition table. A cut-off here leaves the root line as it is, so it is taken
    // only once there is a best move to leave.
    int hm = NO_HASH_MOVE;
    if (hashing) {
        if (const HashEntry* h = HashFind(hashcode)) {
            if (d <= h->depth / 4 && pv[0][0].u != 0) {
                ++hash_hit;
                if (int s; hash_entry_decides(h, alpha, beta, &s)) return s;
            }
            hm = h->move;
        }
    }

    // Internal iterative deepening, for a move to try first.
    if (hm == NO_HASH_MOVE && d > 2) {
        const int v = search_nw(alpha, beta, 4 * d - 8, 1);
        if (v <= alpha) search_nw(-INFINITE_SCORE, beta, 4 * d - 8, 1);
        if (pv[0][0].u != 0) hm = hash_move_of(pv[0][0]);
    }

    gen();
    const int check = in_check(side);
    hist_dat[hply].check = check ? 1 : 0;
    if (check) ++d;
    const int first = first_move[0];
    const int n = first_move[1] - first;
    if (n == 1) ++d;
    const int c = 4 * d - 4;

    if (follow_pv) sort_pv();
    sort_killer();

    int best = alpha;
    int u = beta;
    int legal = 0;
    bool cutoff = false;
    for (int i = first; i < first_move[1]; ++i) {
        sort(i, hm);
        max_ply = 0;
        const Move m = gen_dat[i].m;
        if (analyzing) {
            printf("stat01: %d %d %d %d %d %s\n", elapsed_cs(), nodes, d, first_move[1] - i - 1, n, move_str(m));
            fflush(stdout);
        }
        if (!makemove(m)) continue;
        ++positions;
        ++legal;
        const bool quiet = !(m.b.bits & MF_CAPTURE);

        // The learning file may know this move's score from a deeper search.
        int v = NO_INFO;
        if (learning && learn_file) {
            set_hash();
            v = rlearn(d, (int)m.u);
        }
        if (v == NO_INFO) {
            v = -search_nw(-u, -best, c, 1);
        } else {
            ++learn_hit;
            pv_length[1] = 1;  // a learned move has no line below it
        }

        if (best < v && v < beta) {
            hm = hash_move_of(m);
            if (quiet) ++history[m.b.from][m.b.to];
            const char* marks = take_lead(m, v);
            print_lead(d, v);
            if (i != first) {
                // The full-window search gives the move its line.
                best = -search_nw(-beta, -v, c, 1);
                update_pv(m, 0);
                build_variation(marks);
            }
            if (v > best) best = v;
            print_lead(d, best);
            wlearn(d, best, (int)m.u);
        } else {
            if (quiet) ++bf_history[m.b.from][m.b.to];
            if (v > best) best = v;
        }

        takeback();
        last_score = best;
        if (best >= beta) {
            // A move that fails high is better than the line before it: it is the move to
            // play even if the search at a wider window is cut short.
            if (!(m == pv[0][0]) && v >= beta) take_lead(m, v);
            wlearn(d, best, (int)m.u);
            update_killers(m);
            hm = hash_move_of(m);
            cutoff = true;
            break;
        }
        u = best + 1;
    }

    if (!cutoff) {
        if (legal == 0) return check ? -INFINITE_SCORE : contempt_factor(0, 0);
        if (fifty > 99) return contempt_factor(0, 0);
    }
    hash_store(best, alpha, beta, hm, 4 * d);
    return best;
}

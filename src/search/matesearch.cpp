// Forced-mate finder: an exhaustive AND/OR search in which the side to move at the root
// attacks and every defence must be mated within the depth; a check does not use up
// depth. It reports every mating first move. No clock, no table, no abort.
#include <cstdio>

#include "search/search.h"

namespace {

void print_found()
{
    printf("Found! (%d nodes,time=%d sec)\n", nodes, (int)((get_ms() - start_time) / 1000));
    for (int j = 0; j < pv_length[0]; ++j) printf("%s ", move_str(pv[0][j]));
    printf("#\n");
    fflush(stdout);
}

}  // namespace

int mat_search(int depth, int node_type, int defender, int root)
{
    count_node();
    int check = 0;
    int d = depth;
    if (side == defender) {
        check = in_check(defender);
        if (check) ++d;
    }
    if (ply > MAX_SEARCH_PLY || d < 0) return 0;

    gen();
    const int first = first_move[ply];
    const int n = first_move[ply + 1] - first;
    const bool mated_here = check && side == defender;
    if (n == 0) {
        if (mated_here) pv_length[0] = ply;
        return mated_here ? 1 : 0;
    }

    int legal = 0;
    int found = 0;
    for (int i = first; i < first_move[ply + 1]; ++i) {
        if (root) sort(i, NO_HASH_MOVE);  // best generation score first
        const Move m = gen_dat[i].m;
        if (!makemove(m)) continue;
        ++legal;
        if (node_type == 1) {
            if (root) {
                printf("info depth %d currmove %s currmovenumber %d/%d nodes %d time %d\n", d, move_str(m),
                       i - first + 1, n, nodes, (int)(get_ms() - start_time));
                fflush(stdout);
            }
            const int r = mat_search(d - 1, 0, defender, 0);
            takeback();
            if (r == 1) {
                pv[0][ply] = m;
                if (!root) return 1;
                found = 1;
                print_found();
            }
        } else {
            const int r = mat_search(d - 1, 1, defender, 0);
            takeback();
            if (r == 0) return 0;
            pv[0][ply] = m;
        }
    }

    if (legal > 0) return node_type == 0 ? 1 : (root ? found : 0);
    if (mated_here) pv_length[0] = ply;
    return mated_here ? 1 : 0;
}

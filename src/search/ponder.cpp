// Pondering: search the position after the reply the engine expects, until input
// arrives, so that the next search can resume at the depth reached.
#include <cstdio>
#include <cstring>

#include "search/input.h"
#include "search/search.h"

namespace {

// Index in the root list of the move the text names, or -1.
int find_root_move(const char* text)
{
    if (strlen(text) < 4) return -1;
    if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8' || text[2] < 'a' || text[2] > 'h' ||
        text[3] < '1' || text[3] > '8')
        return -1;
    const int from = (text[0] - 'a') + 8 * ('8' - text[1]);
    const int to = (text[2] - 'a') + 8 * ('8' - text[3]);
    for (int i = first_move[0]; i < first_move[1]; ++i) {
        const Move m = gen_dat[i].m;
        if (m.b.from != from || m.b.to != to) continue;
        if (!(m.b.bits & MF_PROMOTE)) return i;
        // The four promotions stand in the order knight, bishop, rook, queen.
        switch (text[4]) {
            case 'n': case 'N': return i;
            case 'b': case 'B': return i + 1;
            case 'r': case 'R': return i + 2;
            default: return i + 3;
        }
    }
    return -1;
}

}  // namespace

int do_ponder(const char* text)
{
    anticipedmove = 0;
    const int i = find_root_move(text);
    if (i < 0 || !makemove(gen_dat[i].m)) return 1;
    ply = 0;
    printf("Ponder move %s\n", text);
    fflush(stdout);

    const unsigned saved_time = max_time;
    const int saved_eof_stops = input_eof_stops;
    max_time = UNLIMITED_TIME;
    stop_depth = 1;
    input_eof_stops = 1;  // only input ends this search, the end of input included
    think(0);
    input_eof_stops = saved_eof_stops;

    takeback();
    ply = 0;
    gen();
    max_time = saved_time;
    return stop_depth;
}

// Pondering: search the position after the reply the engine expects, until input
// arrives, so that the next search can resume at the depth reached.
#include <cstdio>

#include "search/input.h"
#include "search/search.h"

void forget_anticipation()
{
    anti_move[0] = 0;
    anticipedmove = 0;
    stop_depth = 1;
}

int do_ponder(const char* text)
{
    anticipedmove = 0;
    const int i = parse_move(text);  // the root list holds the moves of this position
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

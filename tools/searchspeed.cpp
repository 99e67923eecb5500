// The search's speed as the engine plays: started in the engine's folder, it starts up as the
// console does (the settings file, the tables, the bitbases), searches one position for a time
// (or to a depth) and reports both of the search's counts with the processor time the search
// took: `nodes` as the search counts them (exchange evaluations and pruned moves included)
// and the positions it entered (the moves it made). tools/nps.py compares the positions a
// processor second with other engines' own counts.
//
//   searchspeed "<FEN>" <seconds> [depth]
//
// Output: the start-up lines and the search's progress lines, then as its last line
//   searchspeed <nodes> nodes <positions> positions <cpu seconds> s
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "frontend/frontend.h"
#include "position/position.h"
#include "search/search.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: searchspeed \"<FEN>\" <seconds> [depth]\n");
        return 2;
    }
    // Only the clock ends the search: standard input is not looked at.
    const int null_in = open("/dev/null", O_RDONLY);
    if (null_in >= 0) dup2(null_in, 0);

    startup();
    if (const char* why = setup_position(argv[1])) {
        fprintf(stderr, "searchspeed: %s\n", why);
        return 2;
    }
    on_new_position();
    ply = 0;
    gen();
    max_time = (unsigned)atoi(argv[2]) * 1000u;
    max_depth = argc > 3 ? (unsigned)atoi(argv[3]) : 40;
    stop_depth = 1;
    anticipedmove = 0;

    timespec t0, t1;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
    think(1);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);
    const double cpu = (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) * 1e-9;
    printf("searchspeed %u nodes %lld positions %.3f s\n", (unsigned)nodes, positions, cpu);
    return 0;
}

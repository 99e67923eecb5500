// ovra: banner, start-up, console loop. Two arguments choose another way in: "--uci" (or
// "-uci") runs the UCI loop instead of the console, "bench [depth]" the search benchmark.
#include <cstdio>
#include <cstring>

#include "frontend/frontend.h"
#include "search/input.h"

namespace {

int usage(const char* program)
{
    fprintf(stderr, "usage: %s [--uci | bench [depth]]\n", program);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        if (argc == 2 && (strcmp(argv[1], "--uci") == 0 || strcmp(argv[1], "-uci") == 0)) {
            uci_loop();
            return 0;
        }
        int depth = 6;
        if (strcmp(argv[1], "bench") == 0 && argc <= 3 && (argc == 2 || (parse_int(argv[2], &depth) && depth >= 1))) {
            run_bench((unsigned)depth);
            return 0;
        }
        return usage(argv[0]);
    }
    printf("\n\033[01;34mO\033[0mVR\033[01;31mA\033[0m: \033[01;34mO\033[0mvra \033[01;31mC\033[0mhess\n");
    printf("----------------------\n");
    printf("version 3.9#, 10/08/2011\n");
    printf("by the ovra developers\n");
    printf("\n");
    printf("\033[00;31mhelp\033[0m displays a list of commands.\n\n");
    startup();
    console_loop();
    return 0;
}

// Search benchmark (see run_bench in frontend/bench.cpp): the same as "ovra bench".
//
//   bench [depth]          depth in plies, default 6
#include <cstdlib>

#include "frontend/frontend.h"

int main(int argc, char** argv)
{
    run_bench(argc > 1 ? (unsigned)atoi(argv[1]) : 6);
    return 0;
}

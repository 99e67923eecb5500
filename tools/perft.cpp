// perft: counts the leaf nodes of the legal move tree of a position with the engine's
// own generator and make/take back. Usage: perft "<FEN>" <depth>
// Prints each root move with its count, then "total <N>" as the last line.
#include <cstdio>
#include <cstdlib>

#include "position/position.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: perft \"<FEN>\" <depth>\n");
        return 2;
    }
    char* end;
    long depth = strtol(argv[2], &end, 10);
    if (*end != 0 || depth < 1 || depth > MAX_PLY - 2) {
        fprintf(stderr, "perft: depth must be a number from 1 to %d\n", MAX_PLY - 2);
        return 2;
    }
    init_board();
    if (const char* why = setup_position(argv[1])) {
        fprintf(stderr, "perft: illegal position: %s\n", why);
        return 2;
    }

    gen();
    uint64_t total = 0;
    for (int i = first_move[0]; i < first_move[1]; ++i) {
        Move m = gen_dat[i].m;
        if (!makemove(m)) continue;
        uint64_t n = depth > 1 ? perft((int)depth - 1) : 1;
        takeback();
        printf("%s %llu\n", move_str(m), (unsigned long long)n);
        total += n;
    }
    printf("total %llu\n", (unsigned long long)total);
    return 0;
}

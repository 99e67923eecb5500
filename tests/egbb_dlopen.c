/* A C program that uses the engine's bitbase code as another program would: it opens the
   probe module with dlopen, finds the six functions by name, loads the tables of a folder
   and probes positions.

     egbb_dlopen MODULE FOLDER      probes a few positions of known result and checks them;
                                    exit status 0 when all agree
     egbb_dlopen MODULE FOLDER -    probes the positions read from standard input, one a
                                    line: player wking bking piece1 square1 ... square3,
                                    and prints each result on a line */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

#include "egbb/egbbdll.h"

typedef void (*load_5men_fn)(const char*, int, int);
typedef void (*ram_fn)(int, int, int, int);
typedef int (*probe_fn)(int, int, int, int, int, int, int);
typedef int (*probe_5men_fn)(int, int, int, int, int, int, int, int, int);

static void* need(void* module, const char* name)
{
    void* f = dlsym(module, name);
    if (!f) {
        fprintf(stderr, "egbb_dlopen: %s not exported: %s\n", name, dlerror());
        exit(2);
    }
    return f;
}

/* Squares a1 = 0; pieces 2..6 white queen..pawn, 8..12 black. */
struct known {
    const char* what;
    int args[9];
    int sign; /* 1 win, 0 draw, -1 loss for the side to move, 2 no table */
};

static const struct known cases[] = {
    {"KQK, White to move", {0, 28, 56, 2, 3, 0, 0, 0, 0}, 1},
    {"KQK, Black to move", {1, 28, 56, 2, 3, 0, 0, 0, 0}, -1},
    {"KRK, Black to move, rook en prise", {1, 0, 62, 3, 54, 0, 0, 0, 0}, 0},
    {"KBK", {0, 4, 60, 4, 20, 0, 0, 0, 0}, 0},
    {"KNNK", {1, 4, 60, 5, 20, 5, 21, 0, 0}, 0},
    {"KPK, rook pawn h2, kings h1 h8", {0, 7, 63, 6, 15, 0, 0, 0, 0}, 0},
    {"KPK, king e6 before pawn e5, king e8", {0, 44, 60, 6, 36, 0, 0, 0, 0}, 1},
    {"KPK, the same with Black to move", {1, 44, 60, 6, 36, 0, 0, 0, 0}, -1},
    {"KQKR, White to move", {0, 0, 63, 2, 19, 9, 15, 0, 0}, 1},
    {"bare kings", {0, 0, 63, 0, 0, 0, 0, 0, 0}, 0},
    {"kings adjacent", {0, 0, 9, 2, 27, 0, 0, 0, 0}, 2},
    {"KRPKR, no five-man table", {0, 4, 60, 3, 0, 6, 12, 9, 56}, 2},
};

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: egbb_dlopen MODULE FOLDER [-]\n");
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fprintf(stderr, "egbb_dlopen: %s\n", dlerror());
        return 2;
    }
    load_5men_fn load_5men = (load_5men_fn)need(module, "load_egbb_5men");
    ram_fn into_ram = (ram_fn)need(module, "load_egbb_into_ram");
    ram_fn from_ram = (ram_fn)need(module, "unload_egbb_from_ram");
    probe_fn probe = (probe_fn)need(module, "probe_egbb");
    probe_5men_fn probe_5men = (probe_5men_fn)need(module, "probe_egbb_5men");
    need(module, "load_egbb");

    load_5men(argv[2], 1 << 20, 0);
    if (argc > 3) {
        int a[9];
        while (scanf("%d %d %d %d %d %d %d %d %d", &a[0], &a[1], &a[2], &a[3], &a[4], &a[5],
                     &a[6], &a[7], &a[8]) == 9)
            printf("%d\n", probe_5men(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]));
        return 0;
    }

    int faults = 0;
    for (int pass = 0; pass < 2; ++pass) {
        /* Tables on disk first, then the three-man tables moved into memory. */
        for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
            const int* a = cases[i].args;
            const int r = a[7] ? probe_5men(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8])
                               : probe(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
            const int sign = r == 99999 ? 2 : r > 0 ? 1 : r < 0 ? -1 : 0;
            printf("%-50s %6d %s\n", cases[i].what, r, sign == cases[i].sign ? "ok" : "WRONG");
            faults += sign != cases[i].sign;
        }
        for (int side = 0; side < 2; ++side)
            for (int p = 2; p <= 6; ++p) (pass ? from_ram : into_ram)(side, p, 0, 0);
    }
    dlclose(module);
    return faults ? 1 : 0;
}

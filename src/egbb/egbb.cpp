// The engine's glue to the bitbase interface: its settings, the start-up load and the
// probes of the evaluation.
#include "egbb/egbb.h"

#include <cstdio>

#include "egbb/egbbdll.h"
#include "egbb/tables.h"

int egbb = 0;
int egbb_5men = 0;
int egbb_cache = 1;
char egbb_path[255];

int init_egbb()
{
    printf("Path for EGBB: %s\n", egbb_path);
    fflush(stdout);
    // The loader takes the size in bytes as a 32-bit number: at most 4095 MB.
    const unsigned mb = egbb_cache < 0 ? 0u : egbb_cache > 4095 ? 4095u : unsigned(egbb_cache);
    load_egbb_5men(egbb_path, int(mb * 1048576u), egbb_5men ? 3 : 1);
    if (egbb_5men && egbb_found.folder_exists && egbb_found.tables[5] == 0) {
        printf("Warning: 5MEN=1, but %s holds no five-man table\n", *egbb_path ? egbb_path : "./");
        fflush(stdout);
    }
    return 0;
}

int find_egbb5(int side, int wk, int bk, int p1, int s1, int p2, int s2, int p3, int s3)
{
    return probe_egbb_5men(side, wk, bk, p1, s1, p2, s2, p3, s3);
}

int find_egbb4(int side, int wk, int bk, int p1, int s1, int p2, int s2)
{
    return probe_egbb(side, wk, bk, p1, s1, p2, s2);
}

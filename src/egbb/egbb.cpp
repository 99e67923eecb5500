// The bitbase probe. No table is loaded yet, so the probe has nothing to say.
#include "egbb/egbb.h"

int egbb = 0;
int egbb_5men = 0;
int egbb_cache = 1;
char egbb_path[255];

int find_egbb5(int, int, int, int, int, int, int, int, int)
{
    return 99999;
}

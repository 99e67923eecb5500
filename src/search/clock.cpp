// The time budget of a move under a time control, the poll that the searches run every
// `check_nodes` nodes, and the clock text of a duration.
#include <cstdio>

#include "search/input.h"
#include "search/search.h"

double allocate_time(double own, double opp, int mps, double inc)
{
    double t;
    if (mps != 0) {
        // The divisor in a wider type: a control of nearly 2^31 moves must not overflow.
        t = own / (double)((long long)mps + 3 - tply % mps);
    } else if (own > 60) {
        // Think less when behind on the clock.
        double d = opp - own;
        int divisor = 30;
        if (d > 0.1 * opp)
            divisor = 40;
        else if (d > 0.05 * opp)
            divisor = 35;
        t = own / divisor;
        if (inc != 0 && own - t - inc > 1.0) t += inc;
    } else {
        t = (inc != 0 && own - 0.5 - inc > 1.0) ? 0.5 + inc : 0.3;
    }
    if (t <= 1.0) t = 0.3;
    ++tply;
    return t;
}

void poll_clock_and_input()
{
    // The node counter wraps on very long searches; the poll mark wraps with it.
    rest_nodes = (int)((unsigned)rest_nodes + (unsigned)check_nodes);
    // Elapsed time in unsigned arithmetic stays right across the clock's wrap-around.
    const bool over_budget = search_node_limit != 0 && (unsigned)nodes >= search_node_limit;
    if (over_budget || get_ms() - start_time >= max_time || bioskey()) {
        stop_search = 1;
        throw SearchAbort{};
    }
}

char* Time_clean(int ms)
{
    static char text[48];
    int s = ms / 1000;
    int part[3] = {s / 3600, (s % 3600) / 60, s % 60};
    char field[3][12];
    for (int i = 0; i < 3; ++i) snprintf(field[i], sizeof field[i], part[i] > 9 ? "%d" : "0%d", part[i]);
    snprintf(text, sizeof text, "%s:%s:%s", field[0], field[1], field[2]);
    return text;
}

// The time budget of a move under a time control, the poll that the searches run every
// `check_nodes` nodes, and the clock text of a duration.
#include <algorithm>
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

namespace {

// Nodes per millisecond of the last timed search; a slow guess until one was measured.
double nodes_per_ms = 250;
// The fewest nodes of a search that measures the speed.
constexpr unsigned MIN_MEASURED_NODES = 10000;

// Seconds the interface may take between our move and stopping our clock, and between
// its move and our search starting, on a busy machine.
constexpr double LATENCY_RESERVE = 0.1;

// Without a moves-per-control count the game is budgeted as lasting at least this many
// more moves of ours (the divisors of allocate_time go from 30 to 40).
constexpr int SUDDEN_DEATH_MOVES = 30;

// Share of the increment that a move may spend when the clock is low: the rest pays the
// interface's latency and lets the clock grow back.
constexpr double INCREMENT_SHARE = 0.8;

}  // namespace

void note_search_speed(unsigned searched_nodes, unsigned ms)
{
    // Too short a search says more about the clock's resolution than about the speed, and
    // one stopped within its first few nodes (a budget of nothing, a machine busy
    // elsewhere) more about the stop: taken as the speed, it would make the reserve eat
    // every later budget, and no later search would run long enough to measure again.
    if (ms >= 20 && searched_nodes >= MIN_MEASURED_NODES)
        nodes_per_ms = std::max(1.0, (double)searched_nodes / ms);
}

double clock_reserve()
{
    // An expired budget is seen at the next poll, up to `check_nodes` nodes later; a
    // pondering search stops at a poll as well before the clocked one can start.
    return LATENCY_RESERVE + 2.0 * check_nodes / nodes_per_ms / 1000;
}

double safe_move_time(double own, double opp, int mps, double inc, int moves_made)
{
    // allocate_time counts the control's moves from `tply`; here it is the number of
    // moves this side has made in the game.
    tply = mps > 0 ? moves_made % mps : moves_made;
    const double planned = allocate_time(own, opp, mps, inc);
    const double usable = own - clock_reserve();
    if (usable <= 0) return 0;
    // Shared over the moves left in the control, the reserve comes off first: the shares
    // would otherwise add up to the whole clock. In sudden death each move takes a fixed
    // fraction of what is left, which never spends the clock out.
    const double share = mps > 0 ? usable / (mps - moves_made % mps) : own / SUDDEN_DEATH_MOVES;
    // A clock too low to pay for the increment out of its share keeps some of it back.
    const double earned = share >= inc ? inc : INCREMENT_SHARE * inc;
    return std::min({planned, share + earned, usable});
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
    char field[3][16];  // room for any int with its leading 0
    for (int i = 0; i < 3; ++i) snprintf(field[i], sizeof field[i], part[i] > 9 ? "%d" : "0%d", part[i]);
    snprintf(text, sizeof text, "%s:%s:%s", field[0], field[1], field[2]);
    return text;
}

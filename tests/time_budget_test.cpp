// The budget of a move under a clock: allocate_time's plan where the clock affords it, a
// capped share where it does not, and whole games played on paper with it.
#include <gtest/gtest.h>

#include <algorithm>

#include "search/search.h"

namespace {

class SafeMoveTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_check_nodes = check_nodes;
        check_nodes = 10000;
        note_search_speed(1000000, 1000);  // 1000 nodes a millisecond
    }
    void TearDown() override { check_nodes = saved_check_nodes; }

    int saved_check_nodes = 0;
};

TEST_F(SafeMoveTime, ReserveCoversLatencyAndPollInterval)
{
    // 0.1 s of latency and two poll intervals of 10 ms at the measured speed.
    EXPECT_NEAR(clock_reserve(), 0.12, 1e-9);
    note_search_speed(100000, 1000);
    EXPECT_NEAR(clock_reserve(), 0.3, 1e-9);
    note_search_speed(5, 10);  // too short to measure: the speed stays
    EXPECT_NEAR(clock_reserve(), 0.3, 1e-9);
    // A search stopped before its first poll interval (the machine busy with something
    // else, or a budget of nothing): too few nodes to measure. Taken as the speed, 900 nodes
    // in 360 ms would make the reserve 22 s, every later budget 0, and every later search
    // stop at its first node, which would then never measure the speed again.
    note_search_speed(900, 360);
    EXPECT_NEAR(clock_reserve(), 0.3, 1e-9);
    note_search_speed(1, 40);
    EXPECT_NEAR(clock_reserve(), 0.3, 1e-9);
}

TEST_F(SafeMoveTime, PlanKeptWhereTheClockAffordsIt)
{
    struct Case {
        double own, opp;
        int mps;
        double inc;
        int moves_made;
        double expected;
    };
    const Case cases[] = {
        {300, 300, 40, 0, 0, 300.0 / 43},  // first move of a control of 40
        {300, 300, 40, 0, 39, 75},         // last move before the control
        {300, 300, 40, 0, 79, 75},         // last move before the second control
        {300, 300, 40, 0, 40, 300.0 / 43}, // first move of the second control
        {120, 120, 0, 0, 12, 4},           // sudden death: /30
        {100, 120, 0, 0, 12, 2.5},         // behind on the clock: /40
        {120, 120, 0, 2, 12, 6},           // increment added
        {50, 50, 0, 2, 12, 2.5},           // little time, 2 s increment
        {50, 50, 0, 0, 12, 0.3},           // little time, no increment
        {10, 10, 0, 0.1, 12, 0.3},         // 10 s + 0.1 s, full clock
    };
    for (const Case& k : cases)
        EXPECT_NEAR(safe_move_time(k.own, k.opp, k.mps, k.inc, k.moves_made), k.expected, 1e-9)
            << k.own << " " << k.mps << " " << k.inc << " " << k.moves_made;
}

TEST_F(SafeMoveTime, CappedToAShareOfTheClock)
{
    const double r = clock_reserve();
    struct Case {
        double own;
        int mps;
        double inc;
        int moves_made;
        double expected;
    };
    const Case cases[] = {
        {0.5, 0, 0.1, 40, 0.5 / 30 + 0.08},   // 10 s + 0.1 s, half a second left
        {4, 0, 0.1, 40, 4.0 / 30 + 0.1},      // a share that pays for the increment
        {2, 0, 0, 40, 2.0 / 30},              // one minute a game, 2 s left
        {2, 40, 0, 30, (2 - r) / 10},         // 10 moves to the control in 2 s
        {1.2, 40, 0, 35, (1.2 - r) / 5},
        {0.3, 40, 0, 39, 0.3 - r},            // the last move before the control
        {r + 0.05, 0, 0.1, 40, 0.05},         // the increment comes only after the move
        {r, 0, 0.1, 40, 0},                   // nothing beyond the reserve: at once
        {0, 0, 0.1, 40, 0},
        {-1, 40, 0, 3, 0},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(safe_move_time(k.own, k.own, k.mps, k.inc, k.moves_made), k.expected, 1e-9)
            << k.own << " " << k.mps << " " << k.inc << " " << k.moves_made;
}

TEST_F(SafeMoveTime, SlowPollsWidenTheReserve)
{
    // A million nodes between polls at 100 nodes a millisecond: 20 s may pass before an
    // expired budget is seen, so a clock of 15 s allows no search at all.
    check_nodes = 1000000;
    note_search_speed(100000, 1000);
    EXPECT_EQ(safe_move_time(15, 15, 0, 0, 10), 0);
    EXPECT_GT(safe_move_time(60, 60, 40, 0, 10), 0);
    // The largest interval a settings file can give: two of them still add up.
    check_nodes = 2147483647;
    EXPECT_NEAR(clock_reserve(), 0.1 + 2 * 2147483647.0 / 100 / 1000, 1e-6);
}

// Plays a whole game of one side on paper: each move takes its budget plus the interface's
// latency, earns the increment, and at each control the base time comes back. Returns the
// lowest clock seen; spent[k] is the time spent in control k.
double play_on_paper(double base, int mps, double inc, int moves, double latency, double* spent, int controls)
{
    double clock = base, lowest = base;
    std::fill(spent, spent + controls, 0.0);
    for (int n = 0; n < moves; ++n) {
        const double used = safe_move_time(clock, clock, mps, inc, n) + latency;
        clock -= used;
        lowest = std::min(lowest, clock);
        if (mps > 0 && n / mps < controls) spent[n / mps] += used;
        clock += inc;
        if (mps > 0 && (n + 1) % mps == 0) clock += base;
    }
    return lowest;
}

TEST_F(SafeMoveTime, LongGamesKeepTheClockAboveZero)
{
    struct Case {
        double base;
        int mps;
        double inc;
        double latency;
    };
    const Case cases[] = {
        {10, 0, 0.1, 0.02}, {10, 0, 0.1, 0.1}, {1, 0, 0.1, 0.05}, {60, 0, 0, 0.005},
        {20, 40, 0, 0.02},  {60, 40, 0, 0.02}, {5, 40, 0, 0.02},  {300, 40, 0, 0.05},
    };
    double spent[8];
    for (const Case& k : cases) {
        const double lowest = play_on_paper(k.base, k.mps, k.inc, 200, k.latency, spent, 8);
        EXPECT_GT(lowest, 0) << k.base << " " << k.mps << " " << k.inc << " " << k.latency;
    }
}

TEST_F(SafeMoveTime, ControlsSpentMostlyAndEvenly)
{
    // 40 moves in 60 s: each control's 60 s go mostly into its own moves, and time saved
    // in one control is spent in the next, not on its first moves alone.
    double spent[4];
    play_on_paper(60, 40, 0, 160, 0.01, spent, 4);
    for (int k = 0; k < 4; ++k) EXPECT_GT(spent[k], 0.6 * 60) << "control " << k;
    double clock = 60;
    for (int n = 0; n < 40; ++n) clock -= safe_move_time(clock, clock, 40, 0, n) + 0.01;
    clock += 60;
    EXPECT_LT(safe_move_time(clock, clock, 40, 0, 40), 4 * 60.0 / 40);
}

}  // namespace

// The clock: milliseconds, the time budget of a move under a time control, the poll that
// the searches run every `check_nodes` nodes, and the clock text of the reports.
#include <climits>
#include <ctime>

#include "search_support.h"

using namespace search_support;

namespace {

TEST(Clock, MillisecondsAdvance)
{
    const unsigned a = get_ms();
    timespec ts{0, 20 * 1000000};
    nanosleep(&ts, nullptr);
    const unsigned b = get_ms();
    EXPECT_GE(b - a, 20u);
    EXPECT_LT(b - a, 5000u);
}

TEST(Clock, AllocateTimeExamples)
{
    struct Case {
        double own, opp;
        int mps;
        double inc;
        int tply_before;
        double expected;
    };
    const Case cases[] = {
        {300, 300, 40, 0, 0, 300.0 / 43},  // 40 moves in the control, first move
        {300, 300, 40, 0, 39, 75},         // last move before the control
        {120, 120, 0, 0, 0, 4},            // sudden death, even clocks: /30
        {100, 120, 0, 0, 0, 2.5},          // more than 10 % behind: /40
        {108, 120, 0, 0, 0, 108.0 / 35},   // exactly 10 % behind: /35
        {114, 120, 0, 0, 0, 114.0 / 30},   // exactly 5 % behind: /30
        {110, 120, 0, 0, 0, 110.0 / 35},   // between 5 % and 10 % behind
        {120, 120, 0, 2, 0, 6},            // increment added
        {50, 50, 0, 2, 0, 2.5},            // little time, increment
        {50, 50, 0, 0, 0, 0.3},            // little time, no increment
        {61, 61, 0, 0, 0, 61.0 / 30},
        {20, 50, 40, 0, 0, 0.3},           // at most one second becomes 0.3
        {300, 300, 2147483647, 0, 5, 0.3}, // a control of 2^31 - 1 moves: no overflow
    };
    for (const Case& k : cases) {
        tply = k.tply_before;
        EXPECT_NEAR(allocate_time(k.own, k.opp, k.mps, k.inc), k.expected, 1e-9)
            << k.own << " " << k.opp << " " << k.mps << " " << k.inc;
        EXPECT_EQ(tply, k.tply_before + 1);
    }
}

TEST(Clock, PollComesEveryCheckNodesAcrossTheCounterWrap)
{
    reset_search();
    // Past 2^31 nodes the counter wraps, and the mark of the next poll wraps with it.
    start_time = get_ms();
    max_time = UNLIMITED_TIME;
    check_nodes = 1000;
    nodes = INT_MAX - 10;
    rest_nodes = INT_MAX - 11;
    int polls = 0;
    for (int i = 0; i < 4500; ++i) {
        const int mark = rest_nodes;
        count_node();
        checkup();
        if (rest_nodes != mark) ++polls;
    }
    EXPECT_EQ(polls, 5);  // at the first node, then after every 1000
    EXPECT_LT(nodes, 0);
    EXPECT_GT(rest_nodes - nodes, 0);
}

TEST(Clock, ClockText)
{
    struct Case {
        int ms;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},        {999, "00:00:00"},       {9000, "00:00:09"},
        {10000, "00:00:10"},    {61000, "00:01:01"},     {3599999, "00:59:59"},
        {3600000, "01:00:00"},  {36000000, "10:00:00"},  {360000000, "100:00:00"},
    };
    for (const Case& c : cases) EXPECT_STREQ(Time_clean(c.ms), c.text) << c.ms;
}

TEST(Clock, FoundTimeReadsAsClockTextInTestOutput)
{
    reset_search();
    found_time = 65400;
    start_time = get_ms();
    strcpy(best_variation, "1. e2e4");
    const std::string out = capture_stdout([] { print_progress(3, 7, 25); });
    EXPECT_EQ(out.substr(0, 28), "info depth 7 score cp 25 tim");
    EXPECT_NE(out.find(" found (00:01:05) pv 1. e2e4\n"), std::string::npos) << out;
    EXPECT_STREQ(restc, "00:01:05");
    EXPECT_EQ(capture_stdout([] { print_progress(0, 7, 25); }), "");
}

}  // namespace

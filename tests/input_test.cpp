// The pending-input test of the search with a front end's line filter (the UCI loop's): lines
// the filter takes are answered and dropped, the first other line stops the search and stays
// for the reader, and without a filter every waiting byte stops the search as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/input.h"

namespace {

std::vector<std::string> seen;

// Takes "isready" and "ponderhit", as the UCI loop does; any other line stops the search.
bool take_some(const char* line)
{
    seen.emplace_back(line);
    const std::string s = line;
    return s == "isready" || s == "ponderhit";
}

std::string next_line()
{
    char line[256];
    return input_read_line(line, sizeof line) ? line : "<end>";
}

struct Filtered : testing::Test {
    void SetUp() override
    {
        seen.clear();
        pending_line_filter = take_some;
        input_eof_stops = 0;
    }
    void TearDown() override { pending_line_filter = nullptr; }
};

TEST_F(Filtered, TakenLinesAreDroppedTheFirstOtherStopsAndStays)
{
    const std::string text = "isready\r\n\n.\nponderhit\nstop\nisready\n";
    input_set_text(text.data(), (int)text.size());
    EXPECT_EQ(bioskey(), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"isready", "ponderhit", "stop"}));
    EXPECT_EQ(next_line(), "stop");
    // The line after it is the filter's again at the next poll.
    EXPECT_EQ(bioskey(), 0);
    EXPECT_EQ(next_line(), "<end>");
}

TEST_F(Filtered, TheLastLineOfTheInputCountsWithoutItsLineEnd)
{
    const std::string text = "isready";
    for (int eof_stops : {0, 1}) {
        input_set_text(text.data(), (int)text.size());
        input_eof_stops = eof_stops;
        EXPECT_EQ(bioskey(), eof_stops) << "end of input stops only when told to";
        EXPECT_TRUE(input_eof());
    }
}

TEST(Unfiltered, AnyWaitingByteStopsAndNothingIsConsumed)
{
    const std::string text = "\n.\nisready\n";
    input_set_text(text.data(), (int)text.size());
    input_eof_stops = 0;
    EXPECT_EQ(bioskey(), 1);
    EXPECT_EQ(next_line(), "isready");
}

}  // namespace

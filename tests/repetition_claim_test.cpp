// The draw by repetition that the front ends announce: only a position that really stood
// three times, the same side to move included. XBoard forfeits an engine for a false claim.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "frontend/frontend.h"
#include "position/position.h"
#include "support.h"

namespace {

void play(const char* moves)
{
    std::istringstream in(moves);
    std::string text;
    while (in >> text) {
        const int i = parse_move(text.c_str());
        ASSERT_GE(i, 0) << text;
        ASSERT_TRUE(makemove(gen_dat[i].m)) << text;
        ply = 0;
        gen();
    }
}

std::string result_line()
{
    return capture_stdout(print_result);
}

TEST(RepetitionClaim, SamePlacementWithTheOtherSideToMoveIsNoRepetition)
{
    // From a game under XBoard: after 78. Rg1 the pieces stood as after 72. Rg1 and, with
    // White to move, as after 74... Rd2. Only the first is the same position.
    ASSERT_EQ(setup_position("6R1/8/7k/5K2/8/8/3r4/8 w - - 0 72"), nullptr);
    gen();
    play("g8g1 d2f2 f5e5 f2e2 e5f5 e2d2 g1g3 d2f2 f5e5 f2e2 e5f5 e2d2 g3g1");
    EXPECT_EQ(game_repetitions(), 1);
    EXPECT_EQ(reps(), 2);  // the search's count compares the placement alone
    EXPECT_EQ(result_line(), "");

    play("d2f2 f5e5 f2e2 e5f5 e2d2 g1g3 d2f2 f5e5 f2e2 e5f5 e2d2 g3g1");
    EXPECT_EQ(game_repetitions(), 2);
    EXPECT_EQ(result_line(), "1/2-1/2 {Draw by repetition}\n");
}

TEST(RepetitionClaim, KnightsOutAndBackTwice)
{
    ASSERT_EQ(setup_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), nullptr);
    gen();
    play("g1f3 g8f6 f3g1 f6g8");
    EXPECT_EQ(game_repetitions(), 1);
    EXPECT_EQ(result_line(), "");
    play("g1f3 g8f6 f3g1 f6g8");
    EXPECT_EQ(game_repetitions(), 2);
    EXPECT_EQ(result_line(), "1/2-1/2 {Draw by repetition}\n");
    // A pawn move starts the count afresh.
    play("e2e4 e7e5 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8");
    EXPECT_EQ(game_repetitions(), 2);
}

}  // namespace

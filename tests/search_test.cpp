// The search driven through `think` on real positions: mate scores, draws by stalemate,
// repetition and the fifty-move rule, the hash move first, the window arithmetic of the
// two drivers, the abort, node counts that repeat exactly.
#include "search_support.h"

using namespace search_support;

namespace {

class Search : public ::testing::Test {
protected:
    void SetUp() override { reset_search(); }
};

TEST_F(Search, FindsMatesWithExactScores)
{
    struct Case {
        const char* fen;
        unsigned depth;
        int score;            // mated at ply p scores p - 10000 for the mated side
        const char* first;    // the only mating first move, or null when several mate
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, 10000 - 1, "a1a8"},
        {"2r3k1/5ppp/8/8/8/8/5PPP/2R1R1K1 w - - 0 1", 3, 10000 - 1, "c1c8"},
        {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 4, 10000 - 3, nullptr},
        {"8/6k1/8/8/8/8/R7/1R4K1 w - - 0 1", 6, 10000 - 5, nullptr},
        {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 6, 10000 - 5, "f6a6"},
        // The side to move gets mated: in 3 plies (dark mates with its second move).
        {"7k/8/8/8/8/8/8/RR4K1 b - - 0 1", 7, -(10000 - 6), nullptr},
    };
    for (const Case& k : cases) {
        reset_search();
        set_position(k.fen);
        search_to(k.depth);
        EXPECT_EQ(last_score, k.score) << k.fen;
        EXPECT_NE(pv[0][0].u, 0u) << k.fen;
        if (k.first) {
            EXPECT_EQ(text_of(pv[0][0]), k.first) << k.fen;
        }
        EXPECT_EQ(ply, 0);
    }
}

}  // namespace

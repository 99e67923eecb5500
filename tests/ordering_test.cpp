// Move ordering (picker, principal-variation and killer bonuses, the triangular line)
// and the static exchange evaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "position/position.h"
#include "search/search.h"
#include "support.h"

namespace {

Move mv(int from, int to, int bits = 0)
{
    Move m{};
    m.b.from = (int8_t)from;
    m.b.to = (int8_t)to;
    m.b.bits = (uint8_t)bits;
    return m;
}

int sq(const char* s) { return square_of(s[0], s[1]); }

// A list of moves with given scores at ply 0.
void set_list(std::initializer_list<std::pair<Move, int>> entries)
{
    ply = 0;
    first_move[0] = 0;
    int i = 0;
    for (const auto& [m, score] : entries) {
        gen_dat[i].m = m;
        gen_dat[i].score = score;
        ++i;
    }
    first_move[1] = i;
}

class Ordering : public ::testing::Test {
protected:
    void SetUp() override
    {
        memset(pv, 0, sizeof pv);
        memset(pv_length, 0, sizeof pv_length);
        memset(killer, 0, sizeof killer);
        killer_cut = 0;
        follow_pv = 0;
    }
};

TEST_F(Ordering, PickerTakesHighestScoreEarliestOfEqualsAndHashMoveFirst)
{
    const Move a = mv(1, 2), b = mv(3, 4), c = mv(5, 6), d = mv(7, 8);
    struct Case {
        const char* name;
        int hash_move;
        std::initializer_list<std::pair<Move, int>> list;
        Move expected;
    };
    const Case cases[] = {
        {"highest score", NO_HASH_MOVE, {{a, 5}, {b, 90}, {c, 7}}, b},
        {"earliest of equals", NO_HASH_MOVE, {{a, 5}, {b, 90}, {c, 90}}, b},
        {"all below zero keep order", NO_HASH_MOVE, {{a, -5}, {b, -1}, {c, -3}}, a},
        {"hash move wherever it stands", (5 << 8) | 6, {{a, 5}, {b, 90}, {c, -7}}, c},
        {"hash move absent: best score", (9 << 8) | 9, {{a, 5}, {b, 90}, {c, 7}}, b},
        {"0xFFFF is no move", NO_HASH_MOVE, {{d, 1}, {a, 0}}, d},
    };
    for (const Case& k : cases) {
        set_list(k.list);
        const int n = first_move[1];
        sort(0, k.hash_move);
        EXPECT_EQ(gen_dat[0].m.u, k.expected.u) << k.name;
        EXPECT_EQ(first_move[1], n) << k.name;
    }
}

TEST_F(Ordering, PickerSwapsMoveAndScoreAndStartsAtIndex)
{
    const Move a = mv(1, 2), b = mv(3, 4), c = mv(5, 6);
    set_list({{a, 50}, {b, 10}, {c, 30}});
    sort(1, NO_HASH_MOVE);
    EXPECT_EQ(gen_dat[0].m.u, a.u);  // index 0 untouched
    EXPECT_EQ(gen_dat[1].m.u, c.u);
    EXPECT_EQ(gen_dat[1].score, 30);
    EXPECT_EQ(gen_dat[2].m.u, b.u);
    EXPECT_EQ(gen_dat[2].score, 10);
}

TEST_F(Ordering, HashMoveOfAPromotionSelectsThatPromotion)
{
    // Each promotion as the hash move is picked itself, and the picker then goes on by
    // score (the queen first), not with the other promotions of that pawn.
    for (const char* text : {"a7a8N", "a7a8B", "a7a8R", "a7a8Q"}) {
        set_position("8/P6k/8/8/8/8/8/K7 w - - 0");
        const int i = parse_move(text);
        ASSERT_GE(i, 0) << text;
        const Move hash_move = gen_dat[i].m;
        for (int j = first_move[0]; j < first_move[1]; ++j)  // quiet king moves ahead of all
            if (!(gen_dat[j].m.b.bits & MF_PROMOTE)) gen_dat[j].score = 1600000;
        const int first = first_move[0];
        sort(first, hash_move_of(hash_move));
        EXPECT_EQ(gen_dat[first].m.u, hash_move.u) << text;
        sort(first + 1, hash_move_of(hash_move));
        EXPECT_FALSE(gen_dat[first + 1].m.b.bits & MF_PROMOTE) << text;
    }
    // The code of a promotion never reads as "no move", and differs from its plain squares.
    set_position("7K/8/8/8/8/8/6kp/8 b - - 0");
    const Move queen = gen_dat[parse_move("h2h1Q")].m;
    EXPECT_NE(hash_move_of(queen), NO_HASH_MOVE);
    EXPECT_NE(hash_move_of(queen), (sq("h2") << 8) | sq("h1"));
}

TEST_F(Ordering, PrincipalVariationBonusesAndFollowFlag)
{
    const Move a = mv(1, 2), b = mv(3, 4), c = mv(5, 6);
    pv[0][0] = b;  // the old line's move at this ply
    pv[0][2] = a;  // what the same side played two plies later
    set_list({{a, 1}, {b, 2}, {c, 3}});
    follow_pv = 1;
    sort_pv();
    EXPECT_EQ(follow_pv, 1);
    EXPECT_EQ(gen_dat[0].score, 3000001);
    EXPECT_EQ(gen_dat[1].score, 10000002);
    EXPECT_EQ(gen_dat[2].score, 3);  // the scan stops at the line's move

    pv[0][0] = mv(9, 9);  // not in the list: no longer on the old line
    set_list({{a, 1}, {b, 2}});
    follow_pv = 1;
    sort_pv();
    EXPECT_EQ(follow_pv, 0);
    EXPECT_EQ(gen_dat[0].score, 3000001);
    EXPECT_EQ(gen_dat[1].score, 2);
}

TEST_F(Ordering, KillerBonusStopsAfterTwoMatchesAndCounts)
{
    const Move a = mv(1, 2), b = mv(3, 4), c = mv(5, 6);
    ply = 0;
    update_killers(a);
    update_killers(b);
    EXPECT_EQ(killer[0][0].u, b.u);
    EXPECT_EQ(killer[0][1].u, a.u);
    set_list({{c, 0}, {b, 0}, {a, 0}, {b, 0}});
    sort_killer();
    EXPECT_EQ(gen_dat[0].score, 0);
    EXPECT_EQ(gen_dat[1].score, 150000);
    EXPECT_EQ(gen_dat[2].score, 150000);
    EXPECT_EQ(gen_dat[3].score, 0);
    EXPECT_EQ(killer_cut, 2);

    update_killers(b);  // already the newer killer: both slots stay as they were
    EXPECT_EQ(killer[0][0].u, b.u);
    EXPECT_EQ(killer[0][1].u, a.u);
    update_killers(a);  // the older one comes first again, and the other is kept
    EXPECT_EQ(killer[0][0].u, a.u);
    EXPECT_EQ(killer[0][1].u, b.u);
    update_killers(mv(5, 6, MF_CAPTURE));  // captures are ordered first anyway: never killers
    EXPECT_EQ(killer[0][0].u, a.u);
    EXPECT_EQ(killer[0][1].u, b.u);
}

TEST_F(Ordering, UpdatePvPrependsMoveToChildLine)
{
    const Move a = mv(1, 2), b = mv(3, 4), c = mv(5, 6);
    pv[3][3] = b;
    pv[3][4] = c;
    pv_length[3] = 5;
    update_pv(a, 2);
    EXPECT_EQ(pv_length[2], 5);
    EXPECT_EQ(pv[2][2].u, a.u);
    EXPECT_EQ(pv[2][3].u, b.u);
    EXPECT_EQ(pv[2][4].u, c.u);

    pv_length[MAX_PLY - 1] = MAX_PLY - 1;  // the deepest row has no child row
    update_pv(a, MAX_PLY - 1);
    EXPECT_EQ(pv_length[MAX_PLY - 1], MAX_PLY);
}

}  // namespace

namespace {

int see_on(const char* board, const char* side_text, const char* target)
{
    set_position(std::string(board) + " " + side_text + " - - 0");
    return see(sq(target));
}

TEST(StaticExchange, ExamplesOfTheExchangeOnOneSquare)
{
    struct Case {
        const char* board;
        const char* side;
        const char* target;
        int value;
    };
    const Case cases[] = {
        // Pawn defended by a pawn, attacked by a queen and a pawn: the pawn takes first.
        {"6k1/8/4p3/3p4/4P3/8/8/3Q2K1", "w", "d5", 100},
        // The queen alone would lose itself: declining is worth 0, never less.
        {"6k1/8/4p3/3p4/8/8/8/3Q2K1", "w", "d5", 0},
        // Undefended rook taken by a bishop.
        {"6k1/8/8/3r4/8/5B2/8/6K1", "w", "d5", 500},
        // Nothing attacks the square.
        {"6k1/8/8/3r4/8/8/8/6K1", "w", "d5", 0},
        // The only capturer is pinned to its king: no legal capture.
        {"6k1/8/8/b2p4/8/2N5/8/4K3", "w", "d5", 0},
        // The console's exchange example: N, B, R and then Q line up against N, B, Q on e5.
        {"1k1r3q/1ppn3p/p4b2/4p3/8/P2N2B1/1PP1R2P/2K1Q3", "w", "e5", 100},
        // The same exchange seen from the other side with dark to move: nothing to take.
        {"1k1r3q/1ppn3p/p4b2/4p3/8/P2N2B1/1PP1R2P/2K1Q3", "b", "e5", 0},
        // A pawn taking on the last rank stands there as a knight, the first promotion of the
        // list: the rook that takes it back wins 320, not a queen.
        {"r5k1/1P6/8/8/8/8/7K/r7", "w", "a8", 180},
    };
    for (const Case& k : cases) EXPECT_EQ(see_on(k.board, k.side, k.target), k.value) << k.board;
}

TEST(StaticExchange, CheaperCapturerReplacesTheFirstAndScoresHistory)
{
    // Queen first in the list, then the pawn: the pawn replaces the queen.
    memset(history, 0, sizeof history);
    EXPECT_EQ(see_on("Q7/7k/4p3/3p4/2P5/8/8/6K1", "w", "d5"), 100);
    EXPECT_EQ(history[sq("c4")][sq("d5")], 1);
    EXPECT_EQ(history[sq("a8")][sq("d5")], 0);
}

}  // namespace

namespace {

// The exchange evaluation as a search would play it out: each capturer chosen from the
// generated list of its ply (legal when makemove takes it), the capture made, the answers
// generated, and so on. The evaluation on the square masks must give the same value, count
// the same nodes and raise the same history entries.
int see_by_making(int target)
{
    count_node();
    if (ply > MAX_SEARCH_PLY || hply > HIST_LIMIT) return 0;
    int capturer = -1;
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        const Move m = gen_dat[i].m;
        if (!(m.b.bits & MF_CAPTURE) || m.b.to != target) continue;
        if (capturer != -1 && piece[m.b.from] >= piece[gen_dat[capturer].m.b.from]) continue;
        if (!is_legal(m)) continue;
        if (capturer != -1) ++history[m.b.from][m.b.to];
        capturer = i;
    }
    if (capturer == -1) return 0;
    const int value = piece_value[piece[target]];
    makemove(gen_dat[capturer].m);
    gen_caps();
    const int r = see_by_making(target);
    takeback();
    return value > r ? value - r : 0;
}

struct SeeOutcome {
    int value;
    int nodes;
    std::vector<int> history;
};

template <class F>
SeeOutcome run_see(F f, int target)
{
    memset(history, 0, sizeof history);
    nodes = 0;
    const int value = f(target);
    return {value, nodes, std::vector<int>(&history[0][0], &history[0][0] + 64 * 64)};
}

// Compares both evaluations on every square that a capture of the list at this ply takes;
// returns the number of squares compared.
int compare_exchanges(const std::string& where)
{
    const uint64_t key = hashcode;
    int compared = 0;
    uint64_t done = 0;
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        const Move m = gen_dat[i].m;
        if (!(m.b.bits & MF_CAPTURE) || (done >> m.b.to & 1)) continue;
        done |= 1ULL << m.b.to;
        const SeeOutcome made = run_see(see_by_making, m.b.to);
        const SeeOutcome masks = run_see(see, m.b.to);
        EXPECT_EQ(masks.value, made.value) << where << " on " << m.b.to;
        EXPECT_EQ(masks.nodes, made.nodes) << where << " on " << m.b.to;
        EXPECT_TRUE(masks.history == made.history) << where << " on " << m.b.to;
        EXPECT_EQ(hashcode, key) << where;
        ++compared;
    }
    return compared;
}

// Each position of the perft suite and of the WAC suite, and each position one legal move
// after it: every capture list as generated and reversed (the first capturer follows the
// list's order, which the move picker changes), and at the plies where the exchange runs
// into the ply limit and the game-length limit.
TEST(StaticExchange, SquareMasksGiveWhatMakingTheCapturesGives)
{
    std::vector<std::string> fens;
    std::string line;
    std::ifstream perft(std::string(OVRA_TEST_DATA) + "/perftsuite.epd");
    while (std::getline(perft, line))
        if (!line.empty()) fens.push_back(line.substr(0, line.find(';')));
    std::ifstream wac(std::string(OVRA_TEST_DATA) + "/epd/wac.epd");
    while (std::getline(wac, line)) {
        std::istringstream words(line);
        std::string f[4];
        if (words >> f[0] >> f[1] >> f[2] >> f[3]) fens.push_back(f[0] + " " + f[1] + " " + f[2] + " " + f[3] + " 0 1");
    }
    ASSERT_GT(fens.size(), 400u);

    int squares = 0;
    for (const std::string& fen : fens) {
        set_position(fen);
        for (int reversed = 0; reversed < 2; ++reversed) {
            gen_caps();
            if (reversed) std::reverse(gen_dat + first_move[0], gen_dat + first_move[1]);
            squares += compare_exchanges(fen);
        }
        gen();
        for (int i = first_move[0]; i < first_move[1]; ++i) {
            if (!makemove(gen_dat[i].m)) continue;
            gen_caps();
            squares += compare_exchanges(fen + " then " + move_str(gen_dat[i].m));
            takeback();
        }
        // Near the limits: the exchange stops where a search line would.
        const int saved_hply = hply;
        for (const int deep : {MAX_SEARCH_PLY - 2, MAX_SEARCH_PLY}) {
            ply = deep;
            first_move[ply] = 0;
            gen_caps();
            squares += compare_exchanges(fen + " at ply " + std::to_string(deep));
        }
        ply = 0;
        hply = HIST_LIMIT - 1;
        first_move[0] = 0;
        gen_caps();
        squares += compare_exchanges(fen + " near the game-length limit");
        hply = saved_hply;
    }
    EXPECT_GT(squares, 10000);
}

}  // namespace

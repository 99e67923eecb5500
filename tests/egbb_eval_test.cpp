// The evaluation's use of the endgame bitbases: when it asks, how it translates the board
// into the probe's arguments, and what it does with the answer.
//
// This file supplies its own bitbase settings and a recording probe in place of the
// library's (the linker takes these and never pulls the library's bitbase object), so
// that the probe can be made to answer.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "egbb/egbb.h"
#include "eval/eval.h"
#include "search/hash.h"

int egbb = 0;
int egbb_5men = 0;
int egbb_cache = 1;
char egbb_path[255];

namespace {

int probe_calls = 0;
int probe_answer = 99999;
std::array<int, 9> probe_args{};
// Answers of particular positions by their arguments; any other gets probe_answer.
std::map<std::array<int, 9>, int> answers;

}  // namespace

int find_egbb5(int side, int wk, int bk, int p1, int s1, int p2, int s2, int p3, int s3)
{
    ++probe_calls;
    probe_args = {side, wk, bk, p1, s1, p2, s2, p3, s3};
    auto it = answers.find(probe_args);
    return it == answers.end() ? probe_answer : it->second;
}

namespace {

void setup(const std::string& fen)
{
    set_fen_text(fen.c_str());
}

class EgbbEval : public testing::Test {
protected:
    void SetUp() override
    {
        hashing = 0;
        egbb = 1;
        egbb_5men = 0;
        probe_calls = 0;
        probe_answer = 99999;
        egbb_hit = 0;
    }
    void TearDown() override
    {
        egbb = 0;
        ply = 0;
        answers.clear();
    }
};

TEST_F(EgbbEval, BoardToProbeArguments)
{
    struct Case {
        const char* fen;
        std::array<int, 9> args;
    } cases[] = {
        // Pairs in board order from a8: the h7 pawn (12, 55) before the a1 rook (3, 0).
        {"4k3/7p/8/8/8/8/8/R3K3 w - - 0 1", {0, 4, 60, 12, 55, 3, 0, 0, 0}},
        {"4k3/7p/8/8/8/8/8/R3K3 b - - 0 1", {1, 4, 60, 12, 55, 3, 0, 0, 0}},
        {"8/8/8/8/8/8/8/K1k4Q b - - 0 1", {1, 0, 2, 2, 7, 0, 0, 0, 0}},
        {"1n2k3/8/8/3b4/8/8/1P6/4K3 b - - 0 1", {1, 4, 60, 11, 57, 10, 35, 6, 9}},
        {"r6k/8/8/8/8/8/2N5/B6K b - - 0 1", {1, 7, 63, 9, 56, 5, 10, 4, 0}},
    };
    for (const Case& c : cases) {
        setup(c.fen);
        probe_calls = 0;
        eval_egbb();
        EXPECT_EQ(probe_calls, 1) << c.fen;
        EXPECT_EQ(probe_args, c.args) << c.fen;
    }
    // Four pieces besides the kings never reach the probe.
    setup("rn2k3/8/8/3b4/8/8/1P6/q3K3 b - - 0 1");
    probe_calls = 0;
    EXPECT_EQ(eval_egbb(), 99999);
    EXPECT_EQ(probe_calls, 0);
}

TEST_F(EgbbEval, WhenTheEvaluationAsks)
{
    struct Case {
        const char* fen;
        int egbb_on, five_men, at_ply;
        bool asked;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 1, 0, 7, true},
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 1, 0, 30, true},
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 1, 0, 6, false},   // too near the root
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 0, 1, 9, false},   // bitbases off
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1, 0, 7, true},     // bare kings too
        {"4k3/1p6/8/8/8/8/P7/Q3K3 w - - 0 1", 1, 0, 7, false}, // five men, no five-man tables
        {"4k3/1p6/8/8/8/8/P7/Q3K3 w - - 0 1", 1, 1, 7, true},
        {"4k3/1p6/8/8/8/8/PP6/Q3K3 w - - 0 1", 1, 1, 7, false}, // six men
    };
    for (const Case& c : cases) {
        setup(c.fen);
        egbb = c.egbb_on;
        egbb_5men = c.five_men;
        ply = c.at_ply;
        probe_calls = 0;
        eval();
        EXPECT_EQ(probe_calls, c.asked ? 1 : 0)
            << c.fen << " egbb " << c.egbb_on << " 5men " << c.five_men << " ply " << c.at_ply;
    }
}

TEST_F(EgbbEval, TheAnswerIsTheScore)
{
    setup("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1");
    ply = 6;
    const int own = eval();
    EXPECT_GT(own, 900);

    ply = 7;
    for (int answer : {6123, -6123, 0, 1}) {
        probe_answer = answer;
        EXPECT_EQ(eval(), answer);  // unchanged, whoever is to move
    }
    EXPECT_EQ(egbb_hit, 4);
    setup("4k3/8/8/8/8/8/8/Q3K3 b - - 0 1");
    ply = 7;
    probe_answer = -6050;
    EXPECT_EQ(eval(), -6050);
    EXPECT_EQ(egbb_hit, 5);

    // No information: the evaluation goes on by itself.
    probe_answer = 99999;
    setup("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1");
    ply = 7;
    EXPECT_EQ(eval(), own);
    EXPECT_EQ(egbb_hit, 5);

    // A drawn answer ends the evaluation before its own rules (two knights would count).
    setup("4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1");
    ply = 8;
    probe_answer = 0;
    EXPECT_EQ(eval(), 0);
    probe_answer = 99999;
    EXPECT_GT(eval(), 500);
}

// The tables hold positions without an en-passant right. After 1.b4 in 8/8/8/8/p7/8/1P6/K1k5
// the table's answer for Black is a loss, but 1...axb3 e.p. is stalemate: each legal
// capture is resolved one ply on and the best of them and of the stored answer is taken.
// A stored draw that every capture would spoil is left to the search (it may be a
// stalemate that only the capture breaks).
TEST_F(EgbbEval, EnPassantRightResolvedOnePlyOn)
{
    const std::array<int, 9> stored = {1, 0, 2, 12, 24, 6, 25, 0, 0};  // Black to move, pawns a4 b4
    const std::array<int, 9> taken = {0, 0, 2, 12, 17, 0, 0, 0, 0};    // after axb3, White to move
    struct Case {
        const char* fen;
        int stored, after;  // the probe's answers
        int value;          // the evaluation, NO_INFO for its own
    } cases[] = {
        {"8/8/8/8/pP6/8/8/K1k5 b - b3 0 1", -5800, 0, 0},        // the capture draws
        {"8/8/8/8/pP6/8/8/K1k5 b - b3 0 1", -5800, -5900, 5900}, // the capture wins
        {"8/8/8/8/pP6/8/8/K1k5 b - b3 0 1", 5700, -5900, 5900},  // the better win
        {"8/8/8/8/pP6/8/8/K1k5 b - b3 0 1", 5700, 5800, 5700},   // the capture loses
        {"8/8/8/8/pP6/8/8/K1k5 b - b3 0 1", 0, 5800, NO_INFO},   // a draw, or a stalemate
        {"8/8/8/8/pP6/8/8/K1k5 b - - 0 1", -5800, 0, -5800},     // no right to take
    };
    for (const Case& c : cases) {
        setup(c.fen);
        ply = 7;
        answers = {{stored, c.stored}, {taken, c.after}};
        const int own = c.value == NO_INFO ? (answers.clear(), eval()) : 0;
        answers = {{stored, c.stored}, {taken, c.after}};
        egbb_hit = 0;
        EXPECT_EQ(eval(), c.value == NO_INFO ? own : c.value) << c.fen << " " << c.stored << " " << c.after;
        EXPECT_EQ(egbb_hit, c.value == NO_INFO ? 0 : 1) << c.fen;
        EXPECT_EQ(ply, 7);
    }
}

}  // namespace

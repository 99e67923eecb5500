// The static evaluation: material and stage, the draw score, the pawn and piece terms on
// positions worked out by hand, colour symmetry over whole move trees, and the pawn hash
// giving the same scores as recomputation.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "egbb/egbb.h"
#include "eval/eval.h"
#include "search/hash.h"
#include "support.h"

namespace {

// Sets the position of a FEN (board, side, castling, en passant, fifty).
void setup(const std::string& fen)
{
    ASSERT_EQ(setup_position(fen.c_str()), nullptr) << fen;
}

// The FEN of the colour-mirrored twin: board flipped top to bottom, colours and side to
// move exchanged (castling and en passant dropped: the evaluation reads neither).
std::string mirror_fen(const std::string& fen)
{
    std::istringstream in(fen);
    std::string board, stm;
    in >> board >> stm;
    std::vector<std::string> ranks;
    std::stringstream rs(board);
    for (std::string r; std::getline(rs, r, '/');) ranks.push_back(r);
    std::string out;
    for (int i = (int)ranks.size() - 1; i >= 0; --i) {
        for (char c : ranks[i]) out += isalpha((unsigned char)c) ? (char)(c ^ 32) : c;
        if (i) out += '/';
    }
    return out + (stm == "w" ? " b - -" : " w - -");
}

class EvalTest : public testing::Test {
protected:
    void SetUp() override
    {
        hashing = 0;
        ply = 0;
    }
    void TearDown() override { hashing = 1; }
};

TEST(Material, StageRule)
{
    struct Case {
        int pawns, pieces, stage;
    } cases[] = {
        {16, 16, 0}, {13, 13, 0}, {12, 16, 1}, {13, 12, 1}, {16, 12, 1}, {6, 12, 1},
        {11, 11, 1}, {10, 11, 2}, {11, 10, 2}, {7, 7, 2},   {16, 7, 2},  {6, 11, 3},
        {6, 7, 3},   {16, 6, 3},  {7, 6, 3},   {16, 2, 3},  {0, 2, 3},   {0, 16, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game_stage(c.pawns, c.pieces), c.stage) << c.pawns << " pawns, " << c.pieces << " pieces";
}

TEST(Material, ContemptByStage)
{
    const int expected[] = {-50, -25, 0, 0};
    for (int s = 0; s < 4; ++s) {
        Stage = s;
        EXPECT_EQ(contempt_factor(123, 77), expected[s]) << s;
    }
    Stage = 9;
    EXPECT_EQ(contempt_factor(123, 77), 77);
    Stage = -1;
    EXPECT_EQ(contempt_factor(0, -3), -3);
}

TEST(Material, Balance)
{
    struct Case {
        const char* fen;
        int balance, light, dark, nullmat;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 4065, 4065, 6530},
        // Light to move and a queen down, dark a pawn down: -975 + 100.
        {"rnbqkbnr/ppppppp1/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1", -875, 3090, 3965, 5555},
        {"rnbqkbnr/ppppppp1/8/8/8/8/PPPPPPPP/RNB1KBNR b KQkq - 0 1", 875, 3090, 3965, 5555},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0, 0},
        {"4k3/pp6/8/8/8/8/8/3NK3 b - - 0 1", -120, 320, 200, 320},
    };
    for (const auto& c : cases) {
        setup(c.fen);
        EXPECT_EQ(mat_balance(), c.balance) << c.fen;
        EXPECT_EQ(piece_mat[LIGHT], c.light) << c.fen;
        EXPECT_EQ(piece_mat[DARK], c.dark) << c.fen;
        EXPECT_EQ(nullmat, c.nullmat) << c.fen;
    }
}

TEST(Material, GainOfTheLastMove)
{
    struct Case {
        int bits, capture, gain;
    } cases[] = {
        {MF_CAPTURE, ROOK, 500},                          // whatever took it
        {MF_PAWN | MF_CAPTURE, ROOK, 500},
        {MF_CAPTURE, QUEEN, 975},
        {MF_CAPTURE, PAWN, 100},
        {0, EMPTY, 0},
        {0, ROOK, 0},                                     // no capture bit, no gain
        {MF_PAWN | MF_PROMOTE, EMPTY, 0},                 // promotion without capture
        {MF_PAWN | MF_PROMOTE | MF_CAPTURE, KNIGHT, 320}, // the captured piece only
        {MF_PAWN | MF_EP | MF_CAPTURE, EMPTY, 100},       // en passant wins a pawn
        {MF_CASTLE, EMPTY, 0},
        {MF_NULL, EMPTY, 0},
    };
    for (const auto& c : cases) {
        HistEntry h{};
        h.m.b.from = 52;
        h.m.b.to = 36;
        h.m.b.bits = (uint8_t)c.bits;
        h.capture = c.capture;
        EXPECT_EQ(mat_gain(h), c.gain) << "bits " << c.bits << " capture " << c.capture;
    }
}

// Whole evaluations worked out term by term (see the comment of each case).
TEST_F(EvalTest, HandComputedPositions)
{
    struct Case {
        const char* fen;
        int score;
        const char* why;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, "start, light to move"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 0, "start, dark to move"},
        // Dark's c8 bishop gone: 325 + table 6 - blocked 50, and light keeps its pair
        // bonus 50 - 16 pawns = 34.
        {"rn1qkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 315, "bishop pair, 16 pawns"},
        // Dark's b8 knight gone: 320 + table -10 + imbalance(8) 18, less its pair penalty 8.
        {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 320, "knight pair"},
        // Rook a1: table 0, open 15, imbalance 60, mobility(10) 5; bare king -300; kings 15/15.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 880, "K+R v K, light to move"},
        {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", -880, "K+R v K, dark to move"},
        // Knight b1: -10, lone minor -320, imbalance(0) -30; dark pawn e7: 0 - 25 + 25;
        // dark bare king -300; kings 15/15.
        {"4k3/4p3/8/8/8/8/8/1N2K3 w - - 0 1", 160, "lone knight v pawn"},
        // Bishops c1, f1: table 18 + mobility(7) 3 each, pair +50; bare king -300.
        {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 1042, "bishop pair, no pawns"},
        // Dark rooks a8 (0 + 15 + 60 + mob(9) 4) and a1 (10 + doubled 4 + 15 + 60 +
        // mob(13) 8), rook pair -16; light bare king -300; kings h2 6, e8 15.
        {"r3k3/8/8/8/8/8/7K/r7 w - - 0 1", -1469, "doubled dark rooks"},
        // Rook a8 (10 + 15 + 60 + mob(10) 5) does not count as a rook on the queen's file;
        // queen a4: 6, mobility(20) 0; kings e1 15, h6 12.
        {"R7/8/7k/8/Q7/8/8/4K3 w - - 0 1", 1874, "rook on the far rank"},
        // Rook a1 (0 + 15 + 60 + mob(5) 0); queen a4: 6 + rook on her file 5, mob(20) 0.
        {"8/8/7k/8/Q7/8/8/R3K3 w - - 0 1", 1864, "rook behind the queen"},
        // Queen a1: 0 + mobility(16) 12; kings d1 15, h6 12.
        {"8/8/7k/8/8/8/8/Q2K4 w - - 0 1", 1290, "queen mobility 16"},
        // Rook a7: 10 + open 15 + seventh 20 + 60 + mob(14) 0; kings e1 15, h8 -5.
        {"7k/R7/8/8/8/8/8/4K3 w - - 0 1", 925, "rook on the seventh"},
        // Rook d1: 3 + half open 7 + centre 5 + 60 + mob(9) 4; dark pawn d7 0.
        {"7k/3p4/8/8/8/8/8/3RK3 w - - 0 1", 799, "half-open centre file"},
        // Knight b1 with three pawns: -10 + imbalance(3) -12; pawns 25 each on both sides;
        // dark king and pawns -300; kings g1/g8 5.
        {"6k1/5ppp/8/8/8/8/PPP5/1N4K1 w - - 0 1", 598, "knight with three pawns"},
        // Rook e1: 3 + open 15 + centre 5 + imbalance(3) 24 + mob(12) 7.
        {"6k1/5ppp/8/8/8/8/PPP5/4R1K1 w - - 0 1", 854, "rook with three pawns"},
    };
    for (const Case& c : cases) {
        setup(c.fen);
        EXPECT_EQ(eval(), c.score) << c.why << ": " << c.fen;
        setup(mirror_fen(c.fen));
        EXPECT_EQ(eval(), c.score) << c.why << " (mirrored): " << mirror_fen(c.fen);
    }
}

TEST_F(EvalTest, DeadDrawExit)
{
    struct Case {
        const char* fen;
        bool zero;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/2B1K3 b - - 0 1", true},
        {"2b1k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false},    // a rook is more than 399
        {"4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", false},  // two minors
        {"2b1k3/8/8/8/8/8/8/1N2K3 w - - 0 1", false}, // a minor on each side
        {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", false},    // a pawn
    };
    for (const Case& c : cases) {
        setup(c.fen);
        if (c.zero)
            EXPECT_EQ(eval(), 0) << c.fen;
        else
            EXPECT_NE(eval(), 0) << c.fen;
    }
    // Two knights and no pawns: the lone-minor rule is off, each knight counts.
    setup("4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1");
    EXPECT_GT(eval(), 500);
}

TEST_F(EvalTest, EvalLeavesTalliesAndStage)
{
    setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    eval();
    EXPECT_EQ(Stage, 0);
    EXPECT_EQ(n_pawns, 16);
    EXPECT_EQ(n_pieces, 16);
    EXPECT_EQ(piece_mat[LIGHT], 3265);
    EXPECT_EQ(pawn_mat[DARK], 800);
    EXPECT_EQ(nb_pieces[DARK], 8);
    EXPECT_EQ(knight_mat[LIGHT], 2);
    EXPECT_EQ(bishop_mat[DARK], 2);
    EXPECT_EQ(rook_mat[LIGHT], 2);
    EXPECT_EQ(pawn_rank[LIGHT][1], 6);
    EXPECT_EQ(pawn_rank[DARK][8], 1);
    EXPECT_EQ(pawn_rank[LIGHT][0], 0);
    EXPECT_EQ(pawn_rank[DARK][9], 7);
    EXPECT_EQ(rook_rank[LIGHT][1], 7);
    EXPECT_EQ(rook_rank[LIGHT][8], 7);
    EXPECT_EQ(rook_rank[DARK][1], 0);  // nearest its own first rank
    EXPECT_EQ(rook_rank[LIGHT][2], 0);  // no rook
    EXPECT_EQ(rook_rank[DARK][2], 7);

    // Stages from real positions.
    struct Case {
        const char* fen;
        int stage;
    } cases[] = {
        {"rnbqkbnr/pppp4/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 1},       // P 12, N 16
        {"r1bqk1n1/ppppp3/8/8/8/8/PPPPPP2/RNBQKB2 w - - 0 1", 1},        // P 11, N 11
        {"r1bqk1n1/ppppp3/8/8/8/8/PPPPP3/RNBQKB2 w - - 0 1", 2},         // P 10, N 11
        {"r1bqk3/pppp4/8/8/8/8/PPPPPPP1/RNBQKB2 w - - 0 1", 2},          // P 11, N 10
        {"2b1k1n1/pppppppp/8/8/8/8/PPPPPPPP/2B1KN2 w - - 0 1", 3},       // P 16, N 6
        {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", 3},              // kings and pawns
    };
    for (const Case& c : cases) {
        setup(c.fen);
        eval();
        EXPECT_EQ(Stage, c.stage) << c.fen;
    }
}

TEST_F(EvalTest, PawnScores)
{
    struct Case {
        const char* fen;
        int sq;
        int stage;
        int score;
    } cases[] = {
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", 36, 0, 62},   // e4 alone: 12 - 25 + 75
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", 36, 3, 54},   // endgame table: 4 - 25 + 75
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", 36, 2, 62},   // late middlegame: 12 - 25 + 75
        {"4k3/8/8/8/8/4P3/3PP3/4K3 w - - 0 1", 44, 0, -4}, // e3 doubled, passed x5
        {"4k3/8/8/8/8/4P3/3PP3/4K3 w - - 0 1", 52, 0, 5},  // e2 level with d2: not backward
        {"4k3/8/8/8/8/4P3/3PP3/4K3 w - - 0 1", 51, 0, 5},  // d2: -20 + 25
        {"4k3/8/8/8/1P1P4/2P5/8/4K3 w - - 0 1", 42, 0, 26}, // c3 backward, passed x16
        {"4k3/8/8/8/1P1P4/2P5/2P5/4K3 w - - 0 1", 42, 0, -34}, // doubled backward: -4 a step
        {"4k3/8/8/8/1P1P4/2P5/2P5/4K3 w - - 0 1", 50, 0, 7},   // c2 backward, passed x16
        {"4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", 40, 0, -32},  // a3 doubled isolated: passed x5
        {"4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", 48, 0, 0},    // a2 isolated passed
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", 36, 0, -13}, // blocked by d5 ahead: not passed
        {"4k3/8/8/8/3pP3/8/8/4K3 w - - 0 1", 36, 0, 62},   // level enemy pawn: still passed
        {"4k3/8/8/8/3pP3/8/8/4K3 w - - 0 1", 35, 0, 83},   // dark d4: 8 - 25 + 25 x 4
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", 27, 0, -13}, // dark d5 facing e4: not passed
    };
    for (const Case& c : cases) {
        for (bool mirrored : {false, true}) {
            setup(mirrored ? mirror_fen(c.fen) : c.fen);
            eval();  // fills pawn_rank
            Stage = c.stage;
            int sq = mirrored ? flip[c.sq] : c.sq;
            int score = color[sq] == LIGHT ? eval_light_pawn(sq) : eval_dark_pawn(sq);
            EXPECT_EQ(score, c.score) << c.fen << " square " << sq << " stage " << c.stage
                                      << (mirrored ? " mirrored" : "");
        }
    }
}

// The kings enter the pawn score in stage 3 only.
TEST_F(EvalTest, KingPlacementOnlyInTheEndgame)
{
    struct Case {
        const char* a;
        const char* b;  // the same with the light king moved
        int stage;
        int difference;
    } cases[] = {
        // Stage 2 (P 8, N 8): kings do not count.
        {"r1b1k3/pppp4/8/8/8/8/PPPP4/R1B1K1NN w - - 0 1", "r1b1k3/pppp4/8/8/4K3/8/PPPP4/R1B3NN w - - 0 1", 2, 0},
        // Stage 0: nor here.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "rnbqkbnr/pppppppp/8/8/8/4K3/PPPPPPPP/RNBQ1BNR w - - 0 1", 0, 0},
        // Stage 3: e1 15 against e4 34.
        {"4k3/pp6/8/8/8/8/PP6/4K3 w - - 0 1", "4k3/pp6/8/8/4K3/8/PP6/8 w - - 0 1", 3, 19},
    };
    for (const Case& c : cases) {
        setup(c.a);
        int a = eval();
        EXPECT_EQ(Stage, c.stage) << c.a;
        setup(c.b);
        EXPECT_EQ(eval() - a, c.difference) << c.a << " -> " << c.b;
    }
}

TEST_F(EvalTest, BitbaseOffNeverAnswers)
{
    setup("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1");
    ply = 7;
    int off = eval();
    egbb = 1;
    egbb_hit = 0;
    EXPECT_EQ(eval(), off);  // no table loaded: the probe has no information
    EXPECT_EQ(egbb_hit, 0);
    egbb = 0;
}

TEST_F(EvalTest, MaxPlyFollowsTheDeepestCall)
{
    setup("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    max_ply = 0;
    for (int p : {3, 9, 5}) {
        ply = p;
        eval();
    }
    EXPECT_EQ(max_ply, 9);
    ply = 0;
}

// Every position of a move tree: the evaluation of the mirrored twin is the same, and the
// pawn hash gives what recomputation gives.
class TreeCheck {
public:
    int positions = 0;
    int failures = 0;

    void walk(int depth)
    {
        check();
        if (depth == 0) return;
        gen();
        for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
            if (!makemove(gen_dat[i].m)) continue;
            walk(depth - 1);
            takeback();
        }
    }

private:
    void check()
    {
        ++positions;
        hashing = 0;
        const int plain = eval();
        const int stage = Stage;
        hashing = 1;
        const int hashed = eval();
        const int again = eval();  // certainly a pawn hash hit now
        const int mirrored = eval_mirrored();
        if (plain != hashed || plain != again || plain != mirrored || Stage != stage) {
            if (++failures <= 5) {
                char fen[256];
                get_current_fen(fen);
                ADD_FAILURE() << fen << ": plain " << plain << " hashed " << hashed << " again "
                              << again << " mirrored " << mirrored;
            }
        }
    }

    // Evaluates the twin by rewriting the board in place, then puts the position back.
    static int eval_mirrored()
    {
        int c[64], p[64];
        memcpy(c, color, sizeof c);
        memcpy(p, piece, sizeof p);
        const int s = side, k0 = king_position[LIGHT], k1 = king_position[DARK];
        for (int sq = 0; sq < 64; ++sq) {
            color[sq ^ 56] = c[sq] == EMPTY ? EMPTY : c[sq] ^ 1;
            piece[sq ^ 56] = p[sq];
        }
        side = s ^ 1;
        xside = s;
        king_position[LIGHT] = k1 ^ 56;
        king_position[DARK] = k0 ^ 56;
        set_square_masks();
        const int v = eval();
        memcpy(color, c, sizeof c);
        memcpy(piece, p, sizeof p);
        set_square_masks();
        side = s;
        xside = s ^ 1;
        king_position[LIGHT] = k0;
        king_position[DARK] = k1;
        return v;
    }
};

TEST(EvalTree, SymmetryAndPawnHashOverPerftTrees)
{
    mb_hash = 1;
    kb_hash_pawn = 64;  // small, so that slots are shared and replaced
    capture_stdout([] {
        HashInit();
        HashPawnInit();
    });

    std::ifstream in(std::string(OVRA_TEST_DATA) + "/perftsuite.epd");
    ASSERT_TRUE(in) << "perftsuite.epd";
    std::vector<std::string> fens;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) fens.push_back(line.substr(0, line.find(';')));
    ASSERT_GT(fens.size(), 100u);
    // Positions rich in pawns, pieces and promotions, to reach every stage and term.
    fens.push_back("r1bq1rk1/pp2nppp/2n1p3/3pP3/1b1P4/2NB1N2/PP3PPP/R1BQK2R w KQ - 0 1");
    fens.push_back("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1");
    fens.push_back("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1");
    fens.push_back("rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8");
    fens.push_back("r3r1k1/pp1n1ppp/2p5/8/8/2P5/PP1N1PPP/R3R1K1 w - - 0 1");  // stage 2 to 3

    TreeCheck t;
    hash_pawn_hit = 0;
    for (const std::string& fen : fens) {
        setup(fen);
        HashPawnClear();  // as a new search does: old entries stay findable, replaceable
        t.walk(3);
    }
    EXPECT_EQ(t.failures, 0) << "of " << t.positions << " positions";
    EXPECT_GT(t.positions, 400000);
    EXPECT_GT(hash_pawn_hit, t.positions) << "pawn hash hits";
    hashing = 1;
    mb_hash = 4;
    kb_hash_pawn = 1024;
}

// One pawn-and-king configuration under two stages: the cached score of the first must
// not answer for the second, whose pawn table and king term differ.
TEST_F(EvalTest, PawnHashKnowsTheStage)
{
    const char* stage2 = "r1b1k3/pppp4/8/8/8/8/PPPP4/R1B1K1NN w - - 0 1";
    const char* stage3 = "4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1";
    setup(stage3);
    const int plain = eval();
    ASSERT_EQ(Stage, 3);

    kb_hash_pawn = 16;
    capture_stdout(HashPawnInit);
    hashing = 1;
    setup(stage2);
    eval();
    ASSERT_EQ(Stage, 2);
    setup(stage3);
    EXPECT_EQ(eval(), plain);
    kb_hash_pawn = 1024;
}

TEST_F(EvalTest, HashingOffLeavesThePawnTableAlone)
{
    mb_hash = 1;
    kb_hash_pawn = 16;
    capture_stdout(HashPawnInit);
    hash_pawn_hit = 0;
    setup("r1bq1rk1/pp2nppp/2n1p3/3pP3/1b1P4/2NB1N2/PP3PPP/R1BQK2R w KQ - 0 1");
    hashing = 0;
    const int v = eval();
    EXPECT_EQ(eval(), v);
    EXPECT_EQ(HashPawnUsed(), 0.0f);
    EXPECT_EQ(hash_pawn_hit, 0);

    hashing = 1;
    EXPECT_EQ(eval(), v);
    EXPECT_EQ(hash_pawn_hit, 0);
    EXPECT_EQ(HashPawnUsed(), 1.0f / NUM_HASH_PAWN_ENTRIES);
    EXPECT_EQ(eval(), v);
    EXPECT_EQ(hash_pawn_hit, 1);
    // Dark to move: another key (one more entry), the negated score.
    side = DARK;
    xside = LIGHT;
    EXPECT_EQ(eval(), -v);
    EXPECT_EQ(HashPawnUsed(), 2.0f / NUM_HASH_PAWN_ENTRIES);
    EXPECT_EQ(eval(), -v);
    EXPECT_EQ(hash_pawn_hit, 2);
    kb_hash_pawn = 1024;
}

}  // namespace

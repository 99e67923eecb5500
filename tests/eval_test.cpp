// The static evaluation: material and stage, the draw score, the pawn and piece terms on
// positions worked out by hand, colour symmetry over whole move trees, and the pawn hash
// giving the same scores as recomputation.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "search/hash.h"

namespace {

// Sets the position of a FEN (board, side, castling, en passant, fifty).
void setup(const std::string& fen)
{
    std::istringstream in(fen);
    std::string f[5];
    for (std::string& w : f) in >> w;
    ASSERT_EQ(fen_board_error(f[0].c_str()), nullptr) << fen;
    init_board();
    set_fen(f[0].c_str(), f[1].c_str(), f[2].c_str());
    set_fen_state(f[3].c_str(), f[4].c_str());
}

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

}  // namespace

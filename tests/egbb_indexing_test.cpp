// Bitbase position indexing: the king tables, the normalisation of the men and the index
// formulas, checked against worked examples and against the board's symmetries.
#include "egbb/indexing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>

namespace {

int sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

class Indexing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { init_indices(); }
};

POSITION_INDEX probe(int side, const char* wk, const char* bk, std::initializer_list<int> codes,
                     std::initializer_list<const char*> squares)
{
    int piece[3] = {0, 0, 0}, square[3] = {0, 0, 0};
    int i = 0;
    for (int c : codes) piece[i++] = c;
    i = 0;
    for (const char* s : squares) square[i++] = sq(s);
    return get_index(side, sq(wk), sq(bk), piece, square);
}

TEST_F(Indexing, KingTableEntries)
{
    EXPECT_EQ(KK_index[sq("a1") * 64 + sq("c1")], 0);
    EXPECT_EQ(KK_index[sq("a1") * 64 + sq("d1")], 1);
    EXPECT_EQ(KK_index[sq("h8") * 64 + sq("f8")], 0);
    EXPECT_EQ(rotation[sq("h8") * 64 + sq("f8")], 3);
    EXPECT_EQ(KK_index[sq("e1") * 64 + sq("e3")], 162);
    EXPECT_EQ(KK_index[sq("d1") * 64 + sq("d3")], 162);
    EXPECT_EQ(rotation[sq("e1") * 64 + sq("e3")], 1);
    EXPECT_EQ(rotation[sq("d1") * 64 + sq("d3")], 0);
    EXPECT_EQ(KK_WP_index[sq("a1") * 64 + sq("c1")], 0);
    EXPECT_EQ(KK_WP_index[sq("h8") * 64 + sq("f8")], 3611);
    EXPECT_EQ(KK_WP_index[sq("d1") * 64 + sq("d8")], 229);
    EXPECT_EQ(KK_index[sq("e4") * 64 + sq("e5")], -2);
    EXPECT_EQ(KK_WP_index[sq("e4") * 64 + sq("e4")], -2);
}

TEST_F(Indexing, KingPairsCountAndFold)
{
    int canonical = 0, max_kn = -1, max_kp = -1;
    for (int w = 0; w < 64; w++) {
        for (int b = 0; b < 64; b++) {
            int kn = KK_index[w * 64 + b];
            max_kn = std::max(max_kn, kn);
            max_kp = std::max(max_kp, KK_WP_index[w * 64 + b]);
            if (kn < 0) continue;
            if (rotation[w * 64 + b] == 0) canonical++;
            // The rotation lands on a canonical pair of the same number.
            int r = rotation[w * 64 + b];
            int tw = transform_square(w, r), tb = transform_square(b, r);
            EXPECT_EQ(rotation[tw * 64 + tb], 0);
            EXPECT_EQ(KK_index[tw * 64 + tb], kn);
            // Every symmetry of the pair keeps its number.
            for (int g = 0; g < 8; g++)
                EXPECT_EQ(KK_index[transform_square(w, g) * 64 + transform_square(b, g)], kn);
        }
    }
    EXPECT_EQ(canonical, 462);
    EXPECT_EQ(max_kn, 461);
    EXPECT_EQ(max_kp, 3611);
}

TEST_F(Indexing, WorkedExamples)
{
    const int WP = 6, BP = 12, BQ = 8;
    POSITION_INDEX a = probe(0, "e1", "e8", {WP}, {"e2"});
    EXPECT_EQ(a.men, 3);
    EXPECT_EQ(a.record, 0 * 14 + WP);
    EXPECT_EQ(a.index, 5499u);

    // The same position seen from the other side: Black to move in the pawn table.
    POSITION_INDEX b = probe(0, "e1", "e8", {BP}, {"e7"});
    EXPECT_EQ(b.record, 1 * 14 + WP);
    EXPECT_EQ(b.index, 5499u);

    POSITION_INDEX c = probe(1, "c6", "a5", {BQ, BQ, WP}, {"d6", "g2", "g4"});
    EXPECT_EQ(c.men, 5);
    EXPECT_EQ(c.record, 0 * 2744 + 2 * 196 + 2 * 14 + 12);
    EXPECT_EQ(c.index, 160620645u);
    POSITION_INDEX d = probe(1, "c6", "a5", {BQ, BQ, WP}, {"g2", "d6", "g4"});
    EXPECT_EQ(d.record, c.record);
    EXPECT_EQ(d.index, 160619024u);

    EXPECT_EQ(probe(0, "e1", "e8", {}, {}).men, 0);
}

TEST_F(Indexing, TableSizes)
{
    struct Row {
        int p1, p2, p3;
        uint32_t bytes;
    } rows[] = {{2, 0, 0, 7161},         {6, 0, 0, 21672},        {3, 9, 0, 436821},
                {3, 6, 0, 1343664},      {6, 12, 0, 1018584},     {2, 3, 9, 26209260},
                {3, 6, 9, 81963504},     {6, 6, 3 + 6, 63152208}, {6, 6, 6, 46854864}};
    for (const Row& r : rows) EXPECT_EQ(table_positions(r.p1, r.p2, r.p3), r.bytes * 4);
}

// Random legal placements: every symmetry of the board (the mirror alone with pawns), every
// order of the men and the colour exchange read the same table and the same position, except
// that the order of identical men and the diagonal of kings on it may give a second number.
TEST_F(Indexing, SymmetriesAndColourExchange)
{
    std::mt19937 rng(12345);
    const int materials[][3] = {{2, 0, 0},  {6, 0, 0},  {3, 9, 0},  {6, 12, 0}, {2, 6, 0},
                                {3, 6, 9},  {2, 3, 11}, {4, 5, 0},  {6, 6, 8},  {3, 4, 5},
                                {6, 6, 12}, {5, 6, 12}, {2, 2, 12}};
    for (const auto& mat : materials) {
        int n = 0, pawns = 0;
        while (n < 3 && mat[n]) pawns += (mat[n] == 6 || mat[n] == 12), n++;
        uint32_t size = table_positions(mat[0], mat[1], mat[2]);
        for (int trial = 0; trial < 3000; trial++) {
            int wk = rng() % 64, bk = rng() % 64;
            if (std::max(std::abs(wk % 8 - bk % 8), std::abs(wk / 8 - bk / 8)) <= 1) continue;
            int piece[3] = {0, 0, 0}, square[3] = {0, 0, 0};
            std::set<int> used{wk, bk};
            bool ok = true;
            for (int i = 0; i < n; i++) {
                piece[i] = mat[i];
                square[i] = rng() % 64;
                bool pawn = mat[i] == 6 || mat[i] == 12;
                if (!used.insert(square[i]).second || (pawn && (square[i] < 8 || square[i] > 55)))
                    ok = false;
            }
            if (!ok) continue;
            int side = rng() % 2;
            POSITION_INDEX base = get_index(side, wk, bk, piece, square);
            ASSERT_EQ(base.men, n + 2);
            ASSERT_LT(base.index, size);

            // The colour exchange: the same position seen from the other side.
            int xpiece[3] = {0, 0, 0}, xsquare[3] = {0, 0, 0};
            for (int i = 0; i < n; i++) {
                xpiece[i] = piece[i] > 6 ? piece[i] - 6 : piece[i] + 6;
                xsquare[i] = square[i] ^ 56;
            }
            // A material equal for both sides (rook against rook) keeps both views.
            POSITION_INDEX x = get_index(side ^ 1, bk ^ 56, wk ^ 56, xpiece, xsquare);
            bool identical = n > 1 && (mat[0] == mat[1] || mat[1] == mat[2]);
            bool balanced = n == 2 && mat[0] + 6 == mat[1];
            if (!balanced) {
                EXPECT_EQ(x.record, base.record);
                if (!identical) {
                    EXPECT_EQ(x.index, base.index);
                }
            }

            // Board symmetries keep the record; with distinct men and kings off the long
            // diagonals they keep the number too.
            int groups = pawns ? 2 : 8;
            for (int g = 1; g < groups; g++) {
                int r = pawns ? MIRROR_FILES : g;
                int gs[3];
                for (int i = 0; i < n; i++) gs[i] = transform_square(square[i], r);
                POSITION_INDEX y = get_index(side, transform_square(wk, r),
                                             transform_square(bk, r), piece, gs);
                EXPECT_EQ(y.record, base.record);
                auto on_diag = [](int k) { return k % 8 == k / 8; };
                auto on_anti = [](int k) { return k % 8 + k / 8 == 7; };
                bool diagonal = (on_diag(wk) && on_diag(bk)) || (on_anti(wk) && on_anti(bk));
                if (!identical && !diagonal) {
                    EXPECT_EQ(y.index, base.index);
                }
            }
        }
    }
}

}  // namespace

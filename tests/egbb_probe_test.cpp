// The bitbase interface: the loader's messages and load states, the score of a won or lost
// position, positions no table answers, and the resolver, which must answer a side whose
// file is missing exactly as a one-ply search over the engine's own legal moves does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "egbb/egbbdll.h"
#include "egbb/indexing.h"
#include "egbb/searcher.h"
#include "egbb/tables.h"
#include "egbb_files.h"
#include "eval/eval.h"
#include "position/position.h"
#include "support.h"

using namespace egbb_files;

namespace {

std::string load(const std::string& folder, int cache = 4194304, int option = 1)
{
    return capture_stdout([&] { load_egbb_5men(folder.c_str(), cache, option); });
}

// Piece codes of the file names, normalised: p1 white, p2 white or black, p3.
uint32_t raw_bytes(int p1, int p2 = 0, int p3 = 0)
{
    return (table_positions(p1, p2, p3) + 3) / 4;
}

void write_table(const std::string& name, const std::vector<uint8_t>& raw)
{
    ASSERT_TRUE(write_file(name, pack_table(raw)));
}

std::vector<uint8_t> filled(uint32_t bytes, uint8_t value)
{
    return std::vector<uint8_t>(bytes, value);
}

class EgbbProbe : public TempFolderTest {
protected:
    std::string folder() const { return dir.string() + "/"; }
};

TEST_F(EgbbProbe, LoaderMessagesAndStates)
{
    write_table("kqk.w.cmp", filled(raw_bytes(2), 0x55));
    write_table("kqk.b.cmp", filled(raw_bytes(2), 0xAA));
    EXPECT_EQ(load(folder()), "ZovuDezod 3.1 by Oren Tallis\n"
                              "Cache Size = 4 Mb (517 entries)\n"
                              "Loading egbbs....\rEgbbs loaded !      \n"
                              "Bitbase tables found in " + folder() + ": 1 three-man, 0 four-man, 0 five-man (2 files)\n");
    EXPECT_TRUE(egbb3piece[2].is_loaded);
    EXPECT_TRUE(egbb3piece[14 + 2].is_loaded);
    EXPECT_STREQ(egbb3piece[2].path, (folder() + "kqk.w.cmp").c_str());
    struct Case {
        int option, state;
    } cases[] = {{0, EGBB_ON_DISK}, {1, EGBB_IN_MEMORY}, {2, EGBB_IN_MEMORY},
                 {3, EGBB_IN_MEMORY}, {4, EGBB_ON_DISK}, {-1, EGBB_ON_DISK}};
    for (const Case& c : cases) {
        load(folder(), 1 << 20, c.option);
        EXPECT_EQ(egbb3piece[2].load_state, c.state) << "option " << c.option;
    }
    // A folder given without its separator gets one.
    EXPECT_EQ(load(dir.string(), 1048576), "ZovuDezod 3.1 by Oren Tallis\n"
                                           "Cache Size = 1 Mb (129 entries)\n"
                                           "Loading egbbs....\rEgbbs loaded !      \n"
                                           "Bitbase tables found in " + folder() +
                                               ": 1 three-man, 0 four-man, 0 five-man (2 files)\n");
    EXPECT_TRUE(egbb3piece[2].is_loaded);
    // Moving a table by its exported name.
    unload_egbb_from_ram(0, 2, 0, 0);
    EXPECT_EQ(egbb3piece[2].load_state, EGBB_ON_DISK);
    load_egbb_into_ram(0, 2, 0, 0);
    EXPECT_EQ(egbb3piece[2].load_state, EGBB_IN_MEMORY);
    load_egbb_into_ram(0, 3, 9, 0);     // never opened
    load_egbb_into_ram(1, 6, 6, 12);    // never opened
    unload_egbb_from_ram(7, 99, -1, 0);  // no such record
    EXPECT_FALSE(egbb4piece[3 * 14 + 9].is_loaded);
}

// The loader's last line counts the tables of each size (a table with the file of one side
// to move counts), or warns that the folder holds none or does not exist.
TEST_F(EgbbProbe, LoaderCountsTheTablesFound)
{
    const std::string loaded = "Loading egbbs....\rEgbbs loaded !      \n";
    auto last_line = [&](const std::string& path) {
        const std::string out = load(path);
        const size_t at = out.find(loaded);
        return at == std::string::npos ? "no loader line: " + out : out.substr(at + loaded.size());
    };
    EXPECT_EQ(last_line(folder()), "Warning: no bitbase table (*.w.cmp, *.b.cmp) in " + folder() + "\n");
    EXPECT_EQ(last_line(folder() + "none/"),
              "Warning: the bitbase folder " + folder() + "none/ does not exist; no table loaded\n");
    write_table("kqk.w.cmp", filled(raw_bytes(2), 0x55));
    EXPECT_EQ(last_line(folder()), "Bitbase tables found in " + folder() + ": 1 three-man, 0 four-man, 0 five-man (1 file)\n");
    write_table("kqk.b.cmp", filled(raw_bytes(2), 0xAA));
    write_table("kpk.b.cmp", filled(raw_bytes(6), 0));
    write_table("kqkr.w.cmp", filled(raw_bytes(2, 9), 0x55));
    write_table("kbnk.b.cmp", filled(raw_bytes(4, 5), 0));
    write_table("krkq.w.cmp", filled(raw_bytes(2, 9), 0x55));  // no table has this name
    write_table("kqk.x.cmp", filled(raw_bytes(2), 0x55));
    EXPECT_EQ(last_line(folder()), "Bitbase tables found in " + folder() + ": 2 three-man, 2 four-man, 0 five-man (5 files)\n");
    // What a program using the module learns is what the engine learns.
    EXPECT_TRUE(egbb_found.folder_exists);
    EXPECT_EQ(egbb_found.tables[3] + egbb_found.tables[4] + egbb_found.tables[5], 4);
}

TEST_F(EgbbProbe, ScoresOfWonAndLostPositions)
{
    write_table("kqk.w.cmp", filled(raw_bytes(2), 0x55));  // every position won
    write_table("kqk.b.cmp", filled(raw_bytes(2), 0xAA));  // every position lost
    write_table("kbnk.w.cmp", filled(raw_bytes(4, 5), 0x55));
    write_table("knk.w.cmp", filled(raw_bytes(5), 0x00));  // drawn
    write_table("knk.b.cmp", filled(raw_bytes(5), 0xFF));  // code 3, read as a draw
    load(folder());
    const int e4 = 28, a8 = 56, d1 = 3;
    // White king e4, black king a8, white queen d1.
    EXPECT_EQ(probe_egbb(0, e4, a8, 2, d1, 0, 0), 5887);
    EXPECT_EQ(probe_egbb(1, e4, a8, 2, d1, 0, 0), -5887);
    EXPECT_EQ(probe_egbb_5men(0, e4, a8, 0, 0, 0, 0, 2, d1), 5887);  // pieces packed first
    // The same with colours exchanged: a black queen against the white king.
    EXPECT_EQ(probe_egbb(1, a8 ^ 56, e4 ^ 56, 8, d1 ^ 56, 0, 0), 5887);
    // Bishop c1 (dark squares: both kings mirrored for the corner term), knight h8,
    // white king c3, black king a1: n 4, M 6, K = king_pcsq[f3] - kbnk_pcsq[h1] = 1 - 0,
    // kd 2: 6000 - 800 + 300 + 5 - 4.
    EXPECT_EQ(probe_egbb(0, 18, 0, 4, 2, 5, 63), 5501);
    EXPECT_EQ(probe_egbb(0, 18, 0, 5, 63, 4, 2), 5501);
    // Light bishop b1: no mirror; K = king_pcsq[c3] - kbnk_pcsq[a1] = 1 - 7.
    EXPECT_EQ(probe_egbb(0, 18, 0, 4, 1, 5, 63), 6000 - 800 + 300 - 30 - 4);
    EXPECT_EQ(probe_egbb(0, e4, a8, 5, d1, 0, 0), 0);
    EXPECT_EQ(probe_egbb(1, e4, a8, 5, d1, 0, 0), 0);
    EXPECT_EQ(probe_egbb(0, e4, a8, 0, 0, 0, 0), 0);  // bare kings, no table
    EXPECT_EQ(probe_egbb(0, e4, a8, 3, d1, 0, 0), 99999);  // no rook tables at all
    // kbnk.b is absent: the resolver finds every Black move lost, and the loss scores
    // -6000 + 800 - 300 + 5 * (kbnk_pcsq[h1] - king_pcsq[f3]) + 4.
    EXPECT_EQ(probe_egbb(1, 18, 0, 4, 2, 5, 63), -5501);
}

TEST_F(EgbbProbe, PositionsNoTableAnswers)
{
    write_table("kqk.w.cmp", filled(raw_bytes(2), 0x55));
    write_table("kqk.b.cmp", filled(raw_bytes(2), 0xAA));
    load(folder());
    const int e4 = 28, a8 = 56, d1 = 3;
    ASSERT_EQ(probe_egbb(0, e4, a8, 2, d1, 0, 0), 5887);
    struct Case {
        const char* what;
        int args[7];
    } cases[] = {
        {"side 2", {2, e4, a8, 2, d1, 0, 0}},
        {"king off the board", {0, 64, a8, 2, d1, 0, 0}},
        {"negative king square", {0, e4, -1, 2, d1, 0, 0}},
        {"kings adjacent", {0, e4, e4 + 9, 2, d1, 0, 0}},
        {"kings on one square", {0, e4, e4, 2, d1, 0, 0}},
        {"queen on the king", {0, e4, a8, 2, e4, 0, 0}},
        {"two men on one square", {0, e4, a8, 2, d1, 3, d1}},
        {"piece code of a king", {0, e4, a8, 1, d1, 0, 0}},
        {"piece code 13", {0, e4, a8, 13, d1, 0, 0}},
        {"piece square 64", {0, e4, a8, 2, 64, 0, 0}},
        {"pawn on the first rank", {0, e4, a8, 6, 3, 0, 0}},
        {"pawn on the last rank", {0, e4, a8, 12, 60, 0, 0}},
        {"black in check, white to move", {0, e4, a8, 2, 48, 0, 0}},
    };
    for (const Case& c : cases) {
        const int* a = c.args;
        EXPECT_EQ(probe_egbb(a[0], a[1], a[2], a[3], a[4], a[5], a[6]), 99999) << c.what;
    }
    // Five men with the five-man tables absent.
    EXPECT_EQ(probe_egbb_5men(0, e4, a8, 2, d1, 2, 10, 8, 40), 99999);
}

// The FEN of a probe's position (squares a1 = 0).
std::string fen_of(int side, int wk, int bk, const int piece[3], const int square[3])
{
    char board[64];
    std::fill(board, board + 64, '.');
    board[wk] = 'K';
    board[bk] = 'k';
    for (int i = 0; i < 3; ++i)
        if (piece[i]) board[square[i]] = piece[i] < 7 ? "?KQRBNP"[piece[i]] : "?kqrbnp"[piece[i] - 6];
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = board[rank * 8 + file];
            if (c == '.') { ++empty; continue; }
            if (empty) fen += char('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty) fen += char('0' + empty);
        if (rank) fen += '/';
    }
    return fen + (side ? " b - - 0 1" : " w - - 0 1");
}

int sign(int score)
{
    return score == 99999 ? EGBB_NO_INFO : score > 0 ? 1 : score < 0 ? -1 : 0;
}

// The value of the position on the engine's board from one ply of its own legal moves,
// each answered by the bitbases through the evaluation's translation of the board.
int one_ply(bool& any_legal)
{
    gen();
    int best = -2;
    bool unknown = false;
    any_legal = false;
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        if (!makemove(gen_dat[i].m)) continue;
        any_legal = true;
        const int child = sign(eval_egbb());
        takeback();
        if (child == EGBB_NO_INFO) unknown = true;
        else best = std::max(best, -child);
    }
    if (best == 1) return 1;
    if (unknown) return EGBB_NO_INFO;
    if (any_legal) return best;
    return in_check(side) ? -1 : 0;
}

struct Material {
    int piece[3];
};

// Random tables for every material the resolver can reach from the ones tested, then for
// each tested material and side: that side's file removed, and every sampled position of
// that side answered by the resolver as by the one-ply search over the engine's moves.
TEST_F(EgbbProbe, ResolverAgreesWithOnePlyOverTheEnginesMoves)
{
    // Materials as in the file names (pieces besides the kings).
    const std::map<std::string, Material> tables = {
        {"kqk", {{2, 0, 0}}},  {"krk", {{3, 0, 0}}},  {"kbk", {{4, 0, 0}}},
        {"knk", {{5, 0, 0}}},  {"kpk", {{6, 0, 0}}},  {"krkp", {{3, 12, 0}}},
        {"kqkr", {{2, 9, 0}}}, {"krkr", {{3, 9, 0}}}, {"krkb", {{3, 10, 0}}},
        {"krkn", {{3, 11, 0}}}, {"kpkp", {{6, 12, 0}}}, {"kqkp", {{2, 12, 0}}},
        {"kqkq", {{2, 8, 0}}}, {"kqkb", {{2, 10, 0}}}, {"kqkn", {{2, 11, 0}}},
    };
    uint32_t seed = 7;
    for (const auto& [name, m] : tables)
        for (const char* side : {".w.cmp", ".b.cmp"})
            write_table(name + side, random_raw(table_positions(m.piece[0], m.piece[1], m.piece[2]), seed++));

    struct Case {
        const char* name;
        int side;  // whose file is removed
    } cases[] = {{"kqk", 1}, {"krk", 0}, {"kbk", 1}, {"knk", 0}, {"kpk", 0},
                 {"kpk", 1}, {"krkp", 0}, {"krkp", 1}, {"kpkp", 0}, {"kpkp", 1}};
    for (const Case& c : cases) {
        const std::string removed = std::string(c.name) + (c.side ? ".b.cmp" : ".w.cmp");
        const std::string kept = dir.string() + "/" + removed + ".kept";
        ASSERT_EQ(rename(removed.c_str(), kept.c_str()), 0);
        load(folder(), 1 << 20, c.side ? 0 : 1);

        const Material& m = tables.at(c.name);
        uint32_t rng = 12345 + c.side;
        auto next = [&rng] { return (rng = rng * 1103515245u + 12345u) >> 16; };
        int tested = 0, decided = 0, attempts = 0;
        while (tested < 600 && ++attempts < 100000) {
            const int wk = next() % 64, bk = next() % 64;
            int square[3] = {0, 0, 0};
            uint64_t used = (1ull << wk) | (1ull << bk);
            bool apart = wk != bk;
            for (int i = 0; i < 3 && m.piece[i]; ++i) {
                square[i] = int(next() % 64);
                apart = apart && !(used >> square[i] & 1);
                used |= 1ull << square[i];
            }
            if (!apart) continue;
            const std::string fen = fen_of(c.side, wk, bk, m.piece, square);
            if (setup_position(fen.c_str())) {
                // No legal position (the side not to move in check, a pawn on an edge rank):
                // the probe refuses it as well.
                ASSERT_EQ(probe_egbb(c.side, wk, bk, m.piece[0], square[0], m.piece[1], square[1]), 99999)
                    << fen;
                continue;
            }
            ply = 0;
            bool any_legal;
            const int expect = one_ply(any_legal);
            const int got = sign(probe_egbb(c.side, wk, bk, m.piece[0], square[0], m.piece[1], square[1]));
            ASSERT_EQ(got, expect) << removed << " " << fen;
            ++tested;
            decided += expect != EGBB_NO_INFO;
        }
        EXPECT_EQ(tested, 600) << removed;
        EXPECT_GT(decided, 500) << removed;
        ASSERT_EQ(rename(kept.c_str(), removed.c_str()), 0);
    }
}

}  // namespace

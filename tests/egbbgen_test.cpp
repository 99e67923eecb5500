// The bitbase generator: the tables written by the build into egbb/ agree with published
// endgame statistics, with their own successors one ply deep, and with a fresh solution in
// memory; the table file writer round-trips awkward data.
#include "board.h"
#include "check.h"
#include "material.h"
#include "solver.h"
#include "table_file.h"

#include "egbb/egbbdll.h"
#include "egbb/huffman.h"
#include "egbb/indexing.h"
#include "stored_form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

using namespace egbbgen;

namespace {

const std::string TABLES = std::string(OVRA_BUILD_DIR) + "/egbb";

// Every 3- and 4-man table of the build, loaded once for the whole suite.
class Tables : public ::testing::Test {
protected:
    static TableSet* set;

    static void SetUpTestSuite()
    {
        init_generator();
        set = new TableSet;
        for (int men = 3; men <= 4; men++) {
            for (const Material& m : materials_of(men)) {
                RawTable raw[2];
                for (int side = 0; side < 2; side++) {
                    std::string path = TABLES + "/" + m.name() + (side ? ".b.cmp" : ".w.cmp");
                    ASSERT_TRUE(read_table(path, m.positions() / 4, raw[side])) << path;
                }
                for (int side = 0; side < 2; side++) set->add(m, side, std::move(raw[side]));
            }
        }
    }
    static void TearDownTestSuite()
    {
        delete set;
        set = nullptr;
    }
};
TableSet* Tables::set = nullptr;

Material material(const char* name)
{
    Material m;
    EXPECT_TRUE(parse_material(name, m)) << name;
    return m;
}

struct Counts {
    uint64_t legal = 0, win = 0, draw = 0, loss = 0;
};

// Every placement on the full board (identical men as ordered placements), counted by the
// result for White: a win of White whichever side is to move.
void count_placements(const TableSet& set, const Material& m, int side, Counts& c)
{
    Pos p{side, {0, 0}, m.n, {m.code[0], m.code[1], m.code[2]}, {0, 0, 0}};
    auto legal_square = [&](int slot, int sq) {
        if (type_of(p.code[slot]) == PAWN && (sq < 8 || sq > 55)) return false;
        if (sq == p.king[0] || sq == p.king[1]) return false;
        for (int k = 0; k < slot; k++)
            if (p.sq[k] == sq) return false;
        return true;
    };
    auto visit = [&] {
        if (opponent_in_check(p)) return;
        int code = probe(set, p.side, p.king[0], p.king[1], p.code, p.sq);
        ASSERT_GE(code, 0);
        c.legal++;
        bool white_wins = (code == CODE_WIN && side == 0) || (code == CODE_LOSS && side == 1);
        bool white_loses = (code == CODE_LOSS && side == 0) || (code == CODE_WIN && side == 1);
        (white_wins ? c.win : white_loses ? c.loss : c.draw)++;
    };
    for (int wk = 0; wk < 64; wk++) {
        for (int bk = 0; bk < 64; bk++) {
            if (std::abs(wk % 8 - bk % 8) <= 1 && std::abs(wk / 8 - bk / 8) <= 1) continue;
            p.king[0] = wk, p.king[1] = bk;
            for (int a = 0; a < 64; a++) {
                if (!legal_square(0, a)) continue;
                p.sq[0] = a;
                if (m.n == 1) {
                    visit();
                    continue;
                }
                for (int b = 0; b < 64; b++) {
                    if (!legal_square(1, b)) continue;
                    p.sq[1] = b;
                    visit();
                }
            }
        }
    }
}

// Published statistics of these endgames (full board, identical men ordered).
TEST_F(Tables, CountsOfLegalPositionsByResult)
{
    struct Row {
        const char* name;
        Counts white, black;
    } rows[] = {
        {"kqk", {144508, 144508, 0, 0}, {223944, 200896, 23048, 0}},
        {"krk", {175168, 175168, 0, 0}, {223944, 201700, 22244, 0}},
        {"kbk", {193284, 0, 193284, 0}, {223944, 0, 223944, 0}},
        {"knk", {205496, 0, 205496, 0}, {223944, 0, 223944, 0}},
        {"kpk", {163328, 124960, 38368, 0}, {168024, 97604, 70420, 0}},
        {"kbnk", {10875504, 10822184, 53320, 0}, {13660584, 11188168, 2472416, 0}},
        {"kqkr", {8952608, 8863768, 71704, 17136}, {10780728, 7062680, 627960, 3090088}},
    };
    for (const Row& r : rows) {
        Material m = material(r.name);
        for (int side = 0; side < 2; side++) {
            Counts c;
            count_placements(*set, m, side, c);
            const Counts& want = side ? r.black : r.white;
            EXPECT_EQ(c.legal, want.legal) << r.name << " side " << side;
            EXPECT_EQ(c.win, want.win) << r.name << " side " << side;
            EXPECT_EQ(c.draw, want.draw) << r.name << " side " << side;
            EXPECT_EQ(c.loss, want.loss) << r.name << " side " << side;
        }
    }
}

uint32_t check_stride()
{
    const char* env = std::getenv("OVRA_EGBB_CHECK_STRIDE");
    return env ? uint32_t(std::max(1, std::atoi(env))) : 1;
}

// Every legal position of every table (every OVRA_EGBB_CHECK_STRIDE-th one when set, for
// slow builds) has the result its moves give.
TEST_F(Tables, EveryResultFollowsFromItsMoves)
{
    const uint32_t stride = check_stride();
    for (int men = 3; men <= 4; men++) {
        for (const Material& m : materials_of(men)) {
            CheckReport r = check_one_ply(m, *set, stride);
            EXPECT_GT(r.positions, 0u) << m.name();
            EXPECT_EQ(r.faults, 0u) << r.first_fault;
        }
    }
}

// The engine's own probe, through the functions it exports, reading the files with its
// block decoder and cache, answers every legal position of every table as the generator
// solved it (every OVRA_EGBB_CHECK_STRIDE-th one when set).
TEST_F(Tables, EngineProbesAgreeWithTheSolution)
{
    load_egbb_5men((TABLES + "/").c_str(), 16 << 20, 1);
    const uint32_t stride = check_stride();
    for (int men = 3; men <= 4; men++) {
        for (const Material& m : materials_of(men)) {
            uint64_t differ = 0;
            for (int side = 0; side < 2; side++) {
                const uint8_t* raw = set->find(m.men(), m.record(side))->data();
                for (uint32_t i = 0; i < m.positions(); i += stride) {
                    Pos p;
                    if (!decode_index(m, i, side, p)) continue;
                    int score = probe_egbb_5men(side, p.king[0], p.king[1], p.code[0], p.sq[0], p.code[1],
                                                p.n > 1 ? p.sq[1] : 0, 0, 0);
                    int code = score == 0 ? CODE_DRAW : score == 99999 ? -1 : score > 0 ? CODE_WIN : CODE_LOSS;
                    if (code != raw_code(raw, i) && differ++ < 3)
                        ADD_FAILURE() << m.name() << " side " << side << " index " << i << ": probe " << score
                                      << ", solution " << raw_code(raw, i);
                }
            }
            EXPECT_EQ(differ, 0u) << m.name();
        }
    }
}

// The one-ply check values a double step with the en-passant capture it allows: kpkp with
// the position 8/8/8/8/p7/8/1P6/K1k5 w marked won (by 1.b4, were there no 1...axb3 e.p.,
// which is stalemate) fails it. The check visits every stride-th index from 0, the
// position's index its stride.
TEST_F(Tables, CheckSeesADoubleStepThatEnPassantAnswers)
{
    Material m = material("kpkp");
    const int piece[3] = {6, 12, 0}, square[3] = {9, 24, 0};
    const POSITION_INDEX at = get_index(0, 0, 2, piece, square);
    ASSERT_EQ(at.record, m.record(0));
    TableSet wrong;
    for (const Material& s : successors(m))
        for (int side = 0; side < 2; side++) wrong.add(s, side, *set->find(s.men(), s.record(side)));
    for (int side = 0; side < 2; side++) {
        RawTable raw = *set->find(m.men(), m.record(side));
        if (side == 0) {
            ASSERT_EQ(raw_code(raw.data(), at.index), CODE_DRAW);
            raw[at.index >> 2] = uint8_t((raw[at.index >> 2] & ~(3 << 2 * (at.index & 3))) | CODE_WIN << 2 * (at.index & 3));
        }
        wrong.add(m, side, std::move(raw));
    }
    EXPECT_EQ(check_one_ply(m, *set, at.index).faults, 0u);
    CheckReport r = check_one_ply(m, wrong, at.index);
    EXPECT_EQ(r.faults, 1u) << r.first_fault;
}

// The files hold exactly what the solver computes now, unused indexes included (the 3-man
// tables alone in slow builds, those that check by stride).
TEST_F(Tables, FilesHoldTheSolution)
{
    const bool slow = check_stride() > 1;
    for (const char* name : {"kqk", "krk", "kbk", "knk", "kpk", "kqkp", "kbnk", "kpkp"}) {
        if (slow && std::string(name).size() > 3) continue;
        Material m = material(name);
        RawTable raw[2];
        solve(m, *set, raw);
        for (int side = 0; side < 2; side++) {
            const RawTable* file = set->find(m.men(), m.record(side));
            ASSERT_NE(file, nullptr);
            EXPECT_TRUE(*file == raw[side]) << name << " side " << side;
        }
    }
}

// Just after a double step, the en-passant captures the other side has: legal unless they
// leave its king attacked (a check they do not answer, or a rook along the rank that both
// pawns leave). Squares a1 = 0; codes 6 white pawn, 12 black pawn, 3 and 9 rooks.
TEST(Board, EnPassantCapturesAndTheirLegality)
{
    init_generator();
    struct Case {
        const char* what;
        Pos q;
        int slot;  // the pawn that has just stepped twice
        int captures;
    } cases[] = {
        {"b2-b4 beside a4", {BLACK, {0, 2}, 2, {6, 12, 0}, {25, 24, 0}}, 0, 1},
        {"d7-d5 between c5 and e5", {WHITE, {0, 63}, 3, {6, 6, 12}, {34, 36, 35}}, 2, 2},
        {"rook on h5 behind both pawns", {WHITE, {32, 63}, 3, {6, 12, 9}, {36, 35, 39}}, 1, 0},
        {"rook on h6, off the rank", {WHITE, {32, 63}, 3, {6, 12, 9}, {36, 35, 47}}, 1, 1},
        {"rook on a4, black king on h4", {BLACK, {0, 31}, 3, {6, 3, 12}, {28, 24, 27}}, 0, 0},
        {"the pawn's check is taken away", {WHITE, {28, 63}, 2, {6, 12, 0}, {34, 35, 0}}, 1, 1},
        {"a discovered check stays", {WHITE, {55, 0}, 3, {6, 12, 9}, {36, 35, 48}}, 1, 0},
    };
    for (const Case& c : cases) {
        Pos after[2];
        int count = en_passant_captures(c.q, c.slot, after);
        EXPECT_EQ(count, c.captures) << c.what;
        for (int k = 0; k < count; k++) {
            EXPECT_EQ(after[k].n, c.q.n - 1) << c.what;
            EXPECT_EQ(after[k].side, c.q.side ^ 1) << c.what;
        }
    }
}

// The plan of a set: a Makefile whose targets make each table once its successors are
// made; the tables it makes are those of the build, and a second make has nothing to do.
TEST(Plan, MakeBuildsTheTablesInOrder)
{
    namespace fs = std::filesystem;
    const std::string dir = ::testing::TempDir() + "egbbgen_plan_test";
    fs::remove_all(dir);
    const std::string program = std::string(OVRA_BUILD_DIR) + "/egbbgen";
    ASSERT_EQ(std::system((program + " --plan " + dir + " kpk > /dev/null").c_str()), 0);
    ASSERT_EQ(std::system(("make -s -C " + dir + " -j 2 > " + dir + "/log 2>&1").c_str()), 0);
    for (const char* name : {"kqk", "krk", "kbk", "knk", "kpk"}) {
        for (const char* ext : {".w.cmp", ".b.cmp"}) {
            RawTable made, built;
            Material m = material(name);
            ASSERT_TRUE(read_table(dir + "/" + name + ext, m.positions() / 4, made)) << name << ext;
            ASSERT_TRUE(read_table(TABLES + "/" + name + ext, m.positions() / 4, built)) << name << ext;
            EXPECT_TRUE(made == built) << name << ext;
        }
        EXPECT_TRUE(fs::exists(dir + "/" + name + ".done")) << name;
    }
    // Made: the second run starts nothing.
    ASSERT_EQ(std::system(("make -C " + dir + " -j 2 > " + dir + "/log 2>&1").c_str()), 0);
    std::ifstream log(dir + "/log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("egbbgen plan:"), std::string::npos) << text;
    fs::remove_all(dir);
}

TEST(TableFile, WriterRoundTripsAwkwardData)
{
    const std::string dir = ::testing::TempDir() + "egbbgen_file_test";
    std::filesystem::create_directories(dir);
    std::mt19937 rng(7);
    struct Case {
        const char* name;
        size_t size;
        int kind;  // 0 zeros, 1 random bytes, 2 a short period, 3 long runs
    } cases[] = {{"zeros", 7161, 0},      {"random", 3 * 8092 + 5, 1}, {"period", 8092, 2},
                 {"runs", 2 * 8092, 3},   {"one", 1, 1},               {"random-blocks", 40000, 1}};
    for (const Case& c : cases) {
        RawTable raw(c.size);
        for (size_t i = 0; i < c.size; i++) {
            switch (c.kind) {
            case 0: raw[i] = 0; break;
            case 1: raw[i] = uint8_t(rng()); break;
            case 2: raw[i] = uint8_t(i % 3 * 85); break;
            default: raw[i] = uint8_t((i / 1000) % 2 ? 0x55 : 0xAA); break;
            }
        }
        std::string path = dir + "/" + c.name + ".cmp";
        uint64_t size = 0;
        ASSERT_TRUE(write_table(path, raw, &size)) << c.name;
        EXPECT_EQ(std::filesystem::file_size(path), size);
        RawTable back;
        ASSERT_TRUE(read_table(path, uint32_t(c.size), back)) << c.name;
        EXPECT_TRUE(back == raw) << c.name;
        EXPECT_FALSE(read_table(path, uint32_t(c.size + 8092), back)) << c.name;
    }
    std::filesystem::remove_all(dir);
}

TEST(Materials, NamesAndSuccessors)
{
    init_generator();
    EXPECT_EQ(materials_of(3).size(), 5u);
    EXPECT_EQ(materials_of(4).size(), 30u);
    EXPECT_EQ(materials_of(5).size(), 110u);
    Material m;
    ASSERT_TRUE(parse_material("kpkq", m));  // Black the stronger: the table is kqkp
    EXPECT_EQ(m.name(), "kqkp");
    ASSERT_TRUE(parse_material("krpkr", m));
    EXPECT_EQ(m.name(), "krpkr");
    EXPECT_EQ(m.positions(), 81963504u * 4);
    EXPECT_FALSE(parse_material("kqk q", m));
    EXPECT_FALSE(parse_material("kk", m));
    EXPECT_FALSE(parse_material("kqkqkq", m));
    EXPECT_FALSE(parse_material("kqrbnk", m));
    for (int men = 3; men <= 5; men++)
        for (const Material& x : materials_of(men)) {
            Material back;
            ASSERT_TRUE(parse_material(x.name(), back)) << x.name();
            EXPECT_TRUE(back == x) << x.name();
        }
    // A pawn that captures the rook and promotes lands in King and Queen against King.
    ASSERT_TRUE(parse_material("kpkr", m));
    std::vector<std::string> names;
    for (const Material& s : successors(m)) names.push_back(s.name());
    for (const char* want : {"kpk", "krk", "kqkr", "krkr", "krkb", "krkn", "kqk", "kbk", "knk"})
        EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
}

}  // namespace

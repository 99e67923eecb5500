// The probe module as another program uses it: opened with dlopen, loaded with the tables
// the build writes (egbb/), and probed at every legal position of every 3- and 4-man table,
// both sides to move, against the generator's solution; in memory and on disk; and with one
// side's file of a table removed, that side answered by the resolver exactly as the file
// would answer it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "capture.h"
#include "material.h"
#include "solver.h"
#include "stored_form.h"
#include "table_file.h"

using namespace egbbgen;

namespace {

namespace fs = std::filesystem;
const std::string TABLES = std::string(OVRA_BUILD_DIR) + "/egbb/";

// Sanitizer builds look at every n-th index; the release build at all of them.
#ifdef OVRA_VALIDATE
constexpr uint32_t FULL_STRIDE = 61;
#else
constexpr uint32_t FULL_STRIDE = 1;
#endif

struct Module {
    void* handle = nullptr;
    void (*load_5men)(const char*, int, int) = nullptr;
    int (*probe_5men)(int, int, int, int, int, int, int, int, int) = nullptr;
};

Module open_module()
{
    Module m;
    m.handle = dlopen((std::string(OVRA_BUILD_DIR) + "/ovra39-x64.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m.handle) return m;
    m.load_5men = reinterpret_cast<decltype(m.load_5men)>(dlsym(m.handle, "load_egbb_5men"));
    m.probe_5men = reinterpret_cast<decltype(m.probe_5men)>(dlsym(m.handle, "probe_egbb_5men"));
    return m;
}

// (The generator's headers and the engine's position header share names: this suite keeps
// to the former and makes its own folder.)
class EgbbModule : public testing::Test {
protected:
    fs::path dir;
    void SetUp() override
    {
        char name[] = "/tmp/ovra-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { fs::remove_all(dir); }

    static Module module;
    static TableSet* solution;

    // The generator's own solution of every 3- and 4-man table, solved here in the order
    // captures and promotions need (sanitizer builds read the build's files instead).
    static void SetUpTestSuite()
    {
        module = open_module();
        init_generator();
        solution = new TableSet;
        for (int men = 3; men <= 4; ++men)
            for (const Material& m : materials_of(men)) add(m);
    }
    static void add(const Material& m)
    {
        if (solution->has(m)) return;
        for (const Material& s : successors(m)) add(s);
        RawTable raw[2];
#ifdef OVRA_VALIDATE
        for (int side = 0; side < 2; ++side)
            ASSERT_TRUE(read_table(TABLES + m.name() + (side ? ".b.cmp" : ".w.cmp"), m.positions() / 4, raw[side]));
#else
        solve(m, *solution, raw);
#endif
        for (int side = 0; side < 2; ++side) solution->add(m, side, std::move(raw[side]));
    }
    static void TearDownTestSuite()
    {
        delete solution;
        solution = nullptr;
    }

    // The loader's output.
    std::string load(const std::string& folder, int option)
    {
        return capture_stdout([&] { module.load_5men(folder.c_str(), 64 << 20, option); });
    }

    // Probes every stride-th index of one side of m; returns the legal positions probed.
    uint64_t compare(const Material& m, int side, uint32_t stride)
    {
        static const int value[4] = {0, 1, -1, 0};
        const RawTable& raw = *solution->find(m.men(), m.record(side));
        uint64_t legal = 0;
        for (uint32_t i = 0; i < m.positions(); i += stride) {
            Pos p;
            if (!decode_index(m, i, side, p)) continue;
            ++legal;
            const int r = module.probe_5men(p.side, p.king[0], p.king[1], p.code[0], p.sq[0], p.code[1],
                                            p.sq[1], p.code[2], p.sq[2]);
            const int got = r == 99999 ? 99 : r > 0 ? 1 : r < 0 ? -1 : 0;
            const int want = value[raw_code(raw.data(), i)];
            if (got != want) {
                ADD_FAILURE() << m.name() << (side ? " black" : " white") << " to move, index " << i
                              << ": probe " << r << ", solution " << want;
                return legal;
            }
        }
        return legal;
    }
};
Module EgbbModule::module;
TableSet* EgbbModule::solution = nullptr;

TEST_F(EgbbModule, EveryPositionInMemoryAndOnDisk)
{
    ASSERT_NE(module.handle, nullptr) << dlerror();
    ASSERT_NE(module.probe_5men, nullptr);
    struct Run {
        int option;        // 1: tables in memory, 0: on disk
        uint32_t stride;
    } runs[] = {{1, FULL_STRIDE}, {0, FULL_STRIDE * 7}};
    for (const Run& run : runs) {
        load(TABLES, run.option);
        uint64_t legal = 0;
        for (int men = 3; men <= 4; ++men)
            for (const Material& m : materials_of(men))
                for (int side = 0; side < 2; ++side) legal += compare(m, side, run.stride);
        EXPECT_GT(legal, 1000000u / run.stride) << "option " << run.option;
        printf("option %d: %llu legal positions probed\n", run.option, (unsigned long long)legal);
    }
}

// A program using the module learns from the loader's last line what it found.
TEST_F(EgbbModule, LoaderSaysWhatItFound)
{
    ASSERT_NE(module.handle, nullptr) << dlerror();
    const std::string empty = dir.string() + "/";
    struct Case {
        std::string folder, last_line;
    } cases[] = {
        {TABLES, "Bitbase tables found in " + TABLES + ": 5 three-man, 30 four-man, 0 five-man (70 files)\n"},
        {empty, "Warning: no bitbase table (*.w.cmp, *.b.cmp) in " + empty + "\n"},
        {empty + "none/", "Warning: the bitbase folder " + empty + "none/ does not exist; no table loaded\n"},
    };
    for (const Case& c : cases) {
        const std::string out = load(c.folder, 0);
        const std::string loaded = "\rEgbbs loaded !      \n";
        ASSERT_NE(out.find(loaded), std::string::npos) << out;
        EXPECT_EQ(out.substr(out.find(loaded) + loaded.size()), c.last_line);
    }
}

TEST_F(EgbbModule, ResolverAnswersAMissingSideAsItsFile)
{
    ASSERT_NE(module.handle, nullptr) << dlerror();
    struct Case {
        const char* name;
        int side;          // whose file is removed
        uint32_t stride;
    } cases[] = {
        {"kqk", 0, 1},  {"kqk", 1, 1},  {"krk", 0, 1},  {"krk", 1, 1},  {"kbk", 0, 1},
        {"kbk", 1, 1},  {"knk", 0, 1},  {"knk", 1, 1},  {"kpk", 0, 1},  {"kpk", 1, 1},
        {"kppk", 0, 29}, {"krpk", 0, 31}, {"kpkp", 0, 37}, {"kpkp", 1, 37}, {"krkp", 1, 31},
        {"kqkr", 0, 29}, {"kbnk", 1, 29}, {"knpk", 1, 31},
    };
    for (const Case& c : cases) {
        Material m;
        ASSERT_TRUE(parse_material(c.name, m)) << c.name;
        const std::string removed = m.name() + (c.side ? ".b.cmp" : ".w.cmp");
        for (const auto& e : fs::directory_iterator(TABLES))
            if (e.path().filename() != removed) fs::create_symlink(e.path(), dir / e.path().filename());
        load(dir.string() + "/", c.side ? 1 : 0);
        const uint64_t legal = compare(m, c.side, c.stride * (FULL_STRIDE > 1 ? 7 : 1));
        EXPECT_GT(legal, 100u) << removed;
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    }
}

}  // namespace

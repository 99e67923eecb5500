// Table files: reading results in both load states, and files that are refused at open
// or answer "no information" instead of crashing when they are short or damaged.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "egbb/searcher.h"
#include "egbb/table.h"
#include "egbb_files.h"
#include "support.h"

using namespace egbb_files;

namespace {

constexpr uint32_t RAW = 3 * EGBB_BLOCK_SIZE + 100;  // four blocks, the last short

// Raw content whose every result is known: byte j holds (j * 7) & 0xFF.
std::vector<uint8_t> pattern()
{
    std::vector<uint8_t> raw(RAW);
    for (uint32_t j = 0; j < RAW; ++j) raw[j] = uint8_t(j * 7);
    return raw;
}

int expected(uint32_t index)
{
    static const int value[4] = {0, 1, -1, 0};
    return value[(uint8_t(index / 4 * 7) >> (2 * (index & 3))) & 3];
}

class EgbbTable : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        capture_stdout([] { LRU_CACHE::alloc(1 << 20); });
    }
    std::vector<uint8_t> image = pack_table(pattern());
    SEARCHER* searcher = &searchers[0];
};

TEST_F(EgbbTable, ResultsInBothLoadStates)
{
    ASSERT_TRUE(write_file("t.cmp", image));
    for (int state : {EGBB_IN_MEMORY, EGBB_ON_DISK}) {
        EGBB t;
        ASSERT_TRUE(t.open("t.cmp", state, RAW));
        EXPECT_EQ(t.load_state, state);
        EXPECT_STREQ(t.path, "t.cmp");
        EXPECT_EQ(t.block_count, 4u);
        // The edges of the first blocks, then every position twice (the second time from
        // the cache).
        for (uint32_t i : {0u, 1u, 2u, 3u, 32367u, 32368u, 32369u, 4 * RAW - 1})
            EXPECT_EQ(t.get_score(i, searcher), expected(i)) << i;
        for (int pass = 0; pass < 2; ++pass)
            for (uint32_t i = 0; i < 4 * RAW; i += 13)
                ASSERT_EQ(t.get_score(i, searcher), expected(i)) << i;
        EXPECT_EQ(t.get_score(4 * RAW, searcher), EGBB_NO_INFO);  // past the table
        EXPECT_EQ(t.cache.count(), 4);
    }
}

TEST_F(EgbbTable, MovingBetweenMemoryAndDisk)
{
    ASSERT_TRUE(write_file("t.cmp", image));
    EGBB t;
    ASSERT_TRUE(t.open("t.cmp", EGBB_ON_DISK, RAW));
    t.unload_from_ram();  // on disk already: nothing happens
    EXPECT_EQ(t.load_state, EGBB_ON_DISK);
    EXPECT_EQ(t.data, nullptr);
    t.load_into_ram();
    ASSERT_EQ(t.load_state, EGBB_IN_MEMORY);
    const uint8_t* area = t.data;
    t.load_into_ram();  // a second time: the same area
    EXPECT_EQ(t.data, area);
    EXPECT_EQ(0, memcmp(t.data, &image[image.size() - t.compressed_size], t.compressed_size));
    EXPECT_EQ(t.get_score(40000, searcher), expected(40000));
    t.unload_from_ram();
    EXPECT_EQ(t.load_state, EGBB_ON_DISK);
    EXPECT_EQ(t.get_score(90000, searcher), expected(90000));

    // A record never opened ignores both, and answers nothing.
    EGBB never;
    never.load_into_ram();
    never.unload_from_ram();
    EXPECT_FALSE(never.is_loaded);
    EXPECT_EQ(never.data, nullptr);
    EXPECT_EQ(never.get_score(0, searcher), EGBB_NO_INFO);
}

// Offsets of the parts of the file image (four blocks).
constexpr size_t LENGTHS = 56, DIST_LENGTHS = 569, INDEX = 593, DATA = 593 + 4 * 5;

void set_le32(std::vector<uint8_t>& f, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) f.at(at + i) = uint8_t(v >> (8 * i));
}

TEST_F(EgbbTable, FilesRefusedAtOpen)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    std::vector<Case> cases;
    for (size_t cut : {size_t(0), size_t(10), LENGTHS, DIST_LENGTHS, INDEX, INDEX + 7, DATA, image.size() - 1})
        cases.push_back({"cut short", std::vector<uint8_t>(image.begin(), image.begin() + cut)});
    auto with = [&](const char* what, auto change) {
        std::vector<uint8_t> f = image;
        change(f);
        cases.push_back({what, f});
    };
    with("block count of another material", [](auto& f) { set_le32(f, 8, 5); });
    with("no blocks", [](auto& f) { set_le32(f, 8, 0); });
    with("huge block count", [](auto& f) { set_le32(f, 8, 0xFFFFFFFF); });
    with("data area larger than the file", [](auto& f) { set_le32(f, 4, 1u << 30); });
    with("offsets falling", [](auto& f) { set_le32(f, INDEX + 8, 5); });
    with("equal offsets", [](auto& f) { set_le32(f, INDEX + 8, f[INDEX + 4] | f[INDEX + 5] << 8); });
    with("offset past the data area", [](auto& f) { set_le32(f, INDEX + 16, 0x7FFFFFFF); });
    with("code length over 31", [](auto& f) { f[LENGTHS + 3] = 32; });
    with("lengths that are no prefix code", [](auto& f) { f[LENGTHS + 300] = 1; });
    with("distance lengths that are no prefix code", [](auto& f) {
        f[DIST_LENGTHS] = f[DIST_LENGTHS + 1] = f[DIST_LENGTHS + 2] = 1;
    });
    cases.push_back({"block longer than 16184 bytes", pack_table(pattern(), 17)});

    for (const Case& c : cases) {
        ASSERT_TRUE(write_file("bad.cmp", c.file));
        for (int state : {EGBB_IN_MEMORY, EGBB_ON_DISK}) {
            EGBB t;
            EXPECT_FALSE(t.open("bad.cmp", state, RAW)) << c.what << " (" << c.file.size() << " bytes)";
            EXPECT_FALSE(t.is_loaded) << c.what;
            EXPECT_EQ(t.file, nullptr) << c.what;
            EXPECT_EQ(t.get_score(0, searcher), EGBB_NO_INFO) << c.what;
        }
    }
    EGBB missing;
    EXPECT_FALSE(missing.open("absent.cmp", EGBB_ON_DISK, RAW));
    // 15 bits a literal keeps every block within 16184 bytes.
    ASSERT_TRUE(write_file("good.cmp", pack_table(pattern(), 15)));
    EGBB good;
    EXPECT_TRUE(good.open("good.cmp", EGBB_ON_DISK, RAW));
}

TEST_F(EgbbTable, DamagedDataAnswersNoInformationOrAResult)
{
    // Flipped bytes in the data area: each probe answers a result or no information, and a
    // block that no longer decodes to its full size is never taken for a result.
    uint32_t seed = 99;
    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t> f = image;
        for (int k = 0; k < 1 + round % 4; ++k) {
            seed = seed * 1103515245 + 12345;
            f[DATA + (seed >> 8) % (f.size() - DATA)] ^= uint8_t(1 + (seed >> 3) % 255);
        }
        ASSERT_TRUE(write_file("bad.cmp", f));
        EGBB t;
        ASSERT_TRUE(t.open("bad.cmp", round & 1 ? EGBB_ON_DISK : EGBB_IN_MEMORY, RAW));
        for (uint32_t i = 0; i < 4 * RAW; i += 997) {
            const int r = t.get_score(i, searcher);
            EXPECT_TRUE(r == EGBB_NO_INFO || (r >= -1 && r <= 1));
        }
    }
    // A block cut before its end mark: the end-of-block symbol replaced by a literal.
    std::vector<uint8_t> cut = pack_table(std::vector<uint8_t>(100, 0x55));
    ASSERT_TRUE(write_file("cut.cmp", cut));
    EGBB whole;
    ASSERT_TRUE(whole.open("cut.cmp", EGBB_ON_DISK, 100));
    EXPECT_EQ(whole.get_score(0, searcher), 1);
    EGBB longer;  // the same file read as a table of 101 bytes: one byte missing
    ASSERT_TRUE(longer.open("cut.cmp", EGBB_ON_DISK, 101));
    EXPECT_EQ(longer.get_score(0, searcher), EGBB_NO_INFO);
}

TEST_F(EgbbTable, FileShrunkAfterOpen)
{
    // The data area read on demand: a file cut after the open answers no information.
    ASSERT_TRUE(write_file("t.cmp", image));
    EGBB t;
    ASSERT_TRUE(t.open("t.cmp", EGBB_ON_DISK, RAW));
    ASSERT_TRUE(write_file("t.cmp", std::vector<uint8_t>(image.begin(), image.begin() + DATA + 10)));
    EXPECT_EQ(t.get_score(3 * 32368, searcher), EGBB_NO_INFO);
}

}  // namespace

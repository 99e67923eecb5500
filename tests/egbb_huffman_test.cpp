// The canonical codes of the bitbase files and the block decoder: codes worked out by hand,
// blocks written bit by bit, and damaged blocks that must be refused without reading or
// writing out of bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "egbb/huffman.h"

namespace {

// Builds a code from {symbol: length}; every other symbol is absent.
void make_code(HUFFMAN& h, const std::map<int, int>& lengths)
{
    h.clear_lengths();
    for (int s = 0; s < h.size; ++s) {
        auto it = lengths.find(s);
        h.set_length(s, it == lengths.end() ? 0 : it->second);
    }
    h.build_cann_from_length();
}

// Writes codes most significant bit first, padding the last byte with zeros.
struct BitWriter {
    std::vector<uint8_t> bytes;
    int used = 0;  // bits used in the last byte
    void put(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            if (used == 0) bytes.push_back(0);
            bytes.back() |= uint8_t(((value >> i) & 1) << (7 - used));
            used = (used + 1) & 7;
        }
    }
    void symbol(const HUFFMAN& h, int s)
    {
        uint32_t code[EGBB_LITERAL_SYMBOLS];
        uint8_t length[EGBB_LITERAL_SYMBOLS];
        h.codes_by_symbol(code, length);
        ASSERT_GT(length[s], 0) << "symbol " << s << " has no code";
        put(code[s], length[s]);
    }
    // The end of a block and four bytes of padding: the decoder stops as soon as its
    // input is used up, so every symbol must be read before the last bytes.
    void finish(const HUFFMAN& literal_code)
    {
        symbol(literal_code, EGBB_END_OF_BLOCK);
        put(0, 32);
    }
};

// Literal x (120), y, z, end of block, a match of length 10 (263); distances 1 and 3072+.
const std::map<int, int> small_literals = {{120, 2}, {256, 2}, {263, 2}, {121, 3}, {122, 3}};
const std::map<int, int> small_distances = {{1, 1}, {23, 1}};

TEST(EgbbHuffman, CanonicalCodesWorkedOutByHand)
{
    HUFFMAN h(EGBB_LITERAL_SYMBOLS);
    make_code(h, small_literals);
    uint32_t code[EGBB_LITERAL_SYMBOLS];
    uint8_t length[EGBB_LITERAL_SYMBOLS];
    h.codes_by_symbol(code, length);
    // Longest and smallest symbol first from 0; one bit dropped per length step.
    EXPECT_EQ(code[121], 0b000u);
    EXPECT_EQ(code[122], 0b001u);
    EXPECT_EQ(code[120], 0b01u);
    EXPECT_EQ(code[256], 0b10u);
    EXPECT_EQ(code[263], 0b11u);
    EXPECT_EQ(h.min_length, 2);
    EXPECT_EQ(h.max_length, 3);
    EXPECT_EQ(h.cann[1], nullptr);  // no code of length 1
    EXPECT_EQ(h.cann[2]->symbol, 120);
    EXPECT_EQ(h.cann[3]->symbol, 121);
    EXPECT_TRUE(h.lengths_valid());
}

TEST(EgbbHuffman, TwoHundredFiftySixEightBitCodesAreTheirOwnValues)
{
    HUFFMAN h(EGBB_LITERAL_SYMBOLS);
    std::map<int, int> lengths;
    for (int s = 0; s < 256; ++s) lengths[s] = 8;
    make_code(h, lengths);
    uint32_t code[EGBB_LITERAL_SYMBOLS];
    uint8_t length[EGBB_LITERAL_SYMBOLS] = {};
    h.codes_by_symbol(code, length);
    for (int s = 0; s < 256; ++s) EXPECT_EQ(code[s], uint32_t(s));
    EXPECT_EQ(length[256], 0);
    EXPECT_EQ(h.min_length, 8);
    EXPECT_EQ(h.max_length, 8);
}

// The construction as plainly stated: sort by length ascending and symbol descending, count
// codes up from the end, sort by length and symbol ascending.
std::vector<HUFFMAN_NODE> reference_codes(const std::vector<int>& lengths)
{
    std::vector<HUFFMAN_NODE> t;
    for (int s = 0; s < int(lengths.size()); ++s)
        t.push_back({s, 0, uint32_t((uint64_t(1) << lengths[s]) - 1), uint8_t(lengths[s])});
    std::sort(t.begin(), t.end(), [](auto& a, auto& b) {
        return a.length != b.length ? a.length < b.length : a.symbol > b.symbol;
    });
    uint32_t code = 0;
    int current = t.back().length;
    for (int i = int(t.size()) - 2; i >= 0 && t[i].length; --i) {
        if (t[i].length < current) {
            code >>= current - t[i].length;
            current = t[i].length;
        }
        t[i].code = ++code;
    }
    std::sort(t.begin(), t.end(), [](auto& a, auto& b) {
        return a.length != b.length ? a.length < b.length : a.symbol < b.symbol;
    });
    return t;
}

TEST(EgbbHuffman, ConstructionAgreesWithTheStatedSteps)
{
    uint32_t seed = 5;
    for (int round = 0; round < 300; ++round) {
        HUFFMAN h(round & 1 ? EGBB_LITERAL_SYMBOLS : EGBB_DISTANCE_SYMBOLS);
        std::vector<int> lengths(h.size);
        const int top = 1 + round % 31;
        for (int& L : lengths) L = int((seed = seed * 1103515245 + 12345) >> 16) % (top + 1);
        h.clear_lengths();
        for (int s = 0; s < h.size; ++s) h.set_length(s, lengths[s]);
        h.build_cann_from_length();
        const std::vector<HUFFMAN_NODE> want = reference_codes(lengths);
        for (int i = 0; i < h.size; ++i) {
            ASSERT_EQ(h.table[i].symbol, want[i].symbol) << "round " << round << " node " << i;
            ASSERT_EQ(h.table[i].code, want[i].code) << "round " << round << " node " << i;
            ASSERT_EQ(h.table[i].length, want[i].length);
        }
    }
}

TEST(EgbbHuffman, LengthSetsThatAreNoPrefixCode)
{
    HUFFMAN h(EGBB_DISTANCE_SYMBOLS);
    struct Case {
        std::map<int, int> lengths;
        bool valid;
    } cases[] = {
        {{{0, 1}, {1, 1}}, true},
        {{{0, 1}, {1, 1}, {2, 1}}, false},  // three one-bit codes
        {{{0, 1}, {1, 2}}, true},           // incomplete, still a prefix code
        {{{0, 31}}, true},
        {{{0, 32}}, false},
        {{}, true},                          // empty: a block without matches
    };
    for (const Case& c : cases) {
        h.clear_lengths();
        for (int s = 0; s < h.size; ++s) {
            auto it = c.lengths.find(s);
            h.set_length(s, it == c.lengths.end() ? 0 : it->second);
        }
        EXPECT_EQ(h.lengths_valid(), c.valid) << c.lengths.size() << " codes";
    }
}

class EgbbDecode : public testing::Test {
protected:
    HUFFMAN lit{EGBB_LITERAL_SYMBOLS}, dist{EGBB_DISTANCE_SYMBOLS};
    std::vector<uint8_t> out = std::vector<uint8_t>(EGBB_BLOCK_SIZE + 16, 0xEE);
    void SetUp() override
    {
        make_code(lit, small_literals);
        make_code(dist, small_distances);
    }
    int decode(const std::vector<uint8_t>& in, int capacity = EGBB_BLOCK_SIZE)
    {
        // A copy of exactly the block's bytes, so that a read past them is caught.
        std::vector<uint8_t> exact(in);
        return decode_block(lit, dist, exact.data(), int(exact.size()), out.data(), capacity);
    }
};

TEST_F(EgbbDecode, MatchOfDistanceOneRepeatsTheLastByte)
{
    BitWriter w;
    w.symbol(lit, 120);
    w.symbol(lit, 263);  // length 10
    w.symbol(dist, 1);   // distance 1
    w.symbol(lit, 121);
    w.symbol(lit, EGBB_END_OF_BLOCK);
    ASSERT_EQ(decode(w.bytes), 12);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 12), std::string(11, 'x') + "y");
    EXPECT_EQ(out[12], 0xEE);
}

TEST_F(EgbbDecode, EndOfBlockStopsWithInputLeft)
{
    BitWriter w;
    w.symbol(lit, 122);
    w.symbol(lit, EGBB_END_OF_BLOCK);
    for (int i = 0; i < 5; ++i) w.symbol(lit, 120);  // never decoded
    w.put(0xABCD, 16);
    ASSERT_EQ(decode(w.bytes), 1);
    EXPECT_EQ(out[0], 'z');
}

TEST_F(EgbbDecode, LongDistanceWithExtraBits)
{
    // 4000 literal bytes, then a match of 10 from distance 3072 + 928 = 4000.
    BitWriter w;
    std::string expect;
    for (int i = 0; i < 4000; ++i) {
        const int s = 120 + (i % 7 == 0) + (i % 11 == 0);
        w.symbol(lit, s);
        expect += char(s);
    }
    w.symbol(lit, 263);
    w.symbol(dist, 23);
    w.put(928, 10);
    w.symbol(lit, EGBB_END_OF_BLOCK);
    expect += expect.substr(0, 10);
    ASSERT_EQ(decode(w.bytes), 4010);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4010), expect);
}

TEST_F(EgbbDecode, DamagedBlocksAreRefused)
{
    // A match reaching before the start of the block.
    BitWriter before;
    before.symbol(lit, 263);
    before.symbol(dist, 1);
    before.finish(lit);
    EXPECT_EQ(decode(before.bytes), -1);

    // Distance class 0 means distance 0.
    HUFFMAN dist0(EGBB_DISTANCE_SYMBOLS);
    make_code(dist0, {{0, 1}, {1, 1}});
    BitWriter zero;
    zero.symbol(lit, 120);
    zero.symbol(lit, 263);
    zero.symbol(dist0, 0);
    zero.finish(lit);
    EXPECT_EQ(decode_block(lit, dist0, zero.bytes.data(), int(zero.bytes.size()), out.data(),
                           EGBB_BLOCK_SIZE),
              -1);

    // More output than a block holds: 9 literals into a capacity of 8, a match past it.
    BitWriter many;
    for (int i = 0; i < 9; ++i) many.symbol(lit, 120);
    many.finish(lit);
    EXPECT_EQ(decode(many.bytes, 8), -1);
    BitWriter long_match;
    long_match.symbol(lit, 120);
    long_match.symbol(lit, 263);
    long_match.symbol(dist, 1);
    long_match.finish(lit);
    EXPECT_EQ(decode(long_match.bytes, 10), -1);
    EXPECT_EQ(decode(long_match.bytes, 11), 11);

    // A match when the distance code is empty.
    HUFFMAN none(EGBB_DISTANCE_SYMBOLS);
    make_code(none, {});
    EXPECT_EQ(decode_block(lit, none, long_match.bytes.data(), int(long_match.bytes.size()),
                           out.data(), EGBB_BLOCK_SIZE),
              -1);
}

TEST_F(EgbbDecode, BitsThatAreNoCodeAreRefused)
{
    // Literal code {a: 1 bit, b: 2 bits} leaves the pattern 01 unused.
    HUFFMAN incomplete(EGBB_LITERAL_SYMBOLS);
    make_code(incomplete, {{97, 1}, {98, 2}});
    const uint8_t bits[] = {0b01000000};
    EXPECT_EQ(decode_block(incomplete, dist, bits, 1, out.data(), EGBB_BLOCK_SIZE), -1);
    // An empty literal code decodes nothing.
    HUFFMAN empty(EGBB_LITERAL_SYMBOLS);
    make_code(empty, {});
    EXPECT_EQ(decode_block(empty, dist, bits, 1, out.data(), EGBB_BLOCK_SIZE), -1);
}

TEST_F(EgbbDecode, EveryByteStringEndsWithoutStrayAccess)
{
    // Arbitrary input of every short length: the decoder answers and stays in bounds.
    uint32_t seed = 12345;
    for (int n = 0; n < 2000; ++n) {
        std::vector<uint8_t> in(1 + n % 40);
        for (uint8_t& b : in) b = uint8_t((seed = seed * 1103515245 + 12345) >> 24);
        const int r = decode(in, 64);
        EXPECT_GE(r, -1);
        EXPECT_LE(r, 64);
    }
}

}  // namespace

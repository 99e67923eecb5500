// Canonical code construction and block decompression of the bitbase files.
#include "egbb/huffman.h"

#include <algorithm>

const int base_dist[EGBB_DISTANCE_SYMBOLS] = {0,   1,   2,   3,   4,   6,    8,    12,
                                              16,  24,  32,  48,  64,  96,   128,  192,
                                              256, 384, 512, 768, 1024, 1536, 2048, 3072};
const int extra_bits[EGBB_DISTANCE_SYMBOLS] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4,  4,
                                               5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10};

void HUFFMAN::clear_lengths()
{
    table.assign(size, HUFFMAN_NODE{-1, 0, 0, 0});
    std::fill(std::begin(cann), std::end(cann), nullptr);
    min_length = 32;
    max_length = 0;
}

void HUFFMAN::set_length(int symbol, int length)
{
    HUFFMAN_NODE& n = table[symbol];
    n.symbol = symbol;
    n.code = 0;
    n.length = uint8_t(length);
    n.mask = uint32_t((uint64_t(1) << (length & 63)) - 1);
}

bool HUFFMAN::lengths_valid() const
{
    uint64_t kraft = 0;  // in units of 2^-31
    for (const HUFFMAN_NODE& n : table) {
        if (n.length > EGBB_MAX_CODE_LENGTH) return false;
        if (n.length) kraft += uint64_t(1) << (EGBB_MAX_CODE_LENGTH - n.length);
    }
    return kraft <= (uint64_t(1) << EGBB_MAX_CODE_LENGTH);
}

namespace {

// Orders the nodes by length ascending and, within one length, by symbol ascending or
// descending: a counting sort over the 32 lengths (symbols are distinct, so the order is
// the one any sort gives), with no allocation.
void sort_by_length(std::vector<HUFFMAN_NODE>& table, bool symbols_descending)
{
    HUFFMAN_NODE by_symbol[EGBB_LITERAL_SYMBOLS + 1];
    const int n = int(table.size());
    // Symbols are -1 (never set) or 0 .. n - 1: their rank is symbol + 1, at most n.
    bool taken[EGBB_LITERAL_SYMBOLS + 1] = {};
    for (const HUFFMAN_NODE& node : table) {
        by_symbol[node.symbol + 1] = node;
        taken[node.symbol + 1] = true;
    }
    int start[257] = {};  // first slot of each length (any byte, even past 31)
    for (const HUFFMAN_NODE& node : table) ++start[node.length + 1];
    for (int L = 1; L < 257; ++L) start[L] += start[L - 1];
    for (int k = 0; k <= n; ++k) {
        const int r = symbols_descending ? n - k : k;
        if (taken[r]) table[start[by_symbol[r].length]++] = by_symbol[r];
    }
}

}  // namespace

void HUFFMAN::build_cann_from_length()
{
    // Longest codes first get the smallest values: walk from the end of the order
    // (length ascending, symbol descending), counting up and dropping a bit per length step.
    sort_by_length(table, true);
    if (!table.empty() && table.back().length) {
        uint32_t code = 0;
        int current = table.back().length;
        table.back().code = 0;
        for (int i = int(table.size()) - 2; i >= 0 && table[i].length; --i) {
            if (table[i].length < current) {
                code >>= current - table[i].length;
                current = table[i].length;
            }
            table[i].code = ++code;
        }
    }
    sort_by_length(table, false);
    std::fill(std::begin(cann), std::end(cann), nullptr);
    min_length = 32;
    max_length = 0;
    int last = 0;
    for (const HUFFMAN_NODE& n : table) {
        if (n.length <= last) continue;
        last = n.length;
        cann[last] = &n;
        min_length = std::min<uint8_t>(min_length, n.length);
        max_length = std::max<uint8_t>(max_length, n.length);
    }
}

void HUFFMAN::codes_by_symbol(uint32_t* code, uint8_t* length) const
{
    for (const HUFFMAN_NODE& n : table) {
        if (n.symbol < 0) continue;
        code[n.symbol] = n.code;
        length[n.symbol] = n.length;
    }
}

namespace {

// The bit reader of one block. Past the end of the input it shifts in zero bits without
// reading, and keeps counting bytes so that the caller's end test behaves as on real input.
struct BitReader {
    const uint8_t* in;
    int size;
    int pos = 0;
    uint64_t buf = 0;
    int left = 0;

    void need(int bits)
    {
        while (left < bits) {
            buf = (buf << 8) | (pos < size ? in[pos] : 0);
            ++pos;
            left += 8;
        }
    }
    uint32_t take(int bits)
    {
        left -= bits;
        return uint32_t(buf >> left) & uint32_t((uint64_t(1) << bits) - 1);
    }
};

// The next symbol of `h`, or -1 when the bits are no code of it.
int decode_symbol(const HUFFMAN& h, BitReader& r)
{
    r.need(h.max_length);
    const HUFFMAN_NODE* end = h.table.data() + h.table.size();
    for (int L = h.min_length; L <= h.max_length; ++L) {
        const HUFFMAN_NODE* first = h.cann[L];
        if (!first) continue;
        const uint32_t bits = uint32_t(r.buf >> (r.left - L)) & first->mask;
        if (bits < first->code) continue;
        const HUFFMAN_NODE* n = first + (bits - first->code);
        if (n >= end || n->length != L) return -1;  // unused pattern of an incomplete code
        r.left -= L;
        return n->symbol;
    }
    return -1;
}

}  // namespace

int decode_block(const HUFFMAN& literal_code, const HUFFMAN& distance_code, const uint8_t* in,
                 int size, uint8_t* out, int capacity)
{
    BitReader r{in, size};
    int written = 0;
    while (r.pos < size) {
        const int s = decode_symbol(literal_code, r);
        if (s < 0) return -1;
        if (s == EGBB_END_OF_BLOCK) break;
        if (s < EGBB_END_OF_BLOCK) {
            if (written >= capacity) return -1;
            out[written++] = uint8_t(s);
            continue;
        }
        const int length = s - 253;
        const int c = decode_symbol(distance_code, r);
        if (c < 0) return -1;
        int distance = base_dist[c];
        if (extra_bits[c]) {
            r.need(extra_bits[c]);
            distance += int(r.take(extra_bits[c]));
        }
        if (distance == 0 || distance > written || length > capacity - written) return -1;
        for (int i = 0; i < length; ++i, ++written) out[written] = out[written - distance];
    }
    return written;
}

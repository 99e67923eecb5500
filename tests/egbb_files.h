// Bitbase table files made by the tests themselves: raw results packed into the compressed
// layout with a plain code (every literal byte and the end of block `bits` bits long, no
// matches), so that the reader can be tried on any content and any damage.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "egbb/huffman.h"

namespace egbb_files {

inline void put_le32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The file image of a table whose raw bytes are `raw`.
inline std::vector<uint8_t> pack_table(const std::vector<uint8_t>& raw, int bits = 9)
{
    HUFFMAN lit(EGBB_LITERAL_SYMBOLS);
    lit.clear_lengths();
    for (int s = 0; s < EGBB_LITERAL_SYMBOLS; ++s) lit.set_length(s, s <= EGBB_END_OF_BLOCK ? bits : 0);
    lit.build_cann_from_length();
    uint32_t code[EGBB_LITERAL_SYMBOLS];
    uint8_t length[EGBB_LITERAL_SYMBOLS];
    lit.codes_by_symbol(code, length);

    std::vector<uint8_t> area;
    std::vector<uint32_t> offsets{0};
    for (size_t start = 0; start < raw.size(); start += EGBB_BLOCK_SIZE) {
        uint64_t acc = 0;
        int n = 0;
        auto put = [&](uint32_t v, int len) {
            acc = (acc << len) | v;
            for (n += len; n >= 8; n -= 8) area.push_back(uint8_t(acc >> (n - 8)));
        };
        const size_t end = std::min(raw.size(), start + EGBB_BLOCK_SIZE);
        for (size_t i = start; i < end; ++i) put(code[raw[i]], length[raw[i]]);
        put(code[EGBB_END_OF_BLOCK], length[EGBB_END_OF_BLOCK]);
        put(0, 32);  // the decoder stops when its input is used up: pad past the end mark
        if (n) put(0, 8 - n);
        offsets.push_back(uint32_t(area.size()));
    }
    std::vector<uint8_t> file;
    put_le32(file, 0x42424745);  // ignored by the reader
    put_le32(file, uint32_t(area.size()));
    put_le32(file, uint32_t(offsets.size() - 1));
    put_le32(file, uint32_t(raw.size()));
    file.resize(56, 0);
    for (int s = 0; s < EGBB_LITERAL_SYMBOLS; ++s) file.push_back(s <= EGBB_END_OF_BLOCK ? uint8_t(bits) : 0);
    file.resize(file.size() + EGBB_DISTANCE_SYMBOLS, 0);
    for (uint32_t o : offsets) put_le32(file, o);
    file.insert(file.end(), area.begin(), area.end());
    return file;
}

inline bool write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

// Raw bytes of `positions` results drawn from a seed (codes 0 to 3).
inline std::vector<uint8_t> random_raw(uint32_t positions, uint32_t seed)
{
    std::vector<uint8_t> raw((positions + 3) / 4);
    for (uint8_t& b : raw) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    return raw;
}

}  // namespace egbb_files

// One bitbase table: the file of one material with one side to move.
//
// The file (all integers 32-bit little-endian):
//   0    four header words: a word the reader ignores, the size of the compressed data
//        area, the number of blocks N, another ignored word; then 40 reserved bytes
//   56   513 code lengths of the literal code, one byte per symbol
//   569  24 code lengths of the distance code
//   593  N + 1 block offsets, relative to the data area
//   597 + 4N  the data area; block b is bytes o[b] .. o[b+1] - 1 of it
// Block b decodes to raw bytes b * 8092 onwards; position i's result is the two bits
// 2 * (i & 3) of raw byte i >> 2 (0 draw, 1 win, 2 loss, 3 draw for the side to move).
//
// A table is held in one of two ways: its data area read into memory (state 2) or left on
// disk and read block by block under the file lock (state 3). Decoded blocks go to the
// shared block cache. A file that is shorter than what its header promises, whose block
// count does not fit its material, whose offsets do not rise within the data area, whose
// code lengths are no prefix code or whose blocks are too long is refused at open.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "egbb/huffman.h"
#include "egbb/lru_cache.h"

class SEARCHER;

constexpr int EGBB_IN_MEMORY = 2;
constexpr int EGBB_ON_DISK = 3;
constexpr int EGBB_NO_INFO = -3;  // result of a probe that cannot be answered

extern const int VALUE[4];

class EGBB {
public:
    FILE* file = nullptr;
    std::vector<uint32_t> block_index;  // block_count + 1 offsets into the data area
    uint8_t* data = nullptr;            // the data area, in memory only in state 2
    uint32_t header_word_0 = 0, compressed_size = 0, block_count = 0, header_word_3 = 0;
    long data_start = 0;
    HUFFMAN literal_code{EGBB_LITERAL_SYMBOLS};
    HUFFMAN distance_code{EGBB_DISTANCE_SYMBOLS};
    int load_state = 0;
    bool is_loaded = false;
    bool use_search = false;  // missing, but the other side's file of the material exists
    char path[256] = {};
    std::atomic<int> file_lock{0};
    LRU_CACHE cache;
    uint32_t raw_size = 0;  // decoded bytes of the whole table, from its material

    EGBB() = default;
    EGBB(const EGBB&) = delete;
    EGBB& operator=(const EGBB&) = delete;
    ~EGBB() { close(); }

    // Opens the table file `name`, whose material has `raw_bytes` raw bytes, in state 2 or
    // 3. Returns false, leaving the record not loaded, when the file is missing or refused.
    bool open(const char* name, int state, uint32_t raw_bytes);
    // Decodes one block of `size` bytes; the number of bytes written or -1 when damaged.
    int decode(const uint8_t* in, uint8_t* out, int size) const;
    // The result (-1, 0, 1) of position `index` for the side to move, or EGBB_NO_INFO when
    // the index is outside the table or its block cannot be read or decoded.
    int get_score(uint32_t index, SEARCHER* searcher);
    // Moves the data area into memory (state 2) or back to disk (state 3); a record that
    // is not loaded, or already in that state, is left alone.
    void load_into_ram();
    void unload_from_ram();
    // Closes the file and frees everything but the cache: the record is not loaded.
    void close();
};

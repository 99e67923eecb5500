// Canonical prefix codes of the bitbase files and the decoder of one compressed block.
//
// A table file stores only the code length of every symbol (0 = symbol absent); the codes
// themselves follow from the lengths by one fixed rule, `build_cann_from_length`, which the
// writer of the files uses as well. A compressed block is an LZ77 stream over two such
// codes, bits taken most significant first:
//   - literal code, 513 symbols: 0..255 a literal byte, 256 end of block, 257..512 a match
//     of length symbol - 253 (4..259);
//   - distance code, 24 symbols: a distance class c, the distance being base_dist[c] plus
//     extra_bits[c] further bits (1..4095).
// A match copies byte by byte from `distance` bytes back, so a distance shorter than the
// length repeats the last `distance` bytes.
#pragma once

#include <cstdint>
#include <vector>

constexpr int EGBB_BLOCK_SIZE = 8092;             // raw bytes per block (32368 positions)
constexpr int EGBB_MAX_PACKED = 2 * EGBB_BLOCK_SIZE;  // longest compressed block accepted
constexpr int EGBB_LITERAL_SYMBOLS = 513;
constexpr int EGBB_DISTANCE_SYMBOLS = 24;
constexpr int EGBB_END_OF_BLOCK = 256;
constexpr int EGBB_MAX_CODE_LENGTH = 31;

extern const int base_dist[EGBB_DISTANCE_SYMBOLS];
extern const int extra_bits[EGBB_DISTANCE_SYMBOLS];

struct HUFFMAN_NODE {
    int32_t symbol;   // -1 before the lengths are read
    uint32_t code;    // canonical code, the low `length` bits
    uint32_t mask;    // (1 << length) - 1
    uint8_t length;   // code length in bits, 0 = symbol absent
};

class HUFFMAN {
public:
    std::vector<HUFFMAN_NODE> table;       // `size` nodes once lengths are set
    const HUFFMAN_NODE* cann[32] = {};     // first node of each length, null when unused
    uint8_t min_length = 32, max_length = 0;
    int size;
    int max_nodes;

    // At most 513 symbols (the literal code).
    explicit HUFFMAN(int symbols) : size(symbols), max_nodes(2 * symbols - 1) {}
    HUFFMAN(const HUFFMAN&) = delete;  // `cann` points into `table`
    HUFFMAN& operator=(const HUFFMAN&) = delete;

    // Every node becomes symbol -1, code 0, length 0 (allocating the nodes on first use).
    void clear_lengths();
    // Node i gets symbol i and the given length; call for every symbol in order.
    void set_length(int symbol, int length);
    // True when every length is at most 31 and the lengths leave room for a prefix code
    // (their Kraft sum is at most 1). Any other set of lengths is not a usable code.
    bool lengths_valid() const;
    // Canonical codes from the lengths; fills `cann`, `min_length`, `max_length`.
    void build_cann_from_length();
    // The code and length of each symbol after `build_cann_from_length` (for writers).
    void codes_by_symbol(uint32_t* code, uint8_t* length) const;
};

// Decompresses one block of `size` bytes at `in` into `out`, writing at most `capacity`
// bytes. Returns the number of bytes written, or -1 when the block is damaged: a bit
// pattern that is no code, a match before the start of the block or past `capacity`, or a
// match while the distance code is empty. Never reads outside in[0 .. size).
int decode_block(const HUFFMAN& literal_code, const HUFFMAN& distance_code, const uint8_t* in,
                 int size, uint8_t* out, int capacity = EGBB_BLOCK_SIZE);

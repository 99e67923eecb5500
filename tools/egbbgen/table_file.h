// Compressed table files (.cmp): the writer of the generator and a reader that decodes a
// whole file back to its raw table.
//
// Layout (32-bit little-endian words):
//   0   format mark 0x31424745 ("EGB1"), ignored by the engine's reader
//   4   compressed size: bytes of the data area
//   8   block count N (raw table in blocks of 8092 bytes)
//   12  raw size in bytes, ignored by the engine's reader
//   16  40 reserved bytes, zero
//   56  513 code lengths of the literal/length code, then 24 of the distance code
//   593 N + 1 block offsets into the data area, then the data area
// Each block is an LZ77 stream (matches of 4..259 bytes, distances 1..4095, never reaching
// before the block) coded with the file's two canonical Huffman codes, codes no longer
// than 15 bits, ended by the end-of-block symbol and zero padding long enough that the
// decoder, which stops when its input pointer reaches the block's end, reads every symbol.
#pragma once

#include "solver.h"

#include <cstdint>
#include <string>

namespace egbbgen {

constexpr uint32_t TABLE_FILE_MARK = 0x31424745;

// Compresses `raw` into the file `path` (through a temporary file renamed at the end).
// Returns false, with a message on standard error, when it cannot be written.
bool write_table(const std::string& path, const RawTable& raw, uint64_t* file_size = nullptr);

// Reads and decodes a whole table file of `raw_size` bytes. False when the file is absent,
// short, damaged or of another size.
bool read_table(const std::string& path, uint32_t raw_size, RawTable& raw);

}  // namespace egbbgen

// Opening a table file with its checks, and reading one position's result through the
// block cache.
#include "egbb/table.h"

#include <cstring>
#include <new>

#include "egbb/searcher.h"
#include "egbb/spinlock.h"

// Indexed by a position's two result bits; code 3 reads as a draw, like code 0.
const int VALUE[4] = {0, 1, -1, 0};

namespace {

// The four header words (16 bytes) and the 40 reserved bytes after them.
constexpr long HEADER_BYTES = 56;
// One length byte per symbol of each code, so the block offsets follow directly after these bytes.
constexpr long LENGTHS_BYTES = EGBB_LITERAL_SYMBOLS + EGBB_DISTANCE_SYMBOLS;

uint32_t read_le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool read_exact(FILE* f, void* buf, size_t n)
{
    return fread(buf, 1, n, f) == n;
}

long file_length(FILE* f)
{
    if (fseek(f, 0, SEEK_END)) return -1;
    const long n = ftell(f);
    // Rewinds so that the header read starts at byte 0; a failed seek gives -1, which open treats
    // as a refusal.
    return fseek(f, 0, SEEK_SET) ? -1 : n;
}

// Code lengths of one code from the bytes of the file; false when they are no prefix code.
bool read_lengths(HUFFMAN& h, const uint8_t* bytes)
{
    h.clear_lengths();
    for (int i = 0; i < h.size; ++i) h.set_length(i, bytes[i]);
    if (!h.lengths_valid()) return false;
    h.build_cann_from_length();
    return true;
}

}  // namespace

bool EGBB::open(const char* name, int state, uint32_t raw_bytes)
{
    close();
    FILE* f = fopen(name, "rb");
    if (!f) return false;
    // Stored before any check so that every failing path below can release it through close().
    file = f;
    const long length = file_length(f);

    uint8_t head[HEADER_BYTES + LENGTHS_BYTES];
    bool ok = length >= 0 && read_exact(f, head, sizeof head);
    if (ok) {
        header_word_0 = read_le32(head);
        compressed_size = read_le32(head + 4);
        block_count = read_le32(head + 8);
        header_word_3 = read_le32(head + 12);
        // Rounds up: 20000 raw bytes need (20000 + 8091) / 8092 = 3 blocks, the last holding 3816
        // bytes.
        const uint32_t blocks = (raw_bytes + EGBB_BLOCK_SIZE - 1) / EGBB_BLOCK_SIZE;
        ok = block_count == blocks && read_lengths(literal_code, head + HEADER_BYTES) &&
             read_lengths(distance_code, head + HEADER_BYTES + EGBB_LITERAL_SYMBOLS);
    }
    if (ok) {
        // Header, lengths and N + 1 offsets: with N = 3 the data area starts at 56 + LENGTHS_BYTES
        // + 16.
        data_start = HEADER_BYTES + LENGTHS_BYTES + 4 * (long(block_count) + 1);
        ok = data_start + long(compressed_size) <= length;
    }
    if (ok) {
        // The file position is just past the header, where the offsets begin.
        std::vector<uint8_t> raw(4 * (size_t(block_count) + 1));
        ok = read_exact(f, raw.data(), raw.size());
        block_index.resize(block_count + 1);
        for (uint32_t b = 0; ok && b <= block_count; ++b) {
            block_index[b] = read_le32(&raw[4 * b]);
            if (b > 0) {
                const uint32_t lo = block_index[b - 1], hi = block_index[b];
                // Each block must be non-empty, end inside the data area and fit the searcher's
                // packed buffer, which get_score reads it into.
                ok = lo < hi && hi <= compressed_size && hi - lo <= EGBB_MAX_PACKED;
            }
        }
    }
    if (!ok) {
        close();
        return false;
    }
    snprintf(path, sizeof path, "%s", name);
    raw_size = raw_bytes;
    is_loaded = true;
    load_state = EGBB_ON_DISK;
    // If loading fails the table stays in state 3 and open still succeeds.
    if (state == EGBB_IN_MEMORY) load_into_ram();
    return true;
}

void EGBB::close()
{
    if (file) fclose(file);
    file = nullptr;
    delete[] data;
    data = nullptr;
    block_index.clear();
    is_loaded = false;
    load_state = 0;
    raw_size = 0;
}

void EGBB::load_into_ram()
{
    if (!is_loaded || load_state == EGBB_IN_MEMORY) return;
    uint8_t* area = new (std::nothrow) uint8_t[compressed_size ? compressed_size : 1];
    if (!area) return;  // no room: the table stays on disk
    // The seek and the read must not interleave with get_score's disk reads on the same FILE.
    l_lock(file_lock);
    const bool ok = fseek(file, data_start, SEEK_SET) == 0 && read_exact(file, area, compressed_size);
    l_unlock(file_lock);
    if (!ok) {
        delete[] area;
        return;
    }
    data = area;
    load_state = EGBB_IN_MEMORY;
}

void EGBB::unload_from_ram()
{
    if (!is_loaded || load_state != EGBB_IN_MEMORY) return;
    load_state = EGBB_ON_DISK;
    delete[] data;
    data = nullptr;
}

int EGBB::decode(const uint8_t* in, uint8_t* out, int size) const
{
    return decode_block(literal_code, distance_code, in, size, out, EGBB_BLOCK_SIZE);
}

int EGBB::get_score(uint32_t index, SEARCHER* searcher)
{
    // index / 4 is the raw byte holding the position, so indices past the table's end are refused.
    if (!is_loaded || index / 4 >= raw_size) return EGBB_NO_INFO;
    // Example: index 40457 gives byte 10114 and shift 2, hence block 1 at offset 2022.
    const uint32_t byte = index >> 2, shift = 2 * (index & 3);
    const uint32_t block = byte / EGBB_BLOCK_SIZE, offset = byte % EGBB_BLOCK_SIZE;
    INFO& info = searcher->info;
    // A block's offset is unique within its table, and each table has its own cache, so it serves
    // as the cache key.
    info.key = block_index[block];
    uint8_t value;
    if (!cache.get(info.key, offset, value)) {
        // The distance between consecutive offsets, checked at open to be at most EGBB_MAX_PACKED.
        const int packed = int(block_index[block + 1] - block_index[block]);
        const uint8_t* in = nullptr;
        if (load_state == EGBB_IN_MEMORY) {
            in = data + info.key;
        } else {
            l_lock(file_lock);
            const bool ok = fseek(file, data_start + long(info.key), SEEK_SET) == 0 &&
                            read_exact(file, searcher->packed, size_t(packed));
            l_unlock(file_lock);
            // Nothing is cached when the read fails, so a later probe tries the block again.
            if (!ok) return EGBB_NO_INFO;
            in = searcher->packed;
        }
        // Every block but the last decodes to a whole block; the last at least to the table end.
        const uint32_t expect = std::min<uint32_t>(EGBB_BLOCK_SIZE, raw_size - block * EGBB_BLOCK_SIZE);
        // A damaged block returns -1, which is always below expect.
        if (decode(in, info.data, packed) < int(expect)) return EGBB_NO_INFO;
        value = info.data[offset];
        // Copies the searcher's block record into the cache, since that record is reused by the
        // searcher's next probe.
        cache.add(info);
    }
    return VALUE[(value >> shift) & 3];
}

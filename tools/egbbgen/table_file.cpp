// The .cmp writer (LZ77 parse, length-limited Huffman codes, bit packing) and whole-file
// reader.
#include "table_file.h"

#include "egbb/huffman.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <queue>
#include <vector>

namespace egbbgen {

namespace {

// Header bytes before the code lengths: mark, data-area size, block count and raw size at offsets
// 0, 4, 8 and 12, then zero bytes up to 56.
constexpr int HEADER_SIZE = 56;
constexpr int LENGTHS_SIZE = EGBB_LITERAL_SYMBOLS + EGBB_DISTANCE_SYMBOLS;
// A match of length L is coded as symbol L + 253, so lengths 4..259 take symbols 257..512, above
// the 256 literal byte values; MIN_MATCH also equals the 4 bytes that hash() reads.
constexpr int MIN_MATCH = 4, MAX_MATCH = 259, MAX_DISTANCE = 4095;
constexpr int CODE_LIMIT = 15;  // bounds a block below 16184 bytes even with no match
// Most candidates find() compares per position, which trades match quality for speed.
constexpr int CHAIN_LIMIT = 48;

struct Token {
    uint16_t symbol;    // literal/length symbol
    uint16_t distance;  // 0 for a literal
};

// Walks down from the top class to the first whose base does not exceed d, so base_dist must be
// ascending; the writer then sends d - base_dist[c] in extra_bits[c] bits.
int distance_class(int d)
{
    int c = EGBB_DISTANCE_SYMBOLS - 1;
    while (base_dist[c] > d) c--;
    return c;
}

// Greedy LZ77 with one step of lazy matching, over one block.
class Matcher {
public:
    // Large arrays (head alone is 16384 ints), so write_table allocates each Matcher on the heap;
    // head entries of -1 mark empty chains.
    explicit Matcher(const uint8_t* data, int size) : data(data), size(size)
    {
        std::fill(std::begin(head), std::end(head), -1);
    }

    // Emits tokens until the block is covered; each match is checked against the match one byte
    // later, and if that one is at least two bytes longer, a literal is emitted first and the
    // later match is used instead.
    void parse(std::vector<Token>& out)
    {
        int pos = 0;
        while (pos < size) {
            int len, dist;
            find(pos, len, dist);
            // A match at the block's last byte has no next position to test, so it falls through
            // to a literal.
            if (len >= MIN_MATCH && pos + 1 < size) {
                // Inserting pos first lets find(pos + 1) see pos itself as a candidate at distance
                // 1.
                insert(pos);
                int len2, dist2;
                find(pos + 1, len2, dist2);
                if (len2 > len + 1) {
                    out.push_back({data[pos], 0});
                    pos++;
                    len = len2, dist = dist2;
                }
                // Every covered position goes into the chains so later matches can start inside
                // this one; insert() skips positions already added.
                for (int k = 0; k < len; k++) insert(pos + k);
                out.push_back({uint16_t(len + 253), uint16_t(dist)});
                pos += len;
                continue;
            }
            insert(pos);
            out.push_back({data[pos], 0});
            pos++;
        }
    }

private:
    const uint8_t* data;
    int size;
    int head[1 << 14];
    int prev[EGBB_BLOCK_SIZE];
    int inserted = 0;  // positions below this are in the chains

    // Multiplicative hash of the 4 bytes at pos; the shift by 18 leaves 14 bits, one per head
    // slot. Callers keep pos + 4 within the block.
    int hash(int pos) const
    {
        uint32_t v;
        std::memcpy(&v, data + pos, 4);
        return (v * 2654435761u) >> 18;
    }

    // Adds every position from `inserted` up to pos in order, so each chain runs from newest to
    // oldest; it stops where fewer than MIN_MATCH bytes remain.
    void insert(int pos)
    {
        if (pos < inserted || pos + MIN_MATCH > size) return;
        for (; inserted <= pos; inserted++) {
            if (inserted + MIN_MATCH > size) return;
            int h = hash(inserted);
            prev[inserted] = head[h];
            head[h] = inserted;
        }
    }

    // Candidates come from the hash chain, so a hash collision just gives a short or zero length.
    // A match may overlap pos, which the decoder copies byte by byte.
    void find(int pos, int& best_len, int& best_dist)
    {
        best_len = 0, best_dist = 0;
        if (pos + MIN_MATCH > size) return;
        int limit = std::min(MAX_MATCH, size - pos);
        int h = hash(pos);
        // If pos is already in the chains, head[h] could be pos itself (distance 0), so the walk
        // starts at its predecessor.
        int cand = pos < inserted ? prev[pos] : head[h];
        // Chains are newest first, so once a candidate is beyond MAX_DISTANCE every later one is
        // too.
        for (int chain = 0; cand >= 0 && pos - cand <= MAX_DISTANCE && chain < CHAIN_LIMIT; chain++) {
            int len = 0;
            while (len < limit && data[cand + len] == data[pos + len]) len++;
            if (len > best_len) {
                best_len = len, best_dist = pos - cand;
                if (len == limit) break;
            }
            cand = prev[cand];
        }
    }
};

// Huffman code lengths for the frequencies, no longer than CODE_LIMIT; symbols of zero
// frequency get length 0.
std::vector<int> code_lengths(std::vector<uint64_t> freq)
{
    const int n = int(freq.size());
    std::vector<int> length(n, 0);
    // Builds a Huffman tree by merging the two lightest nodes, reads each length as the leaf's
    // depth and, if any exceeds CODE_LIMIT, halves the frequencies and retries. For example,
    // frequencies 5, 1, 1 give lengths 1, 2, 2.
    for (;;) {
        using Item = std::pair<uint64_t, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
        std::vector<int> parent(2 * n, -1);
        int next = n;
        for (int s = 0; s < n; s++)
            if (freq[s]) queue.push({freq[s], s});
        while (queue.size() > 1) {
            Item a = queue.top();
            queue.pop();
            Item b = queue.top();
            queue.pop();
            parent[a.second] = parent[b.second] = next;
            queue.push({a.first + b.first, next++});
        }
        int longest = 0;
        for (int s = 0; s < n; s++) {
            length[s] = 0;
            if (!freq[s]) continue;
            // A lone nonzero symbol has no parent and gets length 0, which is why write_table
            // forces two distance symbols.
            for (int x = s; parent[x] >= 0; x = parent[x]) length[s]++;
            longest = std::max(longest, length[s]);
        }
        if (longest <= CODE_LIMIT) return length;
        for (uint64_t& f : freq)
            if (f) f = (f >> 1) | 1;
    }
}

// Packs bits most significant first, both in the value and in each byte: put(0b101, 3) on an empty
// writer gives the byte 0xA0.
class BitWriter {
public:
    std::vector<uint8_t> bytes;
    uint64_t bits = 0;  // bits written

    void put(uint32_t value, int count)
    {
        for (int k = count - 1; k >= 0; k--) {
            if (bits % 8 == 0) bytes.push_back(0);
            if ((value >> k) & 1) bytes.back() |= uint8_t(0x80 >> (bits % 8));
            bits++;
        }
    }
};

// Little-endian, the byte order of the file's header words.
void put32(uint8_t* p, uint32_t v)
{
    for (int k = 0; k < 4; k++) p[k] = uint8_t(v >> (8 * k));
}

uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Codes are canonical, so the lengths alone, stored in the file, let the reader rebuild the same
// codes.
void set_codes(HUFFMAN& h, const std::vector<int>& lengths)
{
    h.clear_lengths();
    for (int s = 0; s < h.size; s++) h.set_length(s, lengths[s]);
    h.build_cann_from_length();
}

// Reads in 64 KiB chunks; false when the file will not open or a read error occurs.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes.clear();
    uint8_t buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace

// Two passes: all blocks are parsed first, because the file has one literal/length code and one
// distance code built from the frequencies of every block.
bool write_table(const std::string& path, const RawTable& raw, uint64_t* file_size)
{
    // Rounded up, so a shorter last block is included.
    const int blocks = int((raw.size() + EGBB_BLOCK_SIZE - 1) / EGBB_BLOCK_SIZE);
    std::vector<std::vector<Token>> tokens(blocks);
    std::vector<uint64_t> lit_freq(EGBB_LITERAL_SYMBOLS, 0), dist_freq(EGBB_DISTANCE_SYMBOLS, 0);
    for (int b = 0; b < blocks; b++) {
        size_t start = size_t(b) * EGBB_BLOCK_SIZE;
        int len = int(std::min<size_t>(EGBB_BLOCK_SIZE, raw.size() - start));
        auto matcher = std::make_unique<Matcher>(raw.data() + start, len);
        matcher->parse(tokens[b]);
        for (const Token& t : tokens[b]) {
            lit_freq[t.symbol]++;
            if (t.distance) dist_freq[distance_class(t.distance)]++;
        }
        lit_freq[EGBB_END_OF_BLOCK]++;
    }
    // Two symbols at least in each code, so that both are complete prefix codes.
    for (int s = 1; std::count_if(dist_freq.begin(), dist_freq.end(), [](uint64_t f) { return f; }) < 2; s++)
        if (!dist_freq[s]) dist_freq[s] = 1;

    std::vector<int> lit_len = code_lengths(lit_freq), dist_len = code_lengths(dist_freq);
    HUFFMAN lit(EGBB_LITERAL_SYMBOLS), dist(EGBB_DISTANCE_SYMBOLS);
    set_codes(lit, lit_len);
    set_codes(dist, dist_len);
    uint32_t lit_code[EGBB_LITERAL_SYMBOLS], dist_code[EGBB_DISTANCE_SYMBOLS];
    uint8_t lit_bits[EGBB_LITERAL_SYMBOLS], dist_bits[EGBB_DISTANCE_SYMBOLS];
    lit.codes_by_symbol(lit_code, lit_bits);
    dist.codes_by_symbol(dist_code, dist_bits);

    std::vector<uint8_t> area;
    std::vector<uint32_t> offsets{0};
    uint8_t check[EGBB_BLOCK_SIZE];
    for (int b = 0; b < blocks; b++) {
        BitWriter w;
        for (const Token& t : tokens[b]) {
            w.put(lit_code[t.symbol], lit_bits[t.symbol]);
            if (!t.distance) continue;
            int c = distance_class(t.distance);
            w.put(dist_code[c], dist_bits[c]);
            if (extra_bits[c]) w.put(uint32_t(t.distance - base_dist[c]), extra_bits[c]);
        }
        // Bit position of the end-of-block symbol; the padding below is counted from it.
        uint64_t end_symbol = w.bits;
        w.put(lit_code[EGBB_END_OF_BLOCK], lit_bits[EGBB_END_OF_BLOCK]);
        // The decoder tests for the block's end before each symbol, after reading ahead
        // up to the longest code: keep that many bytes after the end-of-block symbol.
        while (w.bytes.size() * 8 < end_symbol + 40) w.bytes.push_back(0);
        // A block too large for EGBB_MAX_PACKED fails the whole write.
        if (w.bytes.size() > size_t(EGBB_MAX_PACKED)) {
            std::fprintf(stderr, "egbbgen: block %d of %s does not compress\n", b, path.c_str());
            return false;
        }
        size_t start = size_t(b) * EGBB_BLOCK_SIZE;
        int len = int(std::min<size_t>(EGBB_BLOCK_SIZE, raw.size() - start));
        // Each packed block is decoded with the same tables and compared to its raw bytes before
        // it is kept.
        int got = decode_block(lit, dist, w.bytes.data(), int(w.bytes.size()), check);
        if (got != len || std::memcmp(check, raw.data() + start, len) != 0) {
            std::fprintf(stderr, "egbbgen: block %d of %s does not decode back\n", b, path.c_str());
            return false;
        }
        area.insert(area.end(), w.bytes.begin(), w.bytes.end());
        offsets.push_back(uint32_t(area.size()));
    }

    // Zero-filled, so the reserved bytes stay zero; offsets holds N + 1 entries, from 0 to the
    // data-area size.
    std::vector<uint8_t> head(HEADER_SIZE + LENGTHS_SIZE + 4 * offsets.size(), 0);
    put32(&head[0], TABLE_FILE_MARK);
    put32(&head[4], uint32_t(area.size()));
    put32(&head[8], uint32_t(blocks));
    put32(&head[12], uint32_t(raw.size()));
    for (int s = 0; s < EGBB_LITERAL_SYMBOLS; s++) head[HEADER_SIZE + s] = uint8_t(lit_len[s]);
    for (int s = 0; s < EGBB_DISTANCE_SYMBOLS; s++)
        head[HEADER_SIZE + EGBB_LITERAL_SYMBOLS + s] = uint8_t(dist_len[s]);
    for (size_t k = 0; k < offsets.size(); k++) put32(&head[HEADER_SIZE + LENGTHS_SIZE + 4 * k], offsets[k]);

    // Writing to a temporary name and renaming only after a full write and close means a failure
    // never leaves a partial file at path.
    std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f && std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
              std::fwrite(area.data(), 1, area.size(), f) == area.size();
    if (f) ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::fprintf(stderr, "egbbgen: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        std::remove(temp.c_str());
        return false;
    }
    if (file_size) *file_size = head.size() + area.size();
    return true;
}

bool read_table(const std::string& path, uint32_t raw_size, RawTable& raw)
{
    std::vector<uint8_t> file;
    // The header and code lengths must be present before any word of them is read.
    if (!read_file(path, file) || file.size() < size_t(HEADER_SIZE + LENGTHS_SIZE)) return false;
    const uint32_t area_size = get32(&file[4]), blocks = get32(&file[8]);
    // The block count must match raw_size; the exact-size check below then ties the offset table
    // and data area to the file's length.
    if (blocks != (raw_size + EGBB_BLOCK_SIZE - 1) / EGBB_BLOCK_SIZE) return false;
    const size_t data_start = HEADER_SIZE + LENGTHS_SIZE + 4 * (size_t(blocks) + 1);
    if (file.size() != data_start + area_size) return false;

    HUFFMAN lit(EGBB_LITERAL_SYMBOLS), dist(EGBB_DISTANCE_SYMBOLS);
    lit.clear_lengths();
    dist.clear_lengths();
    for (int s = 0; s < EGBB_LITERAL_SYMBOLS; s++) lit.set_length(s, file[HEADER_SIZE + s]);
    for (int s = 0; s < EGBB_DISTANCE_SYMBOLS; s++)
        dist.set_length(s, file[HEADER_SIZE + EGBB_LITERAL_SYMBOLS + s]);
    // Lengths are checked before the codes are built from them.
    if (!lit.lengths_valid() || !dist.lengths_valid()) return false;
    lit.build_cann_from_length();
    dist.build_cann_from_length();

    raw.assign(raw_size, 0);
    const uint8_t* offsets = &file[HEADER_SIZE + LENGTHS_SIZE];
    for (uint32_t b = 0; b < blocks; b++) {
        uint32_t from = get32(offsets + 4 * b), to = get32(offsets + 4 * (b + 1));
        // Offsets must ascend, stay inside the data area and respect the packed limit, so a
        // damaged table cannot make decoding read past the file.
        if (to < from || to > area_size || to - from > uint32_t(EGBB_MAX_PACKED)) return false;
        size_t start = size_t(b) * EGBB_BLOCK_SIZE;
        int len = int(std::min<size_t>(EGBB_BLOCK_SIZE, raw_size - start));
        int got = decode_block(lit, dist, &file[data_start + from], int(to - from), raw.data() + start, len);
        if (got != len) return false;
    }
    return true;
}

}  // namespace egbbgen

// The learning file "ovra.lrn". Layout: consecutive 12-byte little-endian records, record
// i at byte 12 * i, nothing else.
//
//   offset 0  4 bytes  key: 32-bit position key `hash`; 0 marks an empty record
//   offset 4  1 byte   from square of the stored move
//   offset 5  1 byte   to square of the stored move
//   offset 6  2 bytes  score, signed
//   offset 8  1 byte   depth
//   offset 9  3 bytes  spare, written back as read
//
// A position's slot is its key (as a signed number) modulo the number of records, slot
// 0 when the remainder is negative. One record per slot; a store replaces whatever the
// slot holds unless that was searched deeper. A file too short to hold one record is
// treated as no file.
#include "learn/learn.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "eval/eval.h"
#include "position/position.h"

int learning;
FILE* learn_file;
int learn_size;

namespace {

constexpr const char* kLearnFile = "ovra.lrn";
constexpr const char* kNewLearnFile = "ovra.lrn.new";  // written first, renamed when complete
constexpr int kRecordSize = 12;

struct LearnRecord {
    uint32_t key;
    uint8_t from;
    uint8_t to;
    int16_t score;
    uint8_t depth;
    uint8_t spare[3];
};

bool usable() { return learning && learn_file && learn_size > 0; }

long slot_offset()
{
    int slot = (int32_t)hash % learn_size;
    if (slot < 0) slot = 0;
    return (long)slot * kRecordSize;
}

// Reads the record at the current slot one byte at a time; false on a short read.
bool read_record(LearnRecord& r)
{
    if (fseek(learn_file, slot_offset(), SEEK_SET) != 0) return false;
    unsigned char b[kRecordSize];
    for (unsigned char& c : b) {
        const int ch = fgetc(learn_file);
        if (ch == EOF) return false;
        c = (unsigned char)ch;
    }
    r.key = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
    r.from = b[4];
    r.to = b[5];
    r.score = (int16_t)(uint16_t)(b[6] | b[7] << 8);
    r.depth = b[8];
    memcpy(r.spare, b + 9, 3);
    return true;
}

bool write_record(const LearnRecord& r)
{
    if (fseek(learn_file, slot_offset(), SEEK_SET) != 0) return false;
    const unsigned char b[kRecordSize] = {
        (unsigned char)r.key,         (unsigned char)(r.key >> 8), (unsigned char)(r.key >> 16),
        (unsigned char)(r.key >> 24), r.from,
        r.to,                         (unsigned char)((uint16_t)r.score & 255),
        (unsigned char)((uint16_t)r.score >> 8),
        r.depth,                      r.spare[0],
        r.spare[1],                   r.spare[2]};
    for (unsigned char c : b)
        if (fputc(c, learn_file) == EOF) return false;
    return fflush(learn_file) == 0;
}

// Writes n zero records as the new "ovra.lrn". The records go to a file of another name
// that replaces the old one only once all of them are on disk, so that a full disk leaves
// neither a half-written table nor a lost one. Reports a failure with the system's text.
bool write_empty_file(int n)
{
    FILE* f = fopen(kNewLearnFile, "wb");
    if (!f) {
        printf("Cannot create %s: %s\n", kLearnFile, strerror(errno));
        return false;
    }
    static const unsigned char zero[kRecordSize] = {};
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) ok = fwrite(zero, 1, kRecordSize, f) == kRecordSize;
    int error = ok ? 0 : errno;
    if (fclose(f) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(kNewLearnFile, kLearnFile) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        remove(kNewLearnFile);
        printf("Cannot write %s: %s\n", kLearnFile, strerror(error));
    }
    return ok;
}

void close_file()
{
    if (learn_file) {
        fflush(learn_file);
        fclose(learn_file);
        learn_file = nullptr;
    }
}

void open_file()
{
    learn_file = fopen(kLearnFile, "r+b");
    if (!learn_file) {
        printf("Cannot open learn file %s !!\n", kLearnFile);
        learn_size = 0;
        return;
    }
    long length = 0;
    if (fseek(learn_file, 0, SEEK_END) == 0) length = ftell(learn_file);
    if (length < 0) length = 0;
    learn_size = (int)(length / kRecordSize);
    printf("Learn file => %s open (%d entries)\n", kLearnFile, learn_size);
}

}  // namespace

void init_learn()
{
    close_file();
    open_file();
}

void close_learn() { close_file(); }

void create_learn_file(int n)
{
    if (n < 0) n = 0;
    if (n > MAX_LEARN_ENTRIES) {
        printf("Error (a learning file holds at most %d entries)\n", MAX_LEARN_ENTRIES);
        return;
    }
    printf("Creating Learn File for %d entries...", n);
    fflush(stdout);
    // An open handle would keep addressing the old contents under the old size.
    close_file();
    if (write_empty_file(n)) printf("Done!\n");
}

// Records of the file on disk, for a clear that runs while the file is not open.
static int records_on_disk()
{
    FILE* f = fopen(kLearnFile, "rb");
    if (!f) return 0;
    long length = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : 0;
    fclose(f);
    return length > 0 ? (int)(length / kRecordSize) : 0;
}

void clear_learn_file()
{
    // Without an open file the size in memory says nothing: keep the size of the file itself.
    if (!learn_file) learn_size = records_on_disk();
    close_file();
    printf("Cleaning Learn File for %d entries...", learn_size);
    fflush(stdout);
    if (write_empty_file(learn_size)) printf("Done!\n");
    open_file();
}

void wlearn(int depth, int score, int move)
{
    if (CurrentStage > STAGE_EARLY_MIDGAME || depth <= 4 || !usable()) return;
    LearnRecord r;
    if (!read_record(r)) return;
    if (depth < r.depth) return;
    r.key = hash;
    r.from = (uint8_t)(move & 255);
    r.to = (uint8_t)((move >> 8) & 255);
    r.score = (int16_t)score;
    r.depth = (uint8_t)(depth & 255);
    write_record(r);
}

int rlearn(int depth, int move)
{
    if (!usable()) return NO_INFO;
    LearnRecord r;
    if (!read_record(r)) return NO_INFO;
    if (r.key != 0 && r.key == hash && r.depth > depth && r.from != 0 && r.to == ((move >> 8) & 255))
        return r.score;
    return NO_INFO;
}

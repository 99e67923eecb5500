// Book compiler: writes the two key tables, or compiles a text file of opening lines into
// a Rebel-format book.
//   bookc keys <random1.bin> <random2.bin>
//   bookc book <lines.txt> <book.bin>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "book/book.h"

namespace {

// Creates or truncates the file and writes size bytes. On a short write or a failed close it
// reports errno, removes the partly written file and returns false.
bool write_file(const char* name, const void* data, size_t size)
{
    FILE* f = fopen(name, "wb");
    if (!f) {
        fprintf(stderr, "bookc: cannot create %s: %s\n", name, strerror(errno));
        return false;
    }
    const bool ok = fwrite(data, 1, size, f) == size;
    if (fclose(f) != 0 || !ok) {
        fprintf(stderr, "bookc: cannot write %s: %s\n", name, strerror(errno));
        remove(name);
        return false;
    }
    return true;
}

bool write_keys(const char* name, const uint32_t* table)
{
    // Each 32-bit key is stored as four bytes, lowest byte first, so the file layout does not
    // depend on the host's byte order; for example 0x11223344 is written as 44 33 22 11.
    unsigned char raw[rebel::BOOK_KEYS * 4];
    for (int i = 0; i < rebel::BOOK_KEYS; ++i)
        for (int b = 0; b < 4; ++b) raw[4 * i + b] = static_cast<unsigned char>(table[i] >> (8 * b));
    return write_file(name, raw, sizeof raw);
}

int make_keys(const char* name1, const char* name2)
{
    // Static storage keeps the two tables of BOOK_KEYS entries each off the stack.
    static uint32_t random1[rebel::BOOK_KEYS], random2[rebel::BOOK_KEYS];
    book_make_keys(random1, random2);
    // The second table is written only if the first was; either failure gives exit status 1.
    return write_keys(name1, random1) && write_keys(name2, random2) ? 0 : 1;
}

int make_book(const char* source_name, const char* book_name)
{
    std::ifstream in(source_name, std::ios::binary);
    if (!in) {
        fprintf(stderr, "bookc: cannot open %s: %s\n", source_name, strerror(errno));
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<unsigned char> image;
    BookStats stats;
    std::string error;
    if (!book_compile(text.str(), image, stats, error)) {
        fprintf(stderr, "bookc: %s: %s\n", source_name, error.c_str());
        return 1;
    }
    // The book is written only once the whole source has compiled, so a source error creates no
    // output file.
    if (!write_file(book_name, image.data(), image.size())) return 1;
    printf("bookc: %s: %d lines, %d leaves, %d records, %zu bytes\n", book_name, stats.lines, stats.leaves,
           stats.records, image.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Both commands take exactly two file names. Any other command line prints the usage and
    // returns 2, which tells it apart from status 1 for a failed run.
    if (argc == 4 && !strcmp(argv[1], "keys")) return make_keys(argv[2], argv[3]);
    if (argc == 4 && !strcmp(argv[1], "book")) return make_book(argv[2], argv[3]);
    fprintf(stderr, "usage: bookc keys <random1.bin> <random2.bin>\n       bookc book <lines.txt> <book.bin>\n");
    return 2;
}

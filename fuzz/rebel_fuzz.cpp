// The Rebel book files: the first byte of the input chooses the file its other bytes
// replace (tournament book, main book, first or second key file); the engine then loads
// the books and plays book moves as long as they last, up to four. A key file shorter
// than its table keeps the rest of the real one, and an empty book is left out: the
// program refuses to start without them, by design.
#include <fstream>
#include <iterator>

#include "book/book.h"
#include "fuzz_support.h"

namespace {

const char* const kFiles[] = {"tourbook.bin", "mainbook.bin", "random1.bin", "random2.bin"};

std::string real_file(const char* name)
{
    std::ifstream in(std::string(OVRA_BUILD_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void restore(const char* name)
{
    const std::string bytes = real_file(name);
    fuzz::write_file(name, bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return -1;
    const int which = data[0] % 4;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (which >= 2) {
        const std::string real = real_file(kFiles[which]);
        if (bytes.size() < real.size()) bytes += real.substr(bytes.size());
    }
    fuzz::setup();
    fuzz::write_file(kFiles[which], bytes.data(), bytes.size());
    fuzz::start_engine();
    for (int n = 0; n < 4; ++n) {
        MoveEntry* e = choose_book_move();
        if (!e || !makemove(e->m)) break;
        ply = 0;
        gen();
    }
    restore(kFiles[which]);
    return 0;
}

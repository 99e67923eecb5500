// The book maker's source lines: the input is the file read by "makebook".
#include "book/book.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::start_engine();
    if (!fuzz::write_file("session.txt", data, size)) return 0;
    makebook("session.txt");
    return 0;
}

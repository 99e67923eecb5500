// EPD test-suite files: the input is the file read by the console's "test" command,
// whose first positions are searched (within the targets' node budget).
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::start_engine();
    if (!fuzz::write_file("session.epd", data, size)) return 0;
    test("session.epd", 1, 3);
    return 0;
}

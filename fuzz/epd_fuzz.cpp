// EPD test-suite files: the input is the file read by the console's "test" command,
// whose first positions are searched briefly (the lines are the surface, not the search).
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::start_engine();
    if (!fuzz::write_file("session.epd", data, size)) return 0;
    search_node_limit = 250;
    test("session.epd", 1, 3);
    return 0;
}

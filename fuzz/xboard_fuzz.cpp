// XBoard sessions: the bytes are every line an interface sends after "xboard".
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::start_session(data, size);
    xboard();
    return 0;
}

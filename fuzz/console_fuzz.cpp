// Console sessions: the bytes are the whole standard input of the program after its
// start-up, read by the console loop (and by the XBoard loop after "xboard").
#include <cctype>

#include "fuzz_support.h"

namespace {

// The forced-mate finder has no clock and no abort: "mat" beyond one move may search
// for hours by design, so inputs asking for it are left out.
bool asks_long_mate_search(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t p = text.find("mat"); p != std::string::npos; p = text.find("mat", p + 1)) {
        if (p > 0 && !isspace((unsigned char)text[p - 1]) && text[p - 1] != 0) continue;
        size_t q = p + 3;
        if (q < text.size() && !isspace((unsigned char)text[q]) && text[q] != 0) continue;
        while (q < text.size() && (isspace((unsigned char)text[q]) || text[q] == 0)) ++q;
        const bool one = q < text.size() && text[q] == '1' &&
                         (q + 1 == text.size() || isspace((unsigned char)text[q + 1]) || text[q + 1] == 0);
        if (!one) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (asks_long_mate_search(data, size)) return -1;
    fuzz::start_session(data, size);
    console_loop();
    return 0;
}

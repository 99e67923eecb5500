// The book compiler's source lines: the input is the text given to "bookc book". A
// compiled image must end with the reader's end marker.
#include "book/book.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setup();
    static bool started = false;
    if (!started) {
        fuzz::start_engine();
        started = true;
    }
    const std::string source(reinterpret_cast<const char*>(data), size);
    std::vector<unsigned char> image;
    BookStats stats{};
    std::string error;
    if (book_compile(source, image, stats, error)) {
        const size_t n = image.size();
        if (n < 2 || image[n - 1] != 0xFF || image[n - 2] != 0xFF) {
            fprintf(stderr, "compiled image without its end marker (%zu bytes)\n", n);
            abort();
        }
    }
    return 0;
}

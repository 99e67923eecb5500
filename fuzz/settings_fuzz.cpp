// The settings file "ovra.rc": the input is the file the initialisation reads; a short
// search then runs under the settings it gave.
#include "fuzz_support.h"

namespace {

// Tables of more than 2 MB are left out: they are a user's choice of memory, not a fault,
// and filling them would take most of a run. Sizes the table code refuses outright
// (beyond 2^32 entries) still run.
bool asks_large_tables(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    mb_hash = 0;
    kb_hash_pawn = 0;
    read_settings(text.c_str());
    const bool hash_large = mb_hash > 2 && mb_hash < 65536;
    const bool pawn_large = kb_hash_pawn > 2048 && (long long)kb_hash_pawn * 64 <= 0xFFFFFFFFLL;
    return hash_large || pawn_large;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (asks_large_tables(data, size)) return -1;
    fuzz::setup();
    fuzz::reset_files_and_state();
    if (!fuzz::write_file("ovra.rc", data, size)) return 0;
    input_set_text("", 0);
    startup();
    print_settings();
    // The settings may poll the clock rarely (CHECKNODES): the depth bounds the search.
    search_node_limit = 300;
    max_depth = 3;
    think(1);
    // The next target run, or the next input, starts from the targets' own settings.
    fuzz::write_file("ovra.rc", fuzz::kSettings, strlen(fuzz::kSettings));
    return 0;
}

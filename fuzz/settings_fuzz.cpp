// The settings file "ovra.rc": the input is the file the initialisation reads; a short
// search then runs under the settings it gave.
#include "egbb/egbb.h"
#include "fuzz_support.h"

namespace {

// The variables the file sets. An entry the file does not reach keeps its value, which in
// a run of the program is the default: every run starts from the defaults again, so that
// no run inherits a value of the one before it.
int* const kSetting[] = {&mb_hash, &kb_hash_pawn, &check_nodes, &nulling_move, &emtdf, &mtdf_window,
                         &futility, &razor,       &delta,       &lmr,          &egbb,  &egbb_cache,
                         &egbb_5men, &learning,   &resign_value, &enable_book};
constexpr int kCount = sizeof kSetting / sizeof kSetting[0];

void restore_defaults()
{
    static int value[kCount];
    static char path[sizeof egbb_path];
    static bool saved = false;
    if (!saved) {
        saved = true;
        for (int i = 0; i < kCount; ++i) value[i] = *kSetting[i];
        memcpy(path, egbb_path, sizeof path);
    }
    for (int i = 0; i < kCount; ++i) *kSetting[i] = value[i];
    memcpy(egbb_path, path, sizeof path);
}

// Tables and a bitbase cache of more than 2 MB are left out: they are a user's choice of
// memory, not a fault, and filling them would take most of a run (a cache of gigabytes
// is beyond the fuzzer's memory limit). Sizes the table code refuses outright (beyond 2^32
// entries) still run.
bool asks_large_tables(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    restore_defaults();
    read_settings(text.c_str());
    const bool hash_large = mb_hash > 2 && mb_hash < 65536;
    const bool pawn_large = kb_hash_pawn > 2048 && (long long)kb_hash_pawn * 64 <= 0xFFFFFFFFLL;
    const bool cache_large = egbb_cache > 2;
    restore_defaults();
    return hash_large || pawn_large || cache_large;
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

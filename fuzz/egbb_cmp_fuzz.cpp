// The bitbase table reader: the input is a table file (".cmp"). It is opened as a table of
// each raw size a material can have (only the one its block count fits is accepted), in
// memory and on disk, and results are read from the first, the last and a few other blocks
// through a tiny block cache. Every read answers a result or "no information".
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "egbb/searcher.h"
#include "egbb/table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Raw sizes of one piece, one pawn, two pieces, a piece and a pawn, two pawns.
constexpr uint32_t raw_sizes[] = {7161, 21672, 436821, 1343664, 1018584};

// A file of the process's own in a fresh folder, removed at exit; standard output (the
// cache's size message) sent away.
const std::string& table_path()
{
    static std::string path;
    if (path.empty()) {
        char name[] = "/tmp/ovra-fuzz-egbb-XXXXXX";
        if (!mkdtemp(name)) abort();
        static std::string folder = name;
        path = folder + "/t.cmp";
        atexit([] {
            remove(path.c_str());
            rmdir(folder.c_str());
        });
        if (!getenv("OVRA_FUZZ_VERBOSE")) {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, 1);
        }
    }
    return path;
}

void read_some(EGBB& t, uint32_t seed)
{
    const uint32_t positions = t.raw_size * 4;
    const uint32_t per_block = 4 * EGBB_BLOCK_SIZE;
    const uint32_t blocks = (positions + per_block - 1) / per_block;
    const uint32_t picks[] = {0, blocks - 1, seed % blocks};
    for (uint32_t b : picks) {
        const uint32_t first = b * per_block;
        const uint32_t last = std::min(positions, first + per_block) - 1;
        for (uint32_t i : {last, first + (seed >> 5) % (last - first + 1)}) {
            const int r = t.get_score(i, &searchers[0]);
            if (r != EGBB_NO_INFO && (r < -1 || r > 1)) abort();
        }
    }
    if (t.get_score(positions + seed % 64, &searchers[0]) != EGBB_NO_INFO) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = table_path();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    const bool written = fwrite(data, 1, size, f) == size;
    if (fclose(f) != 0 || !written) return 0;

    uint32_t seed = 2166136261u;
    for (size_t i = 0; i < size; i += 1 + size / 64) seed = (seed ^ data[i]) * 16777619u;

    LRU_CACHE::alloc(3 * sizeof(CACHE_ENTRY));  // three blocks: reads evict each other
    for (uint32_t raw : raw_sizes) {
        for (int state : {EGBB_IN_MEMORY, EGBB_ON_DISK}) {
            EGBB t;
            if (!t.open(path.c_str(), state, raw)) continue;
            read_some(t, seed);
            // Across a change of state the cached blocks stay valid.
            if (state == EGBB_IN_MEMORY) t.unload_from_ram();
            else t.load_into_ram();
            read_some(t, seed * 31 + 7);
        }
    }
    return 0;
}

// Probes from many threads at once: more threads than searchers, a cache far smaller than
// the blocks probed (so blocks are evicted and reused all the time), tables on disk and in
// memory, and sides answered by the resolver. Every answer must be the single-thread one.
// Built with -fsanitize=thread as well (see the README).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "egbb/egbbdll.h"
#include "egbb/indexing.h"
#include "egbb_files.h"
#include "support.h"

using namespace egbb_files;

namespace {

struct Probe {
    int args[9];
};

class EgbbThreads : public TempFolderTest {};

TEST_F(EgbbThreads, ManyThreadsGiveTheSingleThreadAnswers)
{
    // Tables with random results; the Black-to-move files of krkp and kqk are missing, so
    // those sides go through the resolver.
    struct Table {
        const char* name;
        int p1, p2;
        bool black_file;
    } tables[] = {{"kqk", 2, 0, false}, {"krk", 3, 0, true},  {"kbk", 4, 0, true},
                  {"knk", 5, 0, true},  {"kpk", 6, 0, true},  {"krkp", 3, 12, false},
                  {"krkr", 3, 9, true}, {"krkb", 3, 10, true}, {"krkn", 3, 11, true},
                  {"kqkr", 2, 9, true}, {"kpkp", 6, 12, true}};
    uint32_t seed = 1;
    for (const Table& t : tables) {
        const uint32_t n = table_positions(t.p1, t.p2, 0);
        ASSERT_TRUE(write_file(std::string(t.name) + ".w.cmp", pack_table(random_raw(n, seed++))));
        if (t.black_file) {
            ASSERT_TRUE(write_file(std::string(t.name) + ".b.cmp", pack_table(random_raw(n, seed++))));
        }
    }

    std::vector<Probe> probes;
    uint32_t rng = 77;
    auto next = [&rng] { return (rng = rng * 1103515245u + 12345u) >> 16; };
    // The loader's lines are no part of the answers.
    auto load = [&](int cache, int option) {
        capture_stdout([&] { load_egbb_5men((dir.string() + "/").c_str(), cache, option); });
    };
    load(1 << 20, 1);
    while (probes.size() < 1500) {
        const Table& t = tables[next() % 11];
        Probe p{{int(next() & 1), int(next() % 64), int(next() % 64), t.p1, int(next() % 64), t.p2,
                 int(next() % 64), 0, 0}};
        const int* a = p.args;
        if (probe_egbb_5men(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]) != 99999)
            probes.push_back(p);
    }

    for (int option : {1, 0}) {  // three- and four-man tables in memory, then on disk
        // 20 entries for hundreds of blocks: nearly every probe evicts.
        load(20 * 8112, option);
        std::vector<int> expect;
        for (const Probe& p : probes) {
            const int* a = p.args;
            expect.push_back(probe_egbb_5men(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]));
        }
        std::atomic<int> wrong{0}, done{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 16; ++t) {
            threads.emplace_back([&, t] {
                // Each thread its own order through the same positions.
                const size_t n = probes.size();
                for (size_t i = t * 97 % n, k = 0; k < n; ++k, i = (i + 7 + 2 * t) % n) {
                    const int* a = probes[i].args;
                    const int r = probe_egbb_5men(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
                    if (r != expect[i]) ++wrong;
                    ++done;
                }
            });
        }
        for (std::thread& th : threads) th.join();
        EXPECT_EQ(wrong, 0) << "option " << option;
        EXPECT_EQ(done, int(16 * probes.size()));
    }
}

}  // namespace

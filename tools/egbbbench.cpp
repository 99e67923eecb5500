// egbbbench: speed of the bitbase probe, in probes per second, over random legal
// positions of four four-man tables (queen against rook, rook and pawn, bishop and knight,
// pawn against pawn), both sides to move.
//
//   egbbbench [FOLDER] [PROBES]     FOLDER defaults to ./egbb/, PROBES to 2000000
//
// Four runs: tables in memory and on disk, each with a cache large enough to hold every
// block probed ("cached", measured after a first pass has filled it) and with no cache at
// all ("uncached": every probe decodes its block, read from the file when on disk).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "egbb/egbbdll.h"

namespace {

struct Probe {
    int args[7];
};

uint32_t rng = 2463534242u;
uint32_t next()
{
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return rng;
}

// Random positions that the tables answer (anything else answers 99999 and is skipped).
std::vector<Probe> positions(int count)
{
    static const int materials[][2] = {{2, 9}, {3, 6}, {4, 5}, {6, 12}};
    std::vector<Probe> out;
    while (int(out.size()) < count) {
        const int* m = materials[next() % 4];
        Probe p{{int(next() & 1), int(next() % 64), int(next() % 64), m[0], int(next() % 64), m[1],
                 int(next() % 64)}};
        const int* a = p.args;
        if (probe_egbb(a[0], a[1], a[2], a[3], a[4], a[5], a[6]) != 99999) out.push_back(p);
    }
    return out;
}

double run(const std::vector<Probe>& probes, long& checksum)
{
    const auto start = std::chrono::steady_clock::now();
    for (const Probe& p : probes) {
        const int* a = p.args;
        checksum += probe_egbb(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    }
    const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
    return probes.size() / t.count();
}

// The files of the four tables probed; without them no probe answers and the positions would
// never be found.
bool tables_present(const std::string& folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        fprintf(stderr, "egbbbench: no folder %s\n", folder.c_str());
        return false;
    }
    for (const char* name : {"kqkr", "krpk", "kbnk", "kpkp"})
        for (const char* side : {".w.cmp", ".b.cmp"})
            if (!std::filesystem::is_regular_file(std::filesystem::path(folder) / (std::string(name) + side), error)) {
                fprintf(stderr, "egbbbench: %s lacks %s%s (egbbgen %s 4 makes the four-man tables)\n", folder.c_str(),
                        name, side, folder.c_str());
                return false;
            }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string folder = argc > 1 ? argv[1] : "./egbb/";
    const int count = argc > 2 ? atoi(argv[2]) : 2000000;
    if (count < 20) {
        fprintf(stderr, "egbbbench: PROBES must be 20 or more\n");
        return 1;
    }
    if (!tables_present(folder)) return 1;

    load_egbb_5men(folder.c_str(), 256 << 20, 1);
    std::vector<Probe> probes = positions(count);
    if (probes.empty()) return 1;

    long checksum = 0;
    struct Mode {
        const char* name;
        int cache, option;
        int probes;
    } modes[] = {
        {"cached, in memory", 256 << 20, 1, count},
        {"cached, on disk", 256 << 20, 0, count},
        {"uncached, in memory", 0, 1, count / 20},
        {"uncached, on disk", 0, 0, count / 20},
    };
    double rate[4];
    for (int i = 0; i < 4; ++i) {
        load_egbb_5men(folder.c_str(), modes[i].cache, modes[i].option);
        std::vector<Probe> some(probes.begin(), probes.begin() + modes[i].probes);
        if (modes[i].cache) run(some, checksum);  // fill the cache
        rate[i] = run(some, checksum);
    }
    printf("\n");
    for (int i = 0; i < 4; ++i) printf("%-20s %10.0f probes/s\n", modes[i].name, rate[i]);
    printf("checksum %ld\n", checksum);
    return 0;
}

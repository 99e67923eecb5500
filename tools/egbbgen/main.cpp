// egbbgen: solves endgames of three to five men and writes their bitbase table files.
//
//   egbbgen FOLDER MATERIAL...         materials as in the file names (krpkr, kqkp) or
//                                      3, 4, 5, all; writes FOLDER/<name>.w.cmp and .b.cmp
//   egbbgen --raw FOLDER MATERIAL...   also writes the solution as raw tables
//                                      (<name>.w.raw, <name>.b.raw: two bits a position,
//                                      the layout of the decoded table files)
//   egbbgen --fresh FOLDER MATERIAL... makes the named tables again even when present
//   egbbgen --check FOLDER MATERIAL... checks written tables one ply deep against
//                                      themselves and the tables they lead into
//   egbbgen --plan FOLDER MATERIAL...  writes FOLDER/Makefile instead: one target a table
//                                      (this program on that one material), after the
//                                      tables it needs, so that `make -C FOLDER -j N`
//                                      makes the set N at a time
//
// Tables that captures and promotions lead into are read from FOLDER, or made first when
// they are missing. A table whose two files are present and decode completely is not made
// again, so an interrupted run resumes where it stopped.
#include "check.h"
#include "material.h"
#include "solver.h"
#include "table_file.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <cstdio>
#include <string>
#include <vector>

using namespace egbbgen;

namespace {

using Clock = std::chrono::steady_clock;

const char* SIDE_LETTER[2] = {"w", "b"};

std::string file_of(const std::string& folder, const Material& m, int side, const char* ext)
{
    return folder + "/" + m.name() + "." + SIDE_LETTER[side] + ext;
}

bool contains(const std::vector<Material>& list, const Material& m)
{
    for (const Material& x : list)
        if (x == m) return true;
    return false;
}

// Appends m after everything it depends on.
void add_in_order(const Material& m, std::vector<Material>& order)
{
    if (contains(order, m)) return;
    for (const Material& s : successors(m)) add_in_order(s, order);
    order.push_back(m);
}

bool load_table(const std::string& folder, const Material& m, TableSet& set)
{
    RawTable raw[2];
    for (int side = 0; side < 2; side++)
        if (!read_table(file_of(folder, m, side, ".cmp"), m.positions() / 4, raw[side])) return false;
    for (int side = 0; side < 2; side++) set.add(m, side, std::move(raw[side]));
    return true;
}

bool write_raw(const std::string& path, const RawTable& raw)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(raw.data(), 1, raw.size(), f) == raw.size();
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) std::fprintf(stderr, "egbbgen: cannot write %s\n", path.c_str());
    return ok;
}

std::string duration(double seconds)
{
    char text[32];
    if (seconds < 90)
        std::snprintf(text, sizeof text, "%.0f s", seconds);
    else if (seconds < 5400)
        std::snprintf(text, sizeof text, "%.0f min", seconds / 60);
    else
        std::snprintf(text, sizeof text, "%.1f h", seconds / 3600);
    return text;
}

// Processor time of the run so far, in seconds.
double processor_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6;
}

int usage()
{
    std::fprintf(stderr, "usage: egbbgen [--raw|--fresh|--check|--plan] FOLDER MATERIAL...  (krpkr, kqkp, ... or 3, 4, 5, all)\n");
    return 1;
}

int check_tables(const std::string& folder, const std::vector<Material>& wanted)
{
    uint64_t faults = 0;
    for (const Material& m : wanted) {
        TableSet set;
        std::vector<Material> needed = successors(m);
        needed.push_back(m);
        for (const Material& s : needed) {
            if (!load_table(folder, s, set)) {
                std::printf("%s: cannot read the %s table\n", m.name().c_str(), s.name().c_str());
                return 2;
            }
        }
        CheckReport r = check_one_ply(m, set);
        std::printf("%s: %llu positions, %llu faults%s%s\n", m.name().c_str(), (unsigned long long)r.positions,
                    (unsigned long long)r.faults, r.faults ? ", first: " : "", r.first_fault.c_str());
        std::fflush(stdout);
        faults += r.faults;
    }
    return faults ? 3 : 0;
}

// The Makefile of a set: target <name>.done stands for a table made (or found whole) by
// this program, run on that material alone once the tables it leads into are done. A
// table already present is found whole in a moment, so make resumes an interrupted set.
int write_plan(const std::string& folder, const std::vector<Material>& order)
{
    std::error_code error;
    const std::string program = std::filesystem::canonical("/proc/self/exe", error).string();
    const std::string where = std::filesystem::absolute(folder, error).string();
    const std::string path = folder + "/Makefile";
    std::ofstream out(path);
    out << "# Written by egbbgen --plan: make -C " << where << " -j N makes these " << order.size()
        << " tables, N at a time.\n"
        << "EGBBGEN = " << program << "\nFOLDER = " << where << "\nTABLES = " << order.size() << "\n\n"
        << ".PHONY: all\nall:";
    for (const Material& m : order) out << " " << m.name() << ".done";
    out << "\n";
    for (const Material& m : order) {
        out << "\n" << m.name() << ".done:";
        for (const Material& s : successors(m)) out << " " << s.name() << ".done";
        out << "\n\t@echo \"egbbgen plan: " << m.name() << " started, $$(ls *.done 2>/dev/null | wc -l) of $(TABLES) done\"\n"
            << "\t$(EGBBGEN) $(FOLDER) " << m.name() << "\n\ttouch $@\n";
    }
    out.close();
    if (!out) {
        std::fprintf(stderr, "egbbgen: cannot write %s\n", path.c_str());
        return 2;
    }
    std::printf("egbbgen: %s: %zu tables; make them with: make -C %s -j 2\n", path.c_str(), order.size(),
                where.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int arg = 1;
    bool raw_out = false, fresh = false, check = false, plan = false;
    for (; arg < argc && argv[arg][0] == '-' && argv[arg][1] == '-'; arg++) {
        std::string option = argv[arg];
        if (option == "--raw") raw_out = true;
        else if (option == "--fresh") fresh = true;
        else if (option == "--check") check = true;
        else if (option == "--plan") plan = true;
        else return usage();
    }
    if (argc - arg < 2) return usage();
    const std::string folder = argv[arg++];
    init_generator();

    std::vector<Material> wanted;
    for (; arg < argc; arg++) {
        std::string word = argv[arg];
        Material m;
        if (word == "3" || word == "4" || word == "5" || word == "all") {
            for (int men = 3; men <= 5; men++)
                if (word == "all" || word == std::to_string(men))
                    for (const Material& x : materials_of(men)) wanted.push_back(x);
        } else if (parse_material(word, m)) {
            wanted.push_back(m);
        } else {
            std::fprintf(stderr, "egbbgen: %s is not a table of three to five men\n", word.c_str());
            return 1;
        }
    }
    if (check) return check_tables(folder, wanted);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "egbbgen: cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return 2;
    }
    std::vector<Material> order;
    for (const Material& m : wanted) add_in_order(m, order);
    if (plan) return write_plan(folder, order);

    // Tables already written and whole are kept; the rest is the work to do.
    TableSet set;
    std::vector<Material> todo;
    double total = 0;
    for (const Material& m : order) {
        TableSet probe_set;
        bool remake = (raw_out || fresh) && contains(wanted, m);
        if (!remake && load_table(folder, m, probe_set)) continue;
        todo.push_back(m);
        total += 2.0 * m.positions();
    }
    std::printf("egbbgen: %zu table(s) to make in %s, %zu present\n", todo.size(), folder.c_str(),
                order.size() - todo.size());
    std::fflush(stdout);

    const Clock::time_point start = Clock::now();
    double done = 0;
    for (const Material& m : todo) {
        std::vector<Material> needed = successors(m);
        set.keep_only(needed);
        for (const Material& s : needed) {
            if (set.has(s)) continue;
            if (!load_table(folder, s, set)) {
                std::fprintf(stderr, "egbbgen: cannot read the %s table in %s\n", s.name().c_str(), folder.c_str());
                return 2;
            }
        }
        const Clock::time_point table_start = Clock::now();
        const double table_processor_start = processor_seconds();
        const double work = 2.0 * m.positions();
        Clock::time_point last_report = table_start;
        auto progress = [&](double share) {
            Clock::time_point now = Clock::now();
            if (now - last_report < std::chrono::seconds(10)) return;
            last_report = now;
            double elapsed = std::chrono::duration<double>(now - start).count();
            double so_far = done + share * work;
            std::printf("%s: %.0f%% of the table, %.0f%% of the run, about %s left\n", m.name().c_str(),
                        100 * share, 100 * so_far / total, duration(elapsed * (total - so_far) / so_far).c_str());
            std::fflush(stdout);
        };
        RawTable raw[2];
        solve(m, set, raw, progress);
        uint64_t packed = 0;
        for (int side = 0; side < 2; side++) {
            uint64_t size = 0;
            if (!write_table(file_of(folder, m, side, ".cmp"), raw[side], &size)) return 2;
            if (raw_out && !write_raw(file_of(folder, m, side, ".raw"), raw[side])) return 2;
            packed += size;
        }
        done += work;
        double seconds = std::chrono::duration<double>(Clock::now() - table_start).count();
        std::printf("%s: %u positions a side, %.1f s (%.1f s of processor time), %llu raw bytes -> %llu compressed\n",
                    m.name().c_str(), m.positions(), seconds, processor_seconds() - table_processor_start,
                    2ull * (m.positions() / 4), (unsigned long long)packed);
        std::fflush(stdout);
        for (int side = 0; side < 2; side++) set.add(m, side, std::move(raw[side]));
    }
    // The figures of a benchmark run: wall time, processor time, peak memory.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("egbbgen: done in %s, %.1f s of processor time, peak memory %ld MB\n",
                duration(std::chrono::duration<double>(Clock::now() - start).count()).c_str(),
                processor_seconds(), usage.ru_maxrss / 1024);
    return 0;
}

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
//   egbbgen --list FOLDER MATERIAL...  makes nothing: lists the tables a run would make,
//                                      with their estimated time, memory and disk
//   egbbgen --help                     the usage
//
// Tables that captures and promotions lead into are read from FOLDER, or made first when
// they are missing. A table whose two files are present and decode completely is not made
// again, so an interrupted run resumes where it stopped.
#include "check.h"
#include "material.h"
#include "plan.h"
#include "solver.h"
#include "table_file.h"

#include <chrono>
#include <filesystem>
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

// Processor time of the run so far, in seconds.
double processor_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6;
}

const char USAGE[] =
    "usage: egbbgen [--list|--fresh|--raw|--check] FOLDER MATERIAL...\n"
    "Solves endgame tables and writes each as FOLDER/<material>.w.cmp and .b.cmp.\n"
    "MATERIAL: a table as the file names write it (krpkr, kqkp), or 3, 4, 5, all for every\n"
    "table of so many men. The tables that captures and promotions lead into are read from\n"
    "FOLDER, or made first when missing; a table whose two files are present and decode\n"
    "completely is kept, so an interrupted run resumes.\n"
    "  --list   make nothing: list the tables a run would make, each with its estimated\n"
    "           processor time, peak memory and disk, and the totals (a table counts as\n"
    "           present when its two files are there)\n"
    "  --fresh  make the named tables again even when present\n"
    "  --raw    also write the solutions as raw tables (<material>.w.raw, .b.raw: two bits a\n"
    "           position, the layout of a decoded table file)\n"
    "  --check  check the written tables one ply deep\n"
    "  --help   print this text\n";

// A wrong command line: one line, and the way to the whole usage.
int usage_error(const std::string& what)
{
    std::fprintf(stderr, "egbbgen: %s (egbbgen --help shows the usage)\n", what.c_str());
    return 1;
}

bool files_present(const std::string& folder, const Material& m)
{
    std::error_code error;
    return std::filesystem::is_regular_file(file_of(folder, m, 0, ".cmp"), error) &&
           std::filesystem::is_regular_file(file_of(folder, m, 1, ".cmp"), error);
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

}  // namespace

int main(int argc, char** argv)
{
    int arg = 1;
    bool raw_out = false, fresh = false, check = false, list = false;
    for (; arg < argc && argv[arg][0] == '-' && argv[arg][1] == '-'; arg++) {
        std::string option = argv[arg];
        if (option == "--raw") raw_out = true;
        else if (option == "--fresh") fresh = true;
        else if (option == "--check") check = true;
        else if (option == "--list") list = true;
        else if (option == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        } else return usage_error("no option " + option);
    }
    if (argc - arg < 2) return usage_error(argc - arg ? "no MATERIAL given" : "no FOLDER and MATERIAL given");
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
            return usage_error(word + " is not a table of three to five men");
        }
    }
    if (check) return check_tables(folder, wanted);
    std::vector<Material> order;
    for (const Material& m : wanted) add_in_order(m, order);
    if (list) {
        std::vector<Material> todo;
        for (const Material& m : order)
            if (((raw_out || fresh) && contains(wanted, m)) || !files_present(folder, m)) todo.push_back(m);
        print_plan(folder, todo, order.size() - todo.size());
        return 0;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "egbbgen: cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return 2;
    }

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
    if (!todo.empty()) {
        const Cost cost = total_cost(todo);
        std::printf("egbbgen: estimated %s of processor time, peak memory %s, %s on disk (--list shows each "
                    "table)\n",
                    duration(cost.seconds).c_str(), size_text(cost.peak_bytes).c_str(),
                    size_text(cost.disk_bytes).c_str());
    }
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
        std::printf("%s: %u positions a side to move, %.1f s (%.1f s of processor time), both sides %llu bytes raw "
                    "-> %llu bytes compressed\n",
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

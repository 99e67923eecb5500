// Cost model of the generator, fitted to measured runs on one core of a 2-core machine:
//
// - Processor time: nanoseconds a position (both sides to move). The 35 tables of three and
//   four men took 27-29 s for 172.6 million positions, about 162 ns; the four pawnless
//   five-man tables of the krpkr run 229 s for 838.7 million (157 to 410 ns, 273 on
//   average), krpkr itself 131 s for 655.7 million, 200 ns.
// - Memory: the solver holds a state byte for each position of both sides, a bit of pending
//   work for each, and at its end the first side's raw solution (2 bits a position): 2.5
//   bytes a position of one side. The tables it reads, its captures' and promotions', are
//   held raw, 2 bits a position of both sides, and the program itself takes about 3 MB. This
//   gives 19 MB for kqpk (measured 19), 23 for kppk (23) and 991 MB for krpkr (1019).
// - Disk: the compressed files took 10.3 % of the raw size (2 bits a position) for three and
//   four men, 17.4 % for the five five-man tables of the krpkr run.
#include "plan.h"

#include <algorithm>
#include <cstdio>

namespace egbbgen {

namespace {

constexpr double PROGRAM_BYTES = 3.0 * 1048576;

double nanoseconds_a_position(const Material& m)
{
    if (m.men() <= 4) return 162;
    return m.pawns() ? 200 : 273;
}

double raw_bytes(const Material& m)
{
    return 2.0 * (m.positions() / 4);  // both sides to move
}

// 1,234,567
std::string grouped(unsigned long long n)
{
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); i++) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

Cost estimate_cost(const Material& m)
{
    Cost c;
    c.seconds = 2.0 * m.positions() * nanoseconds_a_position(m) / 1e9;
    c.peak_bytes = PROGRAM_BYTES + 2.5 * m.positions();
    for (const Material& s : successors(m)) c.peak_bytes += raw_bytes(s);
    c.disk_bytes = raw_bytes(m) * (m.men() <= 4 ? 0.103 : 0.174);
    return c;
}

Cost total_cost(const std::vector<Material>& todo)
{
    Cost total;
    for (const Material& m : todo) {
        const Cost c = estimate_cost(m);
        total.seconds += c.seconds;
        total.disk_bytes += c.disk_bytes;
        total.peak_bytes = std::max(total.peak_bytes, c.peak_bytes);
    }
    return total;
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

std::string size_text(double bytes)
{
    char text[32];
    const double mb = bytes / 1048576;
    if (mb < 1)
        std::snprintf(text, sizeof text, "%.0f kB", bytes / 1024);
    else if (mb < 10)
        std::snprintf(text, sizeof text, "%.1f MB", mb);
    else if (mb < 10240)
        std::snprintf(text, sizeof text, "%.0f MB", mb);
    else
        std::snprintf(text, sizeof text, "%.1f GB", mb / 1024);
    return text;
}

void print_plan(const std::string& folder, const std::vector<Material>& todo, size_t present)
{
    std::printf("egbbgen --list: %zu table(s) to make in %s, %zu present and kept; nothing is made\n", todo.size(),
                folder.c_str(), present);
    if (todo.empty()) return;
    std::printf("estimates from the rates of measured runs on one core: processor time, peak memory of the "
                "process, disk of the two files\n");
    std::printf("%-6s %24s %15s %12s %10s\n", "table", "positions a side to move", "processor time", "peak memory",
                "disk");
    unsigned long long positions = 0;
    for (const Material& m : todo) {
        const Cost c = estimate_cost(m);
        positions += m.positions();
        std::printf("%-6s %24s %15s %12s %10s\n", m.name().c_str(), grouped(m.positions()).c_str(),
                    duration(c.seconds).c_str(), size_text(c.peak_bytes).c_str(), size_text(c.disk_bytes).c_str());
    }
    const Cost total = total_cost(todo);
    std::printf("%-6s %24s %15s %12s %10s\n", "total", grouped(positions).c_str(), duration(total.seconds).c_str(),
                size_text(total.peak_bytes).c_str(), size_text(total.disk_bytes).c_str());
    std::printf("(the total's peak memory is the largest of one table's: the tables are made one after the other)\n");
}

}  // namespace egbbgen

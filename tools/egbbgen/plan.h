// What a run of egbbgen will cost, before it starts: processor time, the peak memory of the
// process and the disk space of each table to make, estimated from the rates of measured runs
// (the README gives them), and the dry run that lists them.
#pragma once

#include "material.h"

#include <string>
#include <vector>

namespace egbbgen {

struct Cost {
    double seconds = 0;     // processor time of the solution of both sides to move
    double peak_bytes = 0;  // the process while it solves the table, the tables it reads included
    double disk_bytes = 0;  // the table's two compressed files
};

Cost estimate_cost(const Material& m);
// The costs of a run: seconds and disk summed, the peak memory the largest of one table.
Cost total_cost(const std::vector<Material>& todo);

// "27 s", "12 min", "3.4 h".
std::string duration(double seconds);
// "640 kB", "3.2 MB", "1019 MB", "11.3 GB" (units of 1024).
std::string size_text(double bytes);

// The dry run: each table to make with its estimated costs, in the order a run makes them,
// then the totals; `present` tables are kept.
void print_plan(const std::string& folder, const std::vector<Material>& todo, size_t present);

}  // namespace egbbgen

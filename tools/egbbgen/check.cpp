// One-ply consistency of a solved table.
#include "check.h"

#include "board.h"
#include "stored_form.h"

#include <cstdio>

namespace egbbgen {

namespace {

// The result a position must have given what its moves lead to.
int expected_result(const Pos& p, const TableSet& set, int& unknown)
{
    static Move moves[256];
    int count = legal_moves(p, moves);
    if (count == 0) return in_check(p) ? CODE_LOSS : CODE_DRAW;
    bool draw = false;
    for (int k = 0; k < count; k++) {
        const Pos& a = moves[k].after;
        int code = probe(set, a.side, a.king[0], a.king[1], a.code, a.sq);
        if (code < 0) unknown++;
        if (code == CODE_LOSS) return CODE_WIN;
        if (code != CODE_WIN) draw = true;
    }
    return draw ? CODE_DRAW : CODE_LOSS;
}

}  // namespace

CheckReport check_one_ply(const Material& m, const TableSet& set, uint32_t stride)
{
    CheckReport report;
    const uint32_t size = m.positions();
    for (int side = 0; side < 2; side++) {
        const RawTable* table = set.find(m.men(), m.record(side));
        if (!table) {
            report.faults++;
            report.first_fault = m.name() + ": table missing";
            return report;
        }
        for (uint32_t i = 0; i < size; i += stride) {
            Pos p;
            if (!decode_index(m, i, side, p)) continue;
            report.positions++;
            int unknown = 0;
            int want = expected_result(p, set, unknown);
            int have = raw_code(table->data(), i);
            if (want == have && unknown == 0) continue;
            if (report.faults++ == 0) {
                char text[160];
                std::snprintf(text, sizeof text, "%s side %d index %u: stored %d, moves give %d%s", m.name().c_str(),
                              side, i, have, want, unknown ? " (a successor table is missing)" : "");
                report.first_fault = text;
            }
        }
    }
    return report;
}

}  // namespace egbbgen

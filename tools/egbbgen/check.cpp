// One-ply consistency of a solved table.
#include "check.h"

#include "board.h"
#include "stored_form.h"

#include <algorithm>
#include <cstdio>

namespace egbbgen {

namespace {

int probe_at(const TableSet& set, const Pos& a, int& unknown)
{
    int code = probe(set, a.side, a.king[0], a.king[1], a.code, a.sq);
    if (code < 0) unknown++;
    return code;
}

// Whether the side to move wins (2), draws (1) or loses (0): results in an order to compare.
int rank_of(int code) { return code == CODE_WIN ? 2 : code == CODE_LOSS ? 0 : 1; }

// The result for its side to move of the position after a move: with the en-passant right
// a double step gives, the best of the stored position (when it has another legal move)
// and of each legal en-passant capture.
int result_after(const Move& move, const TableSet& set, int& unknown)
{
    Pos captures[2];
    int count = move.ep_slot < 0 ? 0 : en_passant_captures(move.after, move.ep_slot, captures);
    if (count == 0) return probe_at(set, move.after, unknown);
    int best = has_legal_move(move.after) ? rank_of(probe_at(set, move.after, unknown)) : 0;
    for (int k = 0; k < count; k++) best = std::max(best, 2 - rank_of(probe_at(set, captures[k], unknown)));
    return best == 2 ? CODE_WIN : best == 1 ? CODE_DRAW : CODE_LOSS;
}

// The result a position must have given what its moves lead to.
int expected_result(const Pos& p, const TableSet& set, int& unknown)
{
    static Move moves[256];
    int count = legal_moves(p, moves);
    if (count == 0) return in_check(p) ? CODE_LOSS : CODE_DRAW;
    bool draw = false;
    for (int k = 0; k < count; k++) {
        int code = result_after(moves[k], set, unknown);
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

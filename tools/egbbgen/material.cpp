// Material names, the loader's list of tables, and the tables one capture or promotion away.
#include "material.h"

#include "board.h"
#include "egbb/indexing.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace egbbgen {

namespace {

// Letter of each piece code as the file names spell it: codes 1 to 6 and the codes six higher
// share a letter, so a name shows colour only by where the second 'k' falls.
const char LETTERS[] = "_kqrbnpkqrbnp_";

// The material of these codes as the probe sees it: normalised by the indexing itself,
// on a placement where every man stands on a square of its own.
Material normalised(const int* codes, int n)
{
    // Slots past n stay 0, the same padding probe() gives get_index.
    int piece[3] = {0, 0, 0}, square[3] = {0, 0, 0};
    for (int i = 0; i < n; i++) piece[i] = codes[i], square[i] = 17 + i;
    // Kings on 0 and 63 and men on 17, 18 and 19 never share a square; only the record of the
    // result is read.
    POSITION_INDEX at = get_index(0, 0, 63, piece, square);
    Material m;
    m.n = n;
    // Dropping any side term (side times 14^n, as record() builds it) leaves just the codes.
    int record = at.record % (n == 1 ? 14 : n == 2 ? 196 : 2744);
    // Base-14 digits, last code lowest: a record of 65 with n = 2 gives code[1] = 9 and code[0] =
    // 4.
    for (int i = n - 1; i >= 0; i--) m.code[i] = record % 14, record /= 14;
    return m;
}

}  // namespace

int Material::pawns() const
{
    int count = 0;
    for (int i = 0; i < n; i++) count += type_of(code[i]) == PAWN;
    return count;
}

uint32_t Material::positions() const { return table_positions(code[0], code[1], code[2]); }

std::string Material::name() const
{
    std::string s = "k";
    for (int i = 0; i < n; i++) {
        // A colour change between neighbouring men is where the second king goes; table order puts
        // White's men first.
        if (i > 0 && colour_of(code[i]) != colour_of(code[i - 1])) s += 'k';
        s += LETTERS[code[i]];
    }
    // With no Black man the colour never changes, so the Black king comes last: codes {2} give
    // "kqk".
    if (colour_of(code[n - 1]) == WHITE) s += 'k';
    return s;
}

int Material::record(int side) const
{
    // Codes as base-14 digits behind the side, 14^n slots a side: side 1 with codes {4, 9} is 196
    // + 56 + 9 = 261.
    switch (n) {
    case 1:
        return side * 14 + code[0];
    case 2:
        return side * 196 + code[0] * 14 + code[1];
    default:
        return side * 2744 + code[0] * 196 + code[1] * 14 + code[2];
    }
}

bool Material::operator==(const Material& o) const
{
    // All three codes are compared, so unused slots must hold 0, as every builder here leaves
    // them.
    return n == o.n && std::equal(code, code + 3, o.code);
}

std::vector<Material> materials_of(int men)
{
    std::vector<Material> list;
    auto add = [&](int a, int b, int c) {
        Material m;
        m.code[0] = a, m.code[1] = b, m.code[2] = c;
        // Codes fill from the front, so the last nonzero one gives the count.
        m.n = c ? 3 : b ? 2 : 1;
        list.push_back(m);
    };
    if (men == 3)
        for (int p1 = 2; p1 <= 6; p1++) add(p1, 0, 0);
    if (men == 4) {
        // Two White men in non-decreasing code order, so each pair is listed once.
        for (int p1 = 2; p1 <= 6; p1++)
            for (int p2 = p1; p2 <= 6; p2++) add(p1, p2, 0);
        // A Black man whose type comes no earlier than the White one's.
        for (int p1 = 2; p1 <= 6; p1++)
            for (int p2 = p1 + 6; p2 <= 12; p2++) add(p1, p2, 0);
    }
    if (men == 5) {
        for (int p1 = 2; p1 <= 6; p1++)
            for (int p2 = p1; p2 <= 6; p2++)
                for (int p3 = p2; p3 <= 6; p3++) add(p1, p2, p3);
        // Two White men against any one Black man but the king.
        for (int p1 = 2; p1 <= 6; p1++)
            for (int p2 = p1; p2 <= 6; p2++)
                for (int p3 = 8; p3 <= 12; p3++) add(p1, p2, p3);
    }
    return list;
}

bool parse_material(const std::string& name, Material& out)
{
    // One to three men between and after the two kings.
    if (name.size() < 3 || name.size() > 5 || name[0] != 'k') return false;
    int codes[3], n = 0, colour = WHITE, kings = 1;
    for (size_t i = 1; i < name.size(); i++) {
        // Only the White letters are searched; the offset from LETTERS is the White code.
        const char* at = std::find(LETTERS + 2, LETTERS + 7, name[i]);
        if (name[i] == 'k') {
            if (++kings > 2) return false;
            // Letters after the second 'k' are Black's.
            colour = BLACK;
        } else if (at == LETTERS + 7 || n == 3) {
            return false;
        } else {
            codes[n++] = make_code(int(at - LETTERS), colour);
        }
    }
    // A name with one king or no men fails here.
    if (kings != 2 || n == 0) return false;
    out = normalised(codes, n);
    std::vector<Material> list = materials_of(n + 2);
    return std::find(list.begin(), list.end(), out) != list.end();
}

std::vector<Material> successors(const Material& m)
{
    std::vector<Material> next;
    auto add = [&](const int* codes, int n) {
        // Taking the only man leaves bare kings, which have no table.
        if (n == 0) return;
        Material s = normalised(codes, n);
        // A capture of either of two like men gives the same table; it is kept once.
        if (std::find(next.begin(), next.end(), s) == next.end()) next.push_back(s);
    };
    // Each pawn promoted (or none), then each man taken (or none): a pawn that captures
    // may promote on the same move.
    for (int promote = -1; promote < m.n; promote++) {
        // promote = -1 is the pass with no promotion; any other slot must hold a pawn.
        if (promote >= 0 && type_of(m.code[promote]) != PAWN) continue;
        for (int t : {QUEEN, ROOK, BISHOP, KNIGHT}) {
            int codes[3];
            std::copy(m.code, m.code + 3, codes);
            if (promote >= 0) codes[promote] = make_code(t, colour_of(m.code[promote]));
            if (promote >= 0) add(codes, m.n);
            for (int taken = 0; taken < m.n; taken++) {
                // The promoting pawn is not the man taken, so this pass gives captures that
                // promote.
                if (taken == promote) continue;
                int rest[3], k = 0;
                for (int j = 0; j < m.n; j++)
                    if (j != taken) rest[k++] = codes[j];
                add(rest, k);
            }
            // Without a promotion the type is unused, so one pass is enough.
            if (promote < 0) break;
        }
    }
    return next;
}

}  // namespace egbbgen

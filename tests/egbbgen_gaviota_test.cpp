// Every legal position of the five 3-man tables of the build, both sides to move, against
// the Gaviota tablebases of Debian's gaviotatb package, probed with its library.
#include "board.h"
#include "material.h"
#include "solver.h"
#include "table_file.h"

#include <gtb-probe.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace egbbgen;

namespace {

// Folder of the Gaviota 3- and 4-man tables; the test skips when it is absent and hands it to the
// probing library.
const char* GAVIOTA_FOLDER = "/usr/share/gaviotatb/gtb4";

TEST(Gaviota, ThreeMenTablesAgree)
{
    // The tables come from a package of their own; without it the comparison is skipped.
    const char* absent = getenv("OVRA_ABSENT");
    // OVRA_ABSENT is a comma-separated list, wrapped in commas so only a whole entry matches:
    // "x,gaviotatb" becomes ",x,gaviotatb,", which holds ",gaviotatb,".
    if (absent && (std::string(",") + absent + ",").find(",gaviotatb,") != std::string::npos)
        GTEST_SKIP() << "gaviotatb taken as missing; install with: sudo apt-get install gaviotatb";
    if (!std::filesystem::exists(GAVIOTA_FOLDER))
        GTEST_SKIP() << GAVIOTA_FOLDER << " is missing; install with: sudo apt-get install gaviotatb";
    init_generator();
    // The library is set up in order: path list, then tables with CP4 compression, then a 4 MiB
    // cache; teardown at the end runs in reverse.
    const char** paths = tbpaths_add(tbpaths_init(), GAVIOTA_FOLDER);
    tb_init(0, tb_CP4, paths);
    tbcache_init(4 * 1024 * 1024, 96);
    // The message ties bit value 2 of the availability mask to the 3-man tables.
    ASSERT_TRUE(tb_availability() & 2) << "the 3-man Gaviota tables are not in " << GAVIOTA_FOLDER;

    // Indexed by the generator's piece code (1 king through 6 pawn), giving Gaviota's piece
    // constant.
    const unsigned char TYPE[7] = {tb_NOPIECE, tb_KING, tb_QUEEN, tb_ROOK, tb_BISHOP, tb_KNIGHT, tb_PAWN};
    for (const Material& m : materials_of(3)) {
        TableSet set;
        for (int side = 0; side < 2; side++) {
            RawTable raw;
            std::string path = std::string(OVRA_BUILD_DIR) + "/egbb/" + m.name() + (side ? ".b.cmp" : ".w.cmp");
            // read_table takes m.positions() / 4 bytes: four two-bit results to a byte.
            ASSERT_TRUE(read_table(path, m.positions() / 4, raw)) << path;
            set.add(m, side, std::move(raw));
        }
        uint64_t compared = 0, differ = 0;
        for (int side = 0; side < 2; side++) {
            Pos p{side, {0, 0}, 1, {m.code[0], 0, 0}, {0, 0, 0}};
            for (int wk = 0; wk < 64; wk++) {
                for (int bk = 0; bk < 64; bk++) {
                    // Skips kings on the same or touching squares: file and rank differences both
                    // at most 1.
                    if (std::abs(wk % 8 - bk % 8) <= 1 && std::abs(wk / 8 - bk / 8) <= 1) continue;
                    for (int s = 0; s < 64; s++) {
                        // A pawn may not stand on the first or last rank (squares 0-7 and 56-63).
                        if (s == wk || s == bk || (m.code[0] == PAWN && (s < 8 || s > 55))) continue;
                        p.king[0] = wk, p.king[1] = bk, p.sq[0] = s;
                        // A position whose side not to move is in check is illegal and never
                        // probed.
                        if (opponent_in_check(p)) continue;
                        unsigned white_sq[3] = {unsigned(wk), unsigned(s), tb_NOSQUARE};
                        unsigned black_sq[2] = {unsigned(bk), tb_NOSQUARE};
                        unsigned char white_pc[3] = {tb_KING, TYPE[m.code[0]], tb_NOPIECE};
                        unsigned char black_pc[2] = {tb_KING, tb_NOPIECE};
                        unsigned info = 0;
                        ASSERT_TRUE(tb_probe_WDL_hard(side, tb_NOSQUARE, tb_NOCASTLE, white_sq, black_sq,
                                                      white_pc, black_pc, &info));
                        int code = probe(set, side, wk, bk, p.code, p.sq);
                        // Turns our side-to-move result into Gaviota's White view: side 1 with
                        // CODE_WIN gives (true) == (false), so tb_BMATE.
                        int white_result = code == CODE_DRAW ? tb_DRAW
                                           : (code == CODE_WIN) == (side == 0) ? tb_WMATE
                                                                                : tb_BMATE;
                        compared++;
                        // Every mismatch is counted, but only the first five are reported.
                        if (int(info) != white_result && differ++ < 5)
                            ADD_FAILURE() << m.name() << " side " << side << " wk " << wk << " bk " << bk
                                          << " man " << s << ": Gaviota " << info << ", ours " << code;
                    }
                }
            }
        }
        EXPECT_EQ(differ, 0u) << m.name();
        EXPECT_GT(compared, 300000u) << m.name();
    }
    tbcache_done();
    tb_done();
    tbpaths_done(paths);
}

}  // namespace

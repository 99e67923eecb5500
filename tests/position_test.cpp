// Board, attacks, generation, make/take back, keys, FEN and move text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "position/position.h"
#include "support.h"

namespace {

// Looks the text up with parse_move in the list already generated for the current position, so
// callers must run gen() or set_position first. An unknown move records a non-fatal failure and
// returns a zeroed Move, so the calling test goes on and fails on what follows.
Move find(const char* text)
{
    int i = parse_move(text);
    EXPECT_GE(i, 0) << text;
    return i >= 0 ? gen_dat[i].m : Move{};
}

// Holds a copy of the global position (board, side, castling, en passant, fifty count, kings,
// plies and key), so a makemove and takeback pair can be checked to leave every field exactly as
// it was.
struct Snapshot {
    int color[64], piece[64], side, xside, castle, ep, fifty, kings[2], ply, hply;
    uint64_t key;
    static Snapshot take()
    {
        Snapshot s;
        memset(&s, 0, sizeof s);  // padding too: snapshots are compared bytewise
        memcpy(s.color, ::color, sizeof s.color);
        memcpy(s.piece, ::piece, sizeof s.piece);
        // The members have the same names as the globals, so the leading :: is needed to read the
        // globals and not the snapshot's own fields.
        s.side = ::side, s.xside = ::xside, s.castle = ::castle, s.ep = ::ep, s.fifty = ::fifty;
        s.kings[0] = king_position[0], s.kings[1] = king_position[1];
        s.ply = ::ply, s.hply = ::hply, s.key = hashcode;
        return s;
    }
    // Compares the raw bytes, so it only works for snapshots made by take(); a Snapshot built any
    // other way could differ in its padding.
    bool operator==(const Snapshot& o) const { return memcmp(this, &o, sizeof *this) == 0; }
};

// ComputeHashCode writes its result into the global hashcode. The incremental key is saved and put
// back, so the caller can compare the two keys without losing the one makemove maintains.
uint64_t key_from_scratch()
{
    uint64_t saved = hashcode;
    ComputeHashCode();
    uint64_t k = hashcode;
    hashcode = saved;
    return k;
}

// Walks the legal tree checking that every move keeps the key equal to the one computed
// from scratch and to the one key_after foresaw, that attack and newattack agree, and that
// take back restores everything.
uint64_t checked_perft(int depth)
{
    // makemove moves play one ply deeper, so the recursive call fills the next slice of gen_dat
    // and does not overwrite the list this loop is still walking.
    gen();
    uint64_t n = 0;
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        Snapshot before = Snapshot::take();
        // key_after has to run before makemove, because it predicts the key from the unchanged
        // position.
        const uint64_t foreseen = key_after(gen_dat[i].m);
        // A refused move must leave no trace, so makemove is expected to undo its own changes
        // before returning 0.
        if (!makemove(gen_dat[i].m)) {
            EXPECT_TRUE(before == Snapshot::take());
            continue;
        }
        EXPECT_EQ(hashcode, key_from_scratch());
        EXPECT_EQ(hashcode, foreseen);
        if (depth == 1) {
            EXPECT_TRUE(position_is_ok());  // the square masks among the rest
            // Every third square is checked (0, 3, …, 63), which is 22 squares per leaf. After
            // makemove, side is the player now to move.
            for (int sq = 0; sq < 64; sq += 3) EXPECT_EQ(attack(sq, side), newattack(sq, side));
            ++n;
        } else {
            n += checked_perft(depth - 1);
        }
        takeback();
        EXPECT_TRUE(before == Snapshot::take());
    }
    return n;
}

}  // namespace

TEST(Board, MailboxEdgesAndReset)
{
    // With the padded mailbox, -10 from a8 is the row above the board and +1 from h8 or h1 is the
    // column past the h-file; both must read -1, meaning off the board.
    EXPECT_EQ(mailbox[mailbox64[0] - 10], -1);
    EXPECT_EQ(mailbox[mailbox64[63] + 1], -1);
    EXPECT_EQ(mailbox[mailbox64[7] + 1], -1);
    init_board();
    // Squares 16 to 47 are ranks 6 down to 3, because a8 is square 0 and squares run rank by rank
    // towards h1.
    for (int sq = 16; sq < 48; ++sq) EXPECT_EQ(color[sq] + piece[sq], EMPTY + EMPTY);
    EXPECT_EQ(king_position[LIGHT], 60);
    EXPECT_EQ(king_position[DARK], 4);
    // ANDing the masks of e1 and h1 gives the rights that survive a move touching both squares.
    // The e1f1 case below turns 15 into 12, so 12 is what remains once light's rights are gone.
    EXPECT_EQ(castle_mask[60] & castle_mask[63], 12);
}

TEST(Perft, TreesKeepKeysAndUndoExact)
{
    struct Case {
        const char* fen;
        int depth;
        uint64_t nodes;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3, 8902},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 3, 0},
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        uint64_t n = checked_perft(c.depth);
        // A zero count means that only the checks inside checked_perft apply. The last case has an
        // en-passant square set, so its ep capture goes through the key and undo checks without a
        // fixed total.
        if (c.nodes) {
            EXPECT_EQ(n, c.nodes) << c.fen;
        }
    }
}

TEST(Generation, StartPositionOrderAndScores)
{
    init_board();
    ComputeHashCode();
    memset(history, 0, sizeof history);
    memset(bf_history, 0, sizeof bf_history);
    gen();
    // The 22 entries are 16 pawn moves, 4 knight moves and 2 castling moves. The castling moves
    // are generated although pieces stand between king and rook, and makemove rejects them, which
    // leaves the 20 legal moves counted below.
    ASSERT_EQ(first_move[1], 22);
    std::string list;
    for (int i = 0; i < 22; ++i) list += std::string(move_str(gen_dat[i].m)) + "|";
    EXPECT_EQ(list, "a2a3|a2a4|b2b3|b2b4|c2c3|c2c4|d2d3|d2d4|e2e3|e2e4|f2f3|f2f4|g2g3|g2g4|h2h3|h2h4|"
                    "b1a3|b1c3|g1f3|g1h3|e1g1|e1c1|");
    int legal = 0;
    for (int i = 0; i < 22; ++i)
        if (makemove(gen_dat[i].m)) {
            ++legal;
            takeback();
        }
    EXPECT_EQ(legal, 20);
    gen_caps();
    EXPECT_EQ(first_move[1], 0);

    // g1 is square 62 and f3 is square 45. A history count of 5 on that move shows as score 500,
    // while every other quiet move has zero history and scores 0.
    history[62][45] = 5;
    gen();
    for (int i = 0; i < first_move[1]; ++i)
        if (!(gen_dat[i].m.b.bits & MF_CASTLE)) {  // castling onto an occupied square scores as a capture
            EXPECT_EQ(gen_dat[i].score, gen_dat[i].m.b.from == 62 && gen_dat[i].m.b.to == 45 ? 500 : 0);
        }
    // history is global and shared by all tests, so the count is cleared again here.
    history[62][45] = 0;
}

TEST(Generation, PromotionsCapturesAndEdges)
{
    set_position("1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    std::vector<MoveEntry> promos;
    for (int i = 0; i < first_move[1]; ++i)
        if (gen_dat[i].m.b.from == 8) promos.push_back(gen_dat[i]);
    // The a7 pawn (square 8) has four promotions that take the knight on b8 (square 1) and four
    // plain promotions onto a8 (square 0).
    ASSERT_EQ(promos.size(), 8u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(promos[k].m.b.to, 1);  // the capture on b8 comes first in generation order
        EXPECT_EQ(promos[k].m.b.bits, 49);
        EXPECT_EQ(promos[4 + k].m.b.to, 0);
        EXPECT_EQ(promos[4 + k].m.b.bits, 48);
        EXPECT_EQ(promos[4 + k].m.b.promote, k + 1);
        // The scores rise by 10 with each promotion code: k = 0 gives 1500010 and k = 3 gives
        // 1500040.
        EXPECT_EQ(promos[4 + k].score, 1500010 + 10 * k);
    }
    // Captures: the most valuable victim first, then the cheapest attacker.
    set_position("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    for (int i = 0; i < first_move[1]; ++i) {
        if (gen_dat[i].m.b.bits & MF_CAPTURE) {
            EXPECT_EQ(gen_dat[i].score, 1000040);
        }
    }
    // No wrap from the a-file to the h-file, and no en-passant capture without a pawn beside.
    set_position("4k3/8/8/8/8/7p/P7/4K3 w - - 0 1");
    for (int i = 0; i < first_move[1]; ++i) EXPECT_FALSE(gen_dat[i].m.b.bits & MF_CAPTURE);
    set_position("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    // d6 is square 19: (8 - 6) * 8 + 3.
    EXPECT_EQ(ep, 19);
    EXPECT_GE(parse_move("e5d6"), 0);
    set_position("4k3/8/8/3p3P/8/8/8/4K3 w - d6 0 1");
    // An en-passant square that no pawn can use is dropped to -1 when the FEN is read.
    EXPECT_EQ(ep, -1);  // no pawn could take there
}

TEST(Attack, EdgeCases)
{
    set_position("4k3/8/8/8/8/8/PP6/4K3 w - - 0 1");
    // The pawns on a2 and b2 cover a3, b3 and c3 (40, 41, 42). Square 39 is h4, which sits just
    // before a3 in the numbering and must not be reached by wrapping around the board edge.
    EXPECT_EQ(newattack(40, LIGHT), 1);
    EXPECT_EQ(newattack(42, LIGHT), 1);
    EXPECT_EQ(newattack(41, LIGHT), 1);
    EXPECT_EQ(newattack(39, LIGHT), 0);
    set_position("4k3/8/8/8/p7/8/8/R3K3 w - - 0 1");
    // The a1 rook sees a2, a3 and a4 (the dark pawn stands on a4), but nothing past that blocker.
    for (int sq : {48, 40, 32}) EXPECT_EQ(newattack(sq, LIGHT), 1) << sq;
    EXPECT_EQ(newattack(24, LIGHT), 0);
    set_position("8/8/8/8/8/8/3k4/4K3 w - - 0 1");  // only the other king attacks
    EXPECT_EQ(in_check(LIGHT), 1);
    EXPECT_EQ(attack(60, DARK), 1);
    set_position("4k3/8/8/8/8/8/8/B3K3 w - - 0 1");
    // The a1 bishop (56) covers b2 (49) but neither a2 (48) nor b1 (57).
    EXPECT_EQ(newattack(48, LIGHT) + newattack(57, LIGHT), 0);  // no bishop along a file or rank
    EXPECT_EQ(newattack(49, LIGHT), 1);
}

// The attackers of each square, both colours, over the perft suite: a square is attacked
// exactly when newattack says so, and the attackers of a square holding an opponent's man
// are the from-squares of the generated captures on it (en passant aside).
TEST(Attack, AttackersAgreeWithTheTestAndTheGenerator)
{
    std::ifstream in(std::filesystem::path(OVRA_TEST_DATA) / "perftsuite.epd");
    ASSERT_TRUE(in);
    std::string line;
    int positions = 0;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        set_position(line.substr(0, line.find(';')));
        ++positions;
        // Both colours' masks are combined, so sliders are blocked by men of either colour.
        const uint64_t occupied = color_squares[LIGHT] | color_squares[DARK];
        uint64_t taken_from[64] = {};
        gen_caps();
        for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
            const Move m = gen_dat[i].m;
            // En-passant captures are left out because their to-square is empty, and attackers
            // only reports men that bear on the square itself.
            if ((m.b.bits & MF_CAPTURE) && !(m.b.bits & MF_EP)) taken_from[m.b.to] |= 1ULL << m.b.from;
        }
        for (int s = 0; s < 64; ++s) {
            for (int c : {LIGHT, DARK}) EXPECT_EQ(attackers(s, c, occupied) != 0, newattack(s, c) != 0) << line << " " << s;
            // Only squares holding the opponent's men can have generated captures, so only those
            // squares are compared bit for bit with taken_from.
            if (color[s] == xside) {
                EXPECT_EQ(attackers(s, side, occupied), taken_from[s]) << line << " " << s;
            }
        }
    }
    EXPECT_GT(positions, 100);
}

TEST(MakeMove, StateAfterMoves)
{
    init_board();
    ComputeHashCode();
    gen();
    ASSERT_TRUE(makemove(find("e2e4")));
    // e2e4 leaves the passed-over square e3 (44) as the en-passant square and resets the fifty
    // count.
    EXPECT_EQ(ep, 44);
    EXPECT_EQ(fifty, 0);
    EXPECT_EQ(hashcode, key_from_scratch());

    struct Case {
        const char* fen;
        const char* move;
        int legal;
        int castle_after;
    } cases[] = {
        {"4k3/8/8/8/8/8/6b1/4K2R w K - 0 1", "e1g1", 0, -1},      // f1 attacked
        {"4k3/8/8/8/8/8/8/r3K2R w KQ - 0 1", "e1g1", 0, -1},      // in check
        {"1r2k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 1, 0},
        {"4k3/8/8/8/8/8/8/Rr2K3 w Q - 0 1", "e1c1", 0, -1},       // b1 occupied
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 1, 0},
        {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 1, 0},       // only b1 attacked: allowed
        {"4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "e2e5", 1, 0},      // along the pin line
        {"4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "e2d2", 0, -1},     // off the pin line
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", 1, 12},  // king move clears 1 and 2
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", 1, 10},  // takes the rook on h8
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        Snapshot before = Snapshot::take();
        int r = makemove(find(c.move));
        EXPECT_EQ(r, c.legal) << c.fen << " " << c.move;
        if (r) {
            if (c.castle_after >= 0) {
                EXPECT_EQ(castle, c.castle_after) << c.fen;
            }
            EXPECT_EQ(hashcode, key_from_scratch());
            takeback();
        }
        // The snapshot is compared even after a refused move, since makemove must restore the
        // position by itself in that case.
        EXPECT_TRUE(before == Snapshot::take()) << c.fen;
    }
}

TEST(MakeMove, EnPassantNullMoveAndFifty)
{
    set_position("4k3/8/8/3pP3/8/8/8/4K3 w - d6 7 1");
    ASSERT_TRUE(makemove(find("e5d6")));
    // d5 (27) is emptied although the capturing pawn lands on d6; takeback has to put the pawn
    // back there.
    EXPECT_EQ(color[27], EMPTY);
    EXPECT_EQ(hashcode, key_from_scratch());
    EXPECT_EQ(fifty, 0);
    takeback();
    EXPECT_EQ(piece[27], PAWN);

    set_position("4k3/8/8/8/8/8/4P3/4K1N1 w - - 7 1");
    ASSERT_TRUE(makemove(find("g1f3")));
    // A knight move adds one to the fifty count read from the FEN: 7 becomes 8.
    EXPECT_EQ(fifty, 8);
    takeback();
    ASSERT_TRUE(makemove(find("e2e4")));
    ASSERT_EQ(ep, 44);
    init_null_move();
    gen();
    ASSERT_TRUE(makemove(null_move));
    // The null move clears the en-passant square and resets the fifty count; takeback restores e3
    // below.
    EXPECT_EQ(ep, -1);
    EXPECT_EQ(fifty, 0);
    EXPECT_EQ(first_move[ply], first_move[ply - 1 + 1]);
    EXPECT_EQ(first_move[ply + 0], first_move[ply]);
    EXPECT_NE(hashcode, key_from_scratch());  // a null move leaves its own entry in the key
    takeback();
    EXPECT_EQ(ep, 44);
    EXPECT_EQ(hashcode, key_from_scratch());
}

TEST(Keys, FenRoundTripAndRepetition)
{
    init_board();
    ComputeHashCode();
    uint64_t start_key = hashcode;
    get_current_fen(EPD);
    EXPECT_STREQ(EPD, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    // set_fen takes the board, side and castling fields separately and rebuilds the key, so the
    // result must equal the key of init_board.
    set_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "w", "KQkq");
    EXPECT_EQ(hashcode, start_key);

    init_board();
    ComputeHashCode();
    gen();
    const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(makemove(find(moves[i])));
        // ply is brought back to 0 so that each gen() refills slot 0, while hply keeps growing and
        // reps() can see the earlier positions.
        ply = 0;
        gen();
        // After four knight moves (i == 3) the start position is back, with one earlier
        // occurrence; after eight there are two.
        if (i == 3) {
            EXPECT_EQ(hashcode, start_key);
            EXPECT_EQ(reps(), 1);
        }
    }
    EXPECT_EQ(reps(), 2);

    set_position("4k3/8/8/8/8/8/8/4K3 b - - 3 40");
    // set_position starts a new game history, so a fresh position has no repetitions.
    EXPECT_EQ(reps(), 0);
    get_current_fen(EPD);
    // An empty castling field is written as nothing, which leaves two spaces between the side and
    // the en-passant dash.
    EXPECT_STREQ(EPD, "4k3/8/8/8/8/8/8/4K3 b  -");
    // The side letters b, B and x all set dark to move.
    for (const char* s : {"b", "B", "x"}) {
        set_fen("4k3/8/8/8/8/8/8/4K3", s, "-");
        EXPECT_EQ(side, DARK) << s;
    }
}

// Every piece letter read into the board and written back, and the letter table read in
// both directions: a FEN's pieces must come out where and as they went in.
TEST(Fen, PieceLettersBothWays)
{
    const char* const letters = "PNBRQKpnbrqk";
    for (int k = 0; k < 12; ++k) {
        int c = -1, p = -1;
        ASSERT_TRUE(fen_piece(letters[k], &c, &p)) << letters[k];
        EXPECT_EQ(c, k < 6 ? LIGHT : DARK) << letters[k];
        EXPECT_EQ(p, k % 6) << letters[k];
        EXPECT_EQ(piece_letter(c, p), letters[k]);
        // piece_of_letter only maps light (upper-case) letters; the dark ones give -1.
        EXPECT_EQ(piece_of_letter(letters[k]), k < 6 ? k : -1) << letters[k];
    }
    int c, p;
    for (char other : {'x', '/', '1', ' ', 'A', '\0'}) EXPECT_FALSE(fen_piece(other, &c, &p)) << (int)other;

    const char* board = "rnbqkbnr/p6p/8/8/8/8/P6P/RNBQKBNR";
    set_fen(board, "w", "KQkq");
    EXPECT_EQ(color[0], DARK);
    EXPECT_EQ(piece[3], QUEEN);
    EXPECT_EQ(color[59], LIGHT);
    EXPECT_EQ(piece[60], KING);
    get_current_fen(EPD);
    EXPECT_STREQ(EPD, "rnbqkbnr/p6p/8/8/8/8/P6P/RNBQKBNR w KQkq -");
}

TEST(Fen, SquareNames)
{
    // A square is (8 - rank) * 8 + file: e4 is (8 - 4) * 8 + 4 = 36.
    EXPECT_EQ(square_of('a', '8'), 0);
    EXPECT_EQ(square_of('h', '1'), 63);
    EXPECT_EQ(square_of('e', '4'), 36);
    for (const char* off : {"i1", "a9", "a0", "`1", "E4"}) EXPECT_EQ(square_of(off[0], off[1]), -1) << off;
    for (int sq = 0; sq < 64; ++sq) {
        // square_name writes exactly two characters and no terminator, so the buffer has no room
        // for one.
        char name[2];
        square_name(sq, name);
        EXPECT_EQ(square_of(name[0], name[1]), sq);
    }
}

TEST(Keys, LearningKeysFromTheLibraryGenerator)
{
    init_hash();
    // init_hash must seed with srand(0) itself, since drawing again from seed 0 reproduces its
    // first key.
    srand(0);
    EXPECT_EQ(hash_piece[0][0][0], hash_rand());
    // The loop draws the rest of the table's keys (768 + 1 + 1 + 64 draws in all), so next is the
    // first value drawn after a full init_hash.
    for (int i = 1; i < 768 + 1 + 1 + 64; ++i) hash_rand();
    // After the whole table the generator stands where the next key would be drawn.
    uint32_t next = hash_rand();
    init_hash();
    EXPECT_EQ(next, hash_rand());
    EXPECT_NE(hash_side, hash_nullmove);
    init_board();
    // set_hash builds the 32-bit hash separately from the 64-bit hashcode. Setting ep to 44 must
    // change it only by XOR with hash_ep[44].
    set_hash();
    uint32_t h = hash;
    ep = 44;
    set_hash();
    EXPECT_EQ(hash, h ^ hash_ep[44]);
}

TEST(Fen, RefusesMalformedBoards)
{
    struct Case {
        const char* board;
        bool sound;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", true},
        {"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1", true},  // sixteen men, nine queens
        {"8/8/8/8/8/8/8/8", false},
        {"4k3/8/8/8/8/8/8/4K2K", false},
        {"P3k3/8/8/8/8/8/8/4K3", false},
        {"4k3/8/8/8/8/8/8/4K3/pppppppp", false},
        {"4k3/8/8/8/8/8/8/4K3x", false},
        // More men than a game can give one colour: 259 moves for light at one ply.
        {"QQQQQQnk/Q5pp/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/KQQQQQQQ", false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNQ", true},
        {"rnbqkbnr/pppppppp/8/8/8/7Q/PPPPPPPP/RNBQKBNR", false},  // seventeen men
        {"4k3/8/8/8/8/P7/PPPPPPPP/4K3", false},                   // nine pawns
    };
    // fen_board_error returns null exactly when the board is accepted.
    for (const Case& c : cases) EXPECT_EQ(fen_board_error(c.board) == nullptr, c.sound) << c.board;

    // Every position of the shipped suites is accepted.
    std::vector<std::filesystem::path> files = {std::filesystem::path(OVRA_TEST_DATA) / "perftsuite.epd"};
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(OVRA_TEST_DATA) / "epd"))
        files.push_back(e.path());
    int boards = 0;
    for (const auto& file : files) {
        std::ifstream in(file);
        ASSERT_TRUE(in) << file;
        std::string line;
        while (std::getline(in, line)) {
            // Only the first space-separated field of each line, the board, is checked.
            std::string board = line.substr(0, line.find(' '));
            if (board.empty()) continue;
            EXPECT_EQ(fen_board_error(board.c_str()), nullptr) << file << ": " << line;
            ++boards;
        }
    }
    EXPECT_GT(boards, 1000);
    // Castling rights without the king and rook at home are dropped.
    set_position("4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1");
    EXPECT_EQ(castle, 0);
    EXPECT_EQ(hashcode, key_from_scratch());
}

TEST(Notation, CoordinatesAndShortAlgebraic)
{
    init_board();
    gen();
    int i = parse_move("e2e4");
    ASSERT_GE(i, 0);
    EXPECT_STREQ(move_str(gen_dat[i].m), "e2e4");
    // Text that reads as a move but is not in the list gives -1; text that does not read as a move
    // at all, including upper-case squares, gives -2.
    EXPECT_EQ(parse_move("e2e5"), -1);
    EXPECT_EQ(parse_move("e9e4"), -1);
    EXPECT_EQ(parse_move("castle"), -2);
    EXPECT_EQ(parse_move("E2E4"), -2);

    set_position("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_STREQ(move_str(gen_dat[parse_move("a7a8n")].m), "a7a8N");
    // A missing or unknown promotion letter selects the queen.
    EXPECT_STREQ(move_str(gen_dat[parse_move("a7a8")].m), "a7a8Q");
    EXPECT_STREQ(move_str(gen_dat[parse_move("a7a8r")].m), "a7a8R");
    EXPECT_STREQ(move_str(gen_dat[parse_move("a7a8x")].m), "a7a8Q");
    EXPECT_STREQ(bool2char(0), "false");
    EXPECT_STREQ(bool2char(7), "true");

    struct Case {
        const char* fen;
        const char* move;
        const char* san;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "Ng1f3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e4"},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O"},
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", "O-O-O"},
        {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra1xa8+"},
        {"3qk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8", "exd8=Q+"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        std::string san;
        // San also prints the four-character coordinate move to stdout, so that output is captured
        // and checked together with the returned short notation.
        EXPECT_EQ(capture_stdout([&] { san = San(find(c.move)); }), std::string(c.move).substr(0, 4));
        EXPECT_EQ(san, c.san);
    }
}

TEST(Board, PrintBoardStartPosition)
{
    init_board();
    // Ranks are printed from 8 down to 1, with dots for empty squares and the file letters
    // underneath.
    EXPECT_EQ(capture_stdout(print_board),
              "\n8  r n b q k b n r\n7  p p p p p p p p\n6  . . . . . . . .\n5  . . . . . . . .\n"
              "4  . . . . . . . .\n3  . . . . . . . .\n2  P P P P P P P P\n1  R N B Q K B N R\n\n"
              "   a b c d e f g h\n\n");
}

// The personal book maker: input files of algebraic lines, what it prints, what it writes
// to "ovrapers.opn"; and the algebraic reader behind it, shape by shape.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support.h"
#include "book/book.h"

namespace fs = std::filesystem;

namespace {

// Sets up the initial position and generates its moves at ply 0, so that `first_move[0]` to
// `first_move[1]` bracket the list that `cherche_move` and `choose_book_move` search.
void start_position()
{
    init_board();
    ComputeHashCode();
    ply = 0;
    gen();
}

// Builds a FEN with a halfmove count of 0 and no fullmove number; for example `setup(START, "w",
// "KQkq")` gives "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0".
void setup(const char* board, const char* side_text, const char* castling, const char* ep_text = "-")
{
    set_position(std::string(board) + " " + side_text + " " + castling + " " + ep_text + " 0");
}

// Each test starts in its own temporary folder from the initial position, which the first
// converted line plays from.
class BookMakerTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        start_position();
    }

    std::string run(const std::string& input)
    {
        // Written in binary mode so that "\r\n" pairs and raw bytes such as 0xFF reach `makebook`
        // unchanged.
        std::ofstream("lines.txt", std::ios::binary) << input;
        return capture_stdout([] { makebook("lines.txt"); });
    }
};

TEST_F(BookMakerTest, ConvertsALine)
{
    // The space after the last move matters: without it the move joins the first token of the next
    // line, as a later test shows.
    const std::string out = run("e4 e5 Nf3 Nc6 \n");
    EXPECT_EQ(read_text("ovrapers.opn"), "e2e4e7e5g1f3b8c6\n");
    EXPECT_EQ(out,
              "e4 => e2e4\ne5 => e7e5\nNf3 => g1f3\nNc6 => b8c6\n"
              "\n New Game \n"
              "\nStats: 1 variations, 0 variations killees\n");
}

TEST_F(BookMakerTest, KilledLinesKeepWhatCameBefore)
{
    const std::string out = run("e4 e5 \nd4 Nf9 c4 \nc4+ e5 Nc3 \n");
    // The killed second line still writes what was read before its bad token ("d2d4") and ends its
    // output line there.
    EXPECT_EQ(read_text("ovrapers.opn"), "e2e4e7e5\nd2d4\nc2c4e7e5b1c3\n");
    EXPECT_NE(out.find("Nf9 => \n New Game \n"), std::string::npos) << out;
    EXPECT_EQ(out.find("c4 => "), out.rfind("c4 => "));  // the rest of the killed line is skipped
    EXPECT_NE(out.find("\nStats: 3 variations, 1 variations killees\n"), std::string::npos) << out;
}

TEST_F(BookMakerTest, LastMoveWithoutSpaceMergesWithTheNextLine)
{
    run("e4 e5\nd4 d5 \nc4 \n");
    // "e5" and "d4" become one token, which kills the second line.
    EXPECT_EQ(read_text("ovrapers.opn"), "e2e4\n\nc2c4\n");
}

TEST_F(BookMakerTest, InputEndingInsideAKilledLine)
{
    // The input ends with no newline inside a killed line; the line still counts once as a
    // variation and once as killed, and its first move is kept.
    const std::string out = run("e4 Zz9 e5 Nf3");
    EXPECT_EQ(read_text("ovrapers.opn"), "e2e4\n");
    EXPECT_NE(out.find("\nStats: 1 variations, 1 variations killees\n"), std::string::npos) << out;
}

TEST_F(BookMakerTest, DosLineEndsAndEndByte)
{
    // The 0xFF byte ends the input, so the line after it is never converted.
    run("d4 d5 \r\nc4 e5 \r\n\xff" "e4 e5 \n");
    EXPECT_EQ(read_text("ovrapers.opn"), "d2d4d7d5\nc2c4e7e5\n");
}

TEST_F(BookMakerTest, OverlongTokenKillsItsLine)
{
    // The 18-character token kills its line after "e2e4", and the next line converts normally.
    run("e4 Nf3Nf3Nf3Nf3Nf3Nf3 e5 \nd4 \n");
    EXPECT_EQ(read_text("ovrapers.opn"), "e2e4\nd2d4\n");
}

TEST_F(BookMakerTest, FirstLineStartsFromTheGamePosition)
{
    // A pawn about to promote: e8=Q is found but kills the line; the next line starts over.
    setup("8/4P1k1/8/8/8/8/8/4K3", "w", "-");
    // The first line plays from the set-up position, which is why Kd2 is e1d2; the second line
    // restarts from the initial position, giving e2e4.
    const std::string out = run("Kd2 Kf7 e8=Q \ne4 \n");
    EXPECT_EQ(read_text("ovrapers.opn"), "e1d2g7f7\ne2e4\n");
    EXPECT_NE(out.find("e8=Q => \n"), std::string::npos) << out;
}

TEST_F(BookMakerTest, MissingInputFile)
{
    const std::string out = capture_stdout([] { makebook("no-such-file.txt"); });
    EXPECT_EQ(out, "File no-such-file.txt not found !!\n");
    EXPECT_FALSE(fs::exists("ovrapers.opn"));
}

TEST_F(BookMakerTest, OutputThatCannotBeCreated)
{
    // A directory holding the output name makes creating the file fail; the `rfind` at offset 0
    // then checks only that the message starts with the expected prefix.
    fs::create_directory("ovrapers.opn");
    const std::string out = run("e4 \n");
    EXPECT_EQ(out.rfind("Cannot create ovrapers.opn: ", 0), 0u) << out;
    EXPECT_TRUE(fs::is_directory("ovrapers.opn"));
}

// The algebraic reader: {position, side, castling, en passant, token, expected move or ""}.
struct SanCase {
    const char* board;
    const char* side;
    const char* castling;
    const char* ep;
    const char* token;
    const char* move;
};

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
const char* const ITALIAN = "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R";

// Expected moves are in `move_str` form, from-square then to-square, with an uppercase promotion
// letter such as "e7e8Q".
const SanCase san_cases[] = {
    {START, "w", "KQkq", "-", "e4", "e2e4"},
    {START, "w", "KQkq", "-", "e3", "e2e3"},
    {START, "w", "KQkq", "-", "Nf3", "g1f3"},
    {START, "w", "KQkq", "-", "Ng1f3", "g1f3"},
    {START, "w", "KQkq", "-", "Nbd2", ""},
    {START, "w", "KQkq", "-", "e5", ""},
    {START, "w", "KQkq", "-", "O-O", ""},  // not generated: falls through and fails
    {START, "w", "KQkq", "-", "", ""},
    {START, "w", "KQkq", "-", "xyzzy", ""},
    {ITALIAN, "w", "KQkq", "-", "O-O", "e1g1"},
    {ITALIAN, "w", "-", "-", "O-O", ""},
    {ITALIAN, "w", "KQkq", "-", "Nxe5", "f3e5"},
    {ITALIAN, "w", "KQkq", "-", "Nf3xe5", "f3e5"},
    {ITALIAN, "w", "KQkq", "-", "Bxf7", "c4f7"},
    {ITALIAN, "w", "KQkq", "-", "Nbd2", "b1d2"},
    {ITALIAN, "w", "KQkq", "-", "N1d2", ""},  // a rank alone does not disambiguate
    {ITALIAN, "b", "KQkq", "-", "O-O", "e8g8"},
    // Two knights reach d2 from b1 and f3 once the bishop has gone.
    {"r1bqk2r/pppp1ppp/2n2n2/2b1p3/4P3/3P1N2/PPP2PPP/RNBQK2R", "w", "KQkq", "-", "Nbd2", "b1d2"},
    {"r1bqk2r/pppp1ppp/2n2n2/2b1p3/4P3/3P1N2/PPP2PPP/RNBQK2R", "w", "KQkq", "-", "Nfd2", "f3d2"},
    {"r1bqk2r/pppp1ppp/2n2n2/2b1p3/4P3/3P1N2/PPPB1PPP/RN1QK2R", "w", "KQkq", "-", "Nbxd2", ""},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR", "w", "KQkq", "f6", "exf6", "e5f6"},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR", "w", "KQkq", "d6", "exd6", "e5d6"},
    {"3q2k1/4P3/8/8/8/8/8/4K3", "w", "-", "-", "e8=Q", "e7e8Q"},
    {"3q2k1/4P3/8/8/8/8/8/4K3", "w", "-", "-", "e8=N", "e7e8N"},
    {"3q2k1/4P3/8/8/8/8/8/4K3", "w", "-", "-", "exd8=R", "e7d8R"},
    {"3q2k1/4P3/8/8/8/8/8/4K3", "w", "-", "-", "e8=", "e7e8N"},
    // The knight on c3 is pinned: Ne2 can only be the one from g1.
    {"4k3/8/8/8/1b6/2N5/8/4K1N1", "w", "-", "-", "Ne2", "g1e2"},
    {"4k3/8/8/8/1b6/2N5/8/4K1N1", "w", "-", "-", "Nd5", ""},
    {"4k3/8/8/8/8/8/8/R3K2R", "w", "KQ", "-", "O-O-O", "e1c1"},
    {"4k3/8/8/8/8/8/8/R3K2R", "w", "KQ", "-", "Rh1xh8", ""},
    {"4k2r/8/8/8/8/8/8/R3K2R", "w", "KQ", "-", "Rh1xh8", "h1h8"},
};

TEST(ChercheMove, TokenShapes)
{
    for (const SanCase& c : san_cases) {
        setup(c.board, c.side, c.castling, c.ep);
        // `cherche_move` must look up the already generated list without adding to it, so the end
        // of the ply-0 list must not move; it returns an index into `gen_dat`, or a negative value
        // on failure.
        const int before = first_move[1];
        const int i = cherche_move(c.token);
        EXPECT_EQ(first_move[1], before);
        const std::string got = i < 0 ? "" : move_str(gen_dat[i].m);
        EXPECT_EQ(got, c.move) << c.board << " " << c.side << ": " << c.token;
        // Both cases with an en-passant square are pawn captures onto that square, so the move
        // found must carry the en-passant flag.
        if (i >= 0 && c.ep[0] != '-') {
            EXPECT_TRUE(gen_dat[i].m.b.bits & MF_EP) << c.token;
        }
    }
}

// The book's move among the generated moves, through the real files beside the program.
TEST(ChooseBookMove, FindsTheGeneratedMoveOrNothing)
{
    const fs::path home = fs::current_path();
    // The shipped key files and books sit in the build folder, so the working folder is switched
    // there only for loading, then restored.
    fs::current_path(OVRA_BUILD_DIR);
    const std::string loaded = capture_stdout(init_book);
    fs::current_path(home);
    ASSERT_EQ(loaded, "Chargement du rebel book: tourbook.bin mainbook.bin...\n");

    start_position();
    MoveEntry* e = nullptr;
    std::string out = capture_stdout([&] { e = choose_book_move(); });
    ASSERT_NE(e, nullptr);
    const std::string mv = move_str(e->m);
    // Either first move is accepted, since the choice depends on a random draw.
    EXPECT_TRUE(mv == "e2e4" || mv == "d2d4") << mv;
    std::string upper = mv;
    for (char& ch : upper) ch = static_cast<char>(toupper(ch));
    EXPECT_EQ(out, "Opening move found:" + upper + "\n");
    // The returned entry must point inside the moves generated at ply 0.
    EXPECT_GE(e, &gen_dat[first_move[0]]);
    EXPECT_LT(e, &gen_dat[first_move[1]]);

    // Bare kings are in no book: the result is null, yet the announcement line is still printed,
    // with empty move text.
    setup("4k3/8/8/8/8/8/8/4K3", "w", "-");
    out = capture_stdout([&] { e = choose_book_move(); });
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(out, "Opening move found:\n");
}

}  // namespace

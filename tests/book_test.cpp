// The Rebel book reader against books written by the compiler: what a lookup offers, in
// which order and with which weights, and that damaged files stay harmless. Ends with the
// round trip of the shipped books: every line of their source text is found again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <cstring>
#include <sstream>

#include "support.h"
#include "book/book.h"

namespace fs = std::filesystem;

namespace {

void write_bytes(const fs::path& p, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> compile(const std::string& source)
{
    std::vector<unsigned char> image;
    BookStats stats;
    std::string error;
    EXPECT_TRUE(book_compile(source, image, stats, error)) << error;
    return image;
}

std::vector<unsigned char> key_bytes(const uint32_t* table)
{
    std::vector<unsigned char> raw;
    for (int i = 0; i < rebel::BOOK_KEYS; ++i)
        for (int b = 0; b < 4; ++b) raw.push_back(static_cast<unsigned char>(table[i] >> (8 * b)));
    return raw;
}

// Board index of the book reader to coordinate text.
std::string index_text(int index)
{
    return {static_cast<char>('a' + index / 10), static_cast<char>('0' + index % 10)};
}

// Each test runs in a folder of its own holding the four book files.
class BookTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        static uint32_t r1[rebel::BOOK_KEYS], r2[rebel::BOOK_KEYS];
        book_make_keys(r1, r2);
        write_bytes("random1.bin", key_bytes(r1));
        write_bytes("random2.bin", key_bytes(r2));
    }

    void books(const std::string& tour, const std::string& main)
    {
        write_bytes("tourbook.bin", compile(tour));
        write_bytes("mainbook.bin", compile(main));
        init_book();
    }

    // Plays a line from the initial position and asks the book; the candidates as text.
    std::vector<std::string> lookup(const std::string& line, const char* side_override = nullptr)
    {
        std::vector<BookMove> moves;
        std::string error;
        EXPECT_TRUE(book_parse_line(line, moves, error)) << error;
        get_current_fen(EPD);
        if (side_override) strcpy(strchr(EPD, ' '), side_override);
        int count = -1;
        EXPECT_EQ(rebel::FIND_OPENING(&count), 0);
        EXPECT_EQ(count, rebel::AZ);
        std::vector<std::string> found;
        for (int i = 0; i < rebel::AZ; ++i)
            found.push_back(index_text(rebel::CANDIDATES[i][0]) + index_text(rebel::CANDIDATES[i][1]));
        return found;
    }
};

using Moves = std::vector<std::string>;

TEST(BookCompiler, RefusesWhatABookCannotHold)
{
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"e4 e5 Ke3", "line 1: 'Ke3': illegal move"},
        {"e4 e5\nd4 Nf9", "line 2: 'Nf9': not a move"},
        {"d4 d5 Nf3 Nf6 Nd2", "line 1: 'Nd2': ambiguous move"},
        {"e4 d5 exd5 c6 dxc6 Nf6 cxb7 Nc6 bxa8=Q", "line 1: 'bxa8=Q': a promotion cannot be stored in the book"},
        {"e4 d5 exd5 c6 dxc6 Nf6 cxb7 Nc6 b7a8q", "line 1: 'b7a8q': a promotion cannot be stored in the book"},
        {"e4 e5\nNf3 Nf6 Ng1 Ng8 e4", "line 2: move 4 comes back to an earlier position of the line"},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> image;
        BookStats stats;
        std::string error;
        EXPECT_FALSE(book_compile(c.source, image, stats, error)) << c.source;
        EXPECT_EQ(error, c.error);
    }
}

TEST(BookCompiler, NotationsCompileAlike)
{
    const std::vector<unsigned char> san = compile("e4 e5 Nf3 Nc6 Bc4 Bc5 O-O Nf6\nd4 d5\n");
    EXPECT_EQ(compile("# comment\n1.e4 e5 2.Nf3 Nc6+ 3. Bc4 Bc5 4.O-O Nf6 ; note\n\n1. d4 d5 *\n"), san);
    EXPECT_EQ(compile("e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1 g8f6\nd2d4 d7d5\n"), san);
    // Merged lines: the shared beginning is stored once.
    std::vector<unsigned char> image;
    BookStats stats;
    std::string error;
    ASSERT_TRUE(book_compile("e4 e5 Nf3\ne4 e5 Bc4\ne4 c5\ne4 e5 Nf3\n", image, stats, error));
    EXPECT_EQ(stats.lines, 4);
    EXPECT_EQ(stats.leaves, 3);
    EXPECT_EQ(stats.records, 5);
    // e4 (non-leaf, last), e5 (non-leaf), Nf3 (leaf), Bc4 (leaf, last), c5 (leaf, last), end.
    const std::vector<unsigned char> expect = {12 | 0x40, 28 | 0x40, 52, 36 | 0x40, 6 | 0x80, 21 | 0x40,
                                               5 | 0xC0, 26 | 0x40, 50 | 0xC0, 34 | 0x40, 0xFF, 0xFF};
    EXPECT_EQ(image, expect);
}

TEST_F(BookTest, KeyFilesGiveTheFixedKeysOfTheInitialPosition)
{
    books("e4", "d4");
    rebel::BOEK_BEGIN();
    rebel::MAKE_HASHKEY();
    EXPECT_EQ(rebel::HK1, rebel::HK1_BEGIN);
    EXPECT_EQ(rebel::HK2, rebel::HK2_BEGIN);
}

TEST_F(BookTest, InitialPositionOffersEveryPlayableFirstMoveInTreeOrder)
{
    books("e4 e5\nd4 d5\nc4? e5\nNf3 d5\ne4 c5\n", "a3");
    EXPECT_EQ(lookup(""), (Moves{"e2e4", "d2d4", "g1f3"}));
    EXPECT_NE(rebel::FROM[0], 0);
}

TEST_F(BookTest, SideToMoveAndMoveTextOfTheChoice)
{
    books("e4 e5 Nf3 Nc6 Bb5\n", "a3");
    EXPECT_EQ(lookup("e4 e5 Nf3"), (Moves{"b8c6"}));
    EXPECT_STREQ(rebel::FROM, "B8");
    EXPECT_STREQ(rebel::TO, "C6");
    // The same placement with the other side to move is not the book's position.
    EXPECT_EQ(lookup("e4 e5 Nf3", " w KQkq -"), Moves{});
    EXPECT_STREQ(rebel::FROM, "");
    EXPECT_STREQ(rebel::TO, "");
    // Castling rights and the en-passant square are not part of the key.
    EXPECT_EQ(lookup("e4 e5 Nf3", " b - e3"), (Moves{"b8c6"}));
}

TEST_F(BookTest, TranspositionsAreFoundAndDuplicatesCountOnce)
{
    books("e4 e6 d4 d5\nd4 e6 e4 d5\nd4 e6 e4 c5\nc4 Nf6 Nc3 e6 d4 Bb4\n", "a3");
    EXPECT_EQ(lookup("e4 e6 d4"), (Moves{"d7d5", "c7c5"}));
    EXPECT_EQ(lookup("d4 Nf6 c4 e6 Nc3"), (Moves{"f8b4"}));
}

TEST_F(BookTest, CastlingAndEnPassantKeepTheKeysRight)
{
    books("e4 e5 Nf3 Nc6 Bc4 Bc5 O-O Nf6 d3 O-O c3 d6\n"
          "e4 Nf6 e5 d5 exd6 exd6 d4 Be7 Nf3 O-O Bd3 Re8\n",
          "a3");
    EXPECT_EQ(lookup("e4 e5 Nf3 Nc6 Bc4 Bc5 O-O Nf6 d3 O-O"), (Moves{"c2c3"}));
    EXPECT_EQ(lookup("e4 Nf6 e5 d5 exd6 exd6 d4 Be7 Nf3 O-O Bd3"), (Moves{"f8e8"}));
    // A transposition into the castled position.
    EXPECT_EQ(lookup("e4 e5 Nf3 Nf6 Bc4 Nc6 O-O Bc5 d3 O-O"), (Moves{"c2c3"}));
}

TEST_F(BookTest, TournamentBookHidesTheMainBook)
{
    books("e4 e5 Nf3\n", "d4 d5\ne4 c5 Nf3\ne4 e5 Bc4\n");
    EXPECT_EQ(lookup(""), (Moves{"e2e4"}));
    EXPECT_EQ(lookup("e4"), (Moves{"e7e5"}));
    EXPECT_EQ(lookup("e4 e5"), (Moves{"g1f3"}));
    EXPECT_EQ(lookup("d4"), (Moves{"d7d5"}));
    EXPECT_EQ(lookup("e4 c5"), (Moves{"g1f3"}));
    EXPECT_EQ(lookup("h4"), Moves{});
}

TEST_F(BookTest, CandidatesStopAtSixteen)
{
    std::string tour;
    for (const char* m : {"a3", "a4", "b3", "b4", "c3", "c4", "d3", "d4", "e3", "e4", "f3", "f4", "g3", "g4", "h3",
                          "h4", "Na3", "Nc3", "Nf3", "Nh3"})
        tour += std::string(m) + " e5\n";
    // The compiler refuses to write such a book; the reader still bounds what it keeps.
    std::vector<unsigned char> image;
    BookStats stats;
    std::string error;
    EXPECT_FALSE(book_compile(tour, image, stats, error));
    EXPECT_NE(error.find("more than 16 moves"), std::string::npos) << error;

    std::vector<unsigned char> big;
    for (int file = 0; file < 8; ++file)
        for (int step = 1; step <= 2; ++step) {
            const std::string line = std::string(1, 'a' + file) + std::to_string(2 + step) + " e5\n";
            const std::vector<unsigned char> one = compile(line);
            big.insert(big.end(), one.begin(), one.end() - 2);
            big[big.size() - 4] &= 0xBF;  // not the last alternative
        }
    for (const char* m : {"a3", "Nc3", "Nf3", "Nh3"}) {
        const std::vector<unsigned char> one = compile(std::string(m) + " e5\n");
        big.insert(big.end(), one.begin(), one.end() - 2);
    }
    big.push_back(0xFF);
    big.push_back(0xFF);
    write_bytes("tourbook.bin", big);
    write_bytes("mainbook.bin", compile("a3"));
    init_book();
    EXPECT_EQ(lookup("").size(), 16u);
}

TEST(BookChoice, WeightsOfThreeCandidates)
{
    // {t, chosen}: 9, 4 and 2 values of t on the first round, then every 14.
    const int table[][2] = {{0, 0},  {1, 0},  {8, 0},  {9, 1},  {12, 1}, {13, 2}, {14, 2}, {15, 0},
                            {22, 0}, {23, 1}, {26, 1}, {27, 2}, {28, 2}, {29, 0}, {57, 0}, {63, 0}};
    for (const auto& row : table) EXPECT_EQ(rebel::BOEK_KEUZE(row[0], 3), row[1]) << "t = " << row[0];
    for (int t = 0; t < 64; ++t) EXPECT_EQ(rebel::BOEK_KEUZE(t, 1), 0);
    // Sixteen: the weights sum to 24 and the last three never win.
    EXPECT_EQ(rebel::BOEK_KEUZE(63, 16), 3);
    for (int t = 0; t < 64; ++t) EXPECT_LT(rebel::BOEK_KEUZE(t, 16), 13);
}

TEST_F(BookTest, ChoiceFollowsTheGeneratorDraw)
{
    books("e4 e5\nd4 d5\nc4 e5\n", "a3");
    for (unsigned seed = 1; seed <= 40; ++seed) {
        srand(seed);
        const int t = (rand() % 9999) & 63;
        const int expect = t == 0 ? 0 : ((t - 1) % 14 < 8 ? 0 : (t - 1) % 14 < 12 ? 1 : 2);
        srand(seed);
        EXPECT_EQ(lookup(""), (Moves{"e2e4", "d2d4", "c2c4"}));
        const std::string chosen = std::string(rebel::FROM) + rebel::TO;
        static const char* const texts[] = {"E2E4", "D2D4", "C2C4"};
        EXPECT_EQ(chosen, texts[expect]) << "t = " << t;
    }
}

TEST_F(BookTest, UnreadableFenGivesCodeThree)
{
    books("e4 e5", "d4");
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq -",
                            "rnbqkbnr/pppp?ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -",
                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRw KQkq -", "rnbqkbnr/pppppppp", ""}) {
        snprintf(EPD, sizeof EPD, "%s", fen);
        int count = -1;
        EXPECT_EQ(rebel::FIND_OPENING(&count), 3) << fen;
        EXPECT_EQ(rebel::Error, 3);
        EXPECT_STREQ(rebel::FROM, "");
    }
    // A text without terminator within the buffer.
    memset(EPD, '/', sizeof EPD);
    int count;
    EXPECT_EQ(rebel::FIND_OPENING(&count), 3);
    EXPECT_EQ(lookup(""), (Moves{"e2e4"}));
}

TEST_F(BookTest, ReloadReplacesTheImages)
{
    books("e4 e5", "d4");
    EXPECT_EQ(lookup(""), (Moves{"e2e4"}));
    books("c4 e5", "d4");
    EXPECT_EQ(lookup(""), (Moves{"c2c4"}));
}

// Damaged books: every truncation of a real book, random bytes, and records that would
// take a castling rook off the board. The reader must stay inside its buffers (the
// sanitizer build checks) and end every walk.
TEST_F(BookTest, DamagedBooksAreSafe)
{
    const std::vector<unsigned char> good =
        compile("e4 e5 Nf3 Nc6 Bb5 a6\ne4 c5 Nf3 d6 d4 cxd4 Nxd4\nd4 d5 c4 e6 Nc3 Nf6\n");
    const char* probes[] = {"", "e4", "e4 c5 Nf3", "d4 d5 c4 e6"};
    for (size_t cut = 1; cut < good.size(); ++cut) {
        const std::vector<unsigned char> part(good.begin(), good.begin() + static_cast<long>(cut));
        write_bytes("tourbook.bin", part);
        write_bytes("mainbook.bin", part);
        init_book();
        for (const char* p : probes) EXPECT_LE(lookup(p).size(), 16u);
    }

    srand(7);
    for (int n = 0; n < 40; ++n) {
        std::vector<unsigned char> junk(1 + rand() % 600);
        for (unsigned char& b : junk) b = static_cast<unsigned char>(rand());
        write_bytes("tourbook.bin", junk);
        write_bytes("mainbook.bin", junk);
        init_book();
        for (const char* p : probes) lookup(p);
    }

    // No leaf for ever deeper: the walk gives up at its depth bound.
    write_bytes("tourbook.bin", std::vector<unsigned char>(5000, 0));
    write_bytes("mainbook.bin", std::vector<unsigned char>(5001, 0x0C));
    init_book();
    EXPECT_EQ(lookup("e4"), Moves{});

    // The light king walks to f1 and on to h1, or to d1 and on to b1: a two-file king
    // move from the wrong square must not put a rook outside the board.
    const unsigned char e1 = 4, f1 = 5, h1 = 7, d1 = 3, b1 = 1;
    write_bytes("tourbook.bin", {e1, f1, f1 | 0xC0, h1 | 0x40, 0xFF, 0xFF});
    write_bytes("mainbook.bin", {e1, d1, d1 | 0xC0, b1 | 0x40, 0xFF, 0xFF});
    init_book();
    EXPECT_EQ(lookup("e4"), Moves{});
}

TEST_F(BookTest, MissingOrEmptyFilesEndTheProgram)
{
    const std::vector<unsigned char> book = compile("e4 e5");
    const struct {
        const char* file;
        bool empty;
    } cases[] = {{"random1.bin", false}, {"random2.bin", false}, {"random2.bin", true}, {"mainbook.bin", false},
                 {"mainbook.bin", true}, {"tourbook.bin", false}, {"tourbook.bin", true}};
    for (const auto& c : cases) {
        write_bytes("tourbook.bin", book);
        write_bytes("mainbook.bin", book);
        if (c.empty)
            write_bytes(c.file, {});
        else
            fs::rename(c.file, "moved.bin");
        EXPECT_EXIT(
            {
                dup2(2, 1);
                init_book();
            },
            ::testing::ExitedWithCode(1),
            "Chargement du rebel book: tourbook.bin mainbook.bin...\nMissing obliged file\\(s\\) RANDOM1.BIN "
            "and/or RANDOM2.BIN")
            << c.file << (c.empty ? " empty" : " missing");
        if (!c.empty) fs::rename("moved.bin", c.file);
    }
    // A key file cut short is refused as well.
    fs::resize_file("random1.bin", 4000);
    EXPECT_EXIT(
        {
            dup2(2, 1);
            init_book();
        },
        ::testing::ExitedWithCode(1), "Missing obliged");
}

// The shipped books: every line of the source text, replayed from the initial position,
// finds each of its playable moves among the candidates of the position before it. Each
// distinct beginning of a line is asked once.
void round_trip(const fs::path& source, size_t stride)
{
    std::istringstream text(read_text(source));
    std::map<std::string, std::vector<std::string>> offered;  // by the moves that lead there
    std::string line;
    size_t lines = 0, lookups = 0;
    for (int number = 1; std::getline(text, line); ++number) {
        std::vector<BookMove> moves;
        std::string error;
        ASSERT_TRUE(book_parse_line(line, moves, error)) << source << ":" << number << ": " << error;
        if (moves.empty()) continue;
        if (lines++ % stride) continue;
        init_board();
        ComputeHashCode();
        std::string prefix;
        for (const BookMove& bm : moves) {
            const std::string mv = index_text((bm.from % 8) * 10 + 8 - bm.from / 8) +
                                   index_text((bm.to % 8) * 10 + 8 - bm.to / 8);
            if (bm.playable) {
                auto [at, fresh] = offered.try_emplace(prefix);
                if (fresh) {
                    get_current_fen(EPD);
                    int count;
                    ASSERT_EQ(rebel::FIND_OPENING(&count), 0);
                    ++lookups;
                    for (int i = 0; i < rebel::AZ; ++i)
                        at->second.push_back(index_text(rebel::CANDIDATES[i][0]) +
                                             index_text(rebel::CANDIDATES[i][1]));
                }
                const std::vector<std::string>& c = at->second;
                ASSERT_NE(std::find(c.begin(), c.end(), mv), c.end())
                    << source << ":" << number << ": " << mv << " after '" << prefix << "'";
            }
            prefix += mv + " ";
            ply = 0;
            gen();
            for (int i = first_move[0]; i < first_move[1]; ++i)
                if (gen_dat[i].m.b.from == bm.from && gen_dat[i].m.b.to == bm.to) {
                    ASSERT_TRUE(makemove(gen_dat[i].m));
                    break;
                }
        }
    }
    EXPECT_GT(lookups, 0u);
}

#ifdef OVRA_VALIDATE
constexpr size_t MAIN_STRIDE = 10;  // the sanitizer build checks every tenth line
#else
constexpr size_t MAIN_STRIDE = 1;
#endif

TEST(ShippedBooks, TournamentBookRoundTrip)
{
    const fs::path home = fs::current_path();
    fs::current_path(OVRA_BUILD_DIR);
    init_book();
    round_trip(fs::path(OVRA_TEST_DATA) / "../../data/tourbook.txt", 1);
    fs::current_path(home);
}

TEST_F(BookTest, MainBookRoundTrip)
{
    // Behind a tournament book that offers nothing.
    const fs::path build(OVRA_BUILD_DIR);
    for (const char* f : {"random1.bin", "random2.bin", "mainbook.bin"})
        fs::copy_file(build / f, f, fs::copy_options::overwrite_existing);
    write_bytes("tourbook.bin", compile("a3?"));
    init_book();
    round_trip(fs::path(OVRA_TEST_DATA) / "../../data/mainbook.txt", MAIN_STRIDE);
}

}  // namespace

// The learning file: its messages, its 12-byte records on disk, the slot and depth rules,
// files too short to hold a record, and the root search taking a learned score.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "search_support.h"

using namespace search_support;

namespace {

std::vector<unsigned char> file_bytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const char* path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

// Each test runs in a folder of its own, with learning on and the early game stage.
class Learn : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        reset_search();
        learning = 1;
        CurrentStage = 0;
        set_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    }
    void TearDown() override
    {
        close_learn();
        learning = 0;
        TempFolderTest::TearDown();
    }
    // Creates and opens a file of n empty records.
    void open_new(int n)
    {
        capture_stdout([&] {
            create_learn_file(n);
            init_learn();
        });
        ASSERT_EQ(learn_size, n);
    }
};

int e2e4() { return (int)move_of("e2e4").u; }

TEST_F(Learn, CreateThenOpenReportsEntriesAndZeroBytes)
{
    learn_size = 7;
    EXPECT_EQ(capture_stdout([] { create_learn_file(100); }), "Creating Learn File for 100 entries...Done!\n");
    EXPECT_EQ(learn_size, 7);  // the new file is not open yet
    EXPECT_EQ(learn_file, nullptr);
    const auto bytes = file_bytes("ovra.lrn");
    EXPECT_EQ(bytes.size(), 1200u);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 1200);
    EXPECT_EQ(capture_stdout([] { init_learn(); }), "Learn file => ovra.lrn open (100 entries)\n");
    EXPECT_EQ(learn_size, 100);
    set_hash();
    EXPECT_EQ(rlearn(0, e2e4()), 99999);  // key 0: empty
}

TEST_F(Learn, MissingFileIsReportedAndIgnored)
{
    EXPECT_EQ(capture_stdout([] { init_learn(); }), "Cannot open learn file ovra.lrn !!\n");
    EXPECT_EQ(learn_file, nullptr);
    set_hash();
    wlearn(9, 35, e2e4());
    EXPECT_EQ(rlearn(1, e2e4()), 99999);
    EXPECT_EQ(access("ovra.lrn", F_OK), -1);
}

TEST_F(Learn, RecordRoundTripAndDepthRule)
{
    open_new(100);
    set_hash();
    const int m = e2e4();
    wlearn(7, 35, m);
    EXPECT_EQ(rlearn(6, m), 35);
    EXPECT_EQ(rlearn(7, m), 99999);  // the stored search must be deeper
    EXPECT_EQ(rlearn(6, (int)move_of("d2d4").u), 99999);  // another destination square

    wlearn(4, 99, m);  // too shallow to store
    wlearn(6, 98, m);  // shallower than the stored record
    EXPECT_EQ(rlearn(0, m), 35);
    wlearn(7, -40, m);  // equal depth replaces
    EXPECT_EQ(rlearn(0, m), -40);

    // The record on disk: key, from, to, score, depth, spare, little-endian.
    const auto bytes = file_bytes("ovra.lrn");
    const int slot = (int32_t)hash % 100 < 0 ? 0 : (int32_t)hash % 100;
    const unsigned char* r = &bytes[12 * slot];
    EXPECT_EQ((uint32_t)(r[0] | r[1] << 8 | r[2] << 16 | (uint32_t)r[3] << 24), hash);
    EXPECT_EQ(r[4], 52);  // e2
    EXPECT_EQ(r[5], 36);  // e4
    EXPECT_EQ((int16_t)(r[6] | r[7] << 8), -40);
    EXPECT_EQ(r[8], 7);
    EXPECT_EQ(r[9] | r[10] | r[11], 0);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 1200 - std::count_if(r, r + 12, [](int b) { return b; }));
}

TEST_F(Learn, StoresOnlyInEarlyStagesAndKeepsDepthLowByte)
{
    open_new(100);
    set_hash();
    const int m = e2e4();
    CurrentStage = 2;
    wlearn(9, 35, m);
    EXPECT_EQ(rlearn(0, m), 99999);
    CurrentStage = 1;
    wlearn(300, 35, m);
    const auto bytes = file_bytes("ovra.lrn");
    const int slot = (int32_t)hash % 100 < 0 ? 0 : (int32_t)hash % 100;
    EXPECT_EQ(bytes[12 * slot + 8], 44);  // 300 & 255
    EXPECT_EQ(rlearn(43, m), 35);
    EXPECT_EQ(rlearn(44, m), 99999);
}

TEST_F(Learn, NegativeRemainderUsesSlotZeroAndSpareBytesSurvive)
{
    open_new(100);
    // Spare bytes of record 0 as another program may have left them.
    auto bytes = file_bytes("ovra.lrn");
    bytes[9] = 0xAA, bytes[10] = 0xBB, bytes[11] = 0xCC;
    write_bytes("ovra.lrn", bytes);
    capture_stdout([] { init_learn(); });

    hash = 0x80000001u;  // -2147483647 as a signed key: remainder -47
    const int m = e2e4();
    wlearn(9, 12, m);
    bytes = file_bytes("ovra.lrn");
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[3], 0x80);
    EXPECT_EQ(bytes[9], 0xAA);
    EXPECT_EQ(bytes[10], 0xBB);
    EXPECT_EQ(bytes[11], 0xCC);
    EXPECT_EQ(rlearn(8, m), 12);
}

TEST_F(Learn, MoveFromSquareZeroIsNeverReturned)
{
    open_new(10);
    set_position("R3k3/8/8/8/8/8/8/4K3 w - - 0 1");
    set_hash();
    const int m = (int)move_of("a8b8").u;
    ASSERT_NE(m, 0);
    wlearn(9, 50, m);
    EXPECT_EQ(rlearn(1, m), 99999);
}

TEST_F(Learn, FilesShorterThanOneRecordCountAsNoFile)
{
    for (size_t length : {0u, 11u}) {
        write_bytes("ovra.lrn", std::vector<unsigned char>(length, 0));
        EXPECT_EQ(capture_stdout([] { init_learn(); }), "Learn file => ovra.lrn open (0 entries)\n");
        set_hash();
        wlearn(9, 50, e2e4());
        EXPECT_EQ(rlearn(1, e2e4()), 99999);
        EXPECT_EQ(file_bytes("ovra.lrn").size(), length);
    }
}

TEST_F(Learn, ClearEmptiesEveryRecordAndReopens)
{
    open_new(50);
    set_hash();
    wlearn(9, 50, e2e4());
    ASSERT_EQ(rlearn(1, e2e4()), 50);
    EXPECT_EQ(capture_stdout([] { clear_learn_file(); }),
              "Cleaning Learn File for 50 entries...Done!\nLearn file => ovra.lrn open (50 entries)\n");
    const auto bytes = file_bytes("ovra.lrn");
    EXPECT_EQ(bytes.size(), 600u);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 600);
    EXPECT_EQ(rlearn(1, e2e4()), 99999);
    ASSERT_NE(learn_file, nullptr);
}

TEST_F(Learn, CreatingOverAnOpenFileClosesItFirst)
{
    open_new(50);
    set_hash();
    wlearn(9, 50, e2e4());
    capture_stdout([] { create_learn_file(20); });
    EXPECT_EQ(learn_file, nullptr);
    EXPECT_EQ(rlearn(1, e2e4()), 99999);
    EXPECT_EQ(file_bytes("ovra.lrn").size(), 240u);
}

// A file size limit for the process, as a full disk would set one: a write beyond it fails
// (with the signal that would end the program ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit saved_;
    void (*old_handler_)(int);
};

// A table larger than any search needs is refused before a byte is written (the limit only
// keeps a failing run from filling the disk).
TEST_F(Learn, CreateRefusesASizeBeyondTheBound)
{
    const FileSizeLimit limit(1 << 20);
    for (int n : {MAX_LEARN_ENTRIES + 1, 2147483647}) {
        EXPECT_EQ(capture_stdout([&] { create_learn_file(n); }),
                  "Error (a learning file holds at most 16777216 entries)\n");
        EXPECT_EQ(access("ovra.lrn", F_OK), -1);
        EXPECT_EQ(access("ovra.lrn.new", F_OK), -1);
    }
}

// A disk that fills up is reported instead of "Done!", and leaves the file that was there
// before as it was, with no half-written one beside it.
TEST_F(Learn, FailedWriteIsReportedAndLosesNothing)
{
    open_new(1000);  // 12000 bytes
    set_hash();
    wlearn(9, 50, e2e4());
    const auto before = file_bytes("ovra.lrn");
    close_learn();

    std::string created, cleared;
    {
        const FileSizeLimit limit(4096);
        created = capture_stdout([] { create_learn_file(1000); });
        cleared = capture_stdout([] { clear_learn_file(); });
    }
    EXPECT_EQ(created, "Creating Learn File for 1000 entries...Cannot write ovra.lrn: File too large\n");
    EXPECT_EQ(cleared.substr(0, 50), "Cleaning Learn File for 1000 entries...Cannot writ") << cleared;
    EXPECT_EQ(cleared.find("Done!"), std::string::npos) << cleared;
    EXPECT_TRUE(file_bytes("ovra.lrn") == before);
    EXPECT_EQ(access("ovra.lrn.new", F_OK), -1);
}

TEST_F(Learn, RootSearchTakesALearnedScoreWithoutSearching)
{
    open_new(1000);
    // A deep result for 1. e2e4 from an earlier game.
    ASSERT_TRUE(makemove(move_of("e2e4")));
    set_hash();
    wlearn(30, 777, e2e4());
    takeback();
    ply = 0;
    gen();
    search_to(2);
    EXPECT_EQ(text_of(pv[0][0]), "e2e4");
    EXPECT_EQ(last_score, 777);
    EXPECT_GE(learn_hit, 2);
}

}  // namespace

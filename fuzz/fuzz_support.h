// What every fuzz target shares: a working folder of its own holding the book files and
// a settings file, standard output sent away, and the reset of the engine's global state
// before each run, so that an input found by the fuzzer replays alone.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "learn/learn.h"
#include "position/position.h"
#include "search/hash.h"
#include "search/input.h"
#include "search/search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

// A fixed time of day: the book's random choice, seeded from it, repeats run after run.
extern "C" time_t time(time_t* t) noexcept
{
    if (t) *t = 1000000000;
    return 1000000000;
}

namespace fuzz {

// Settings of the targets' sessions: small tables, frequent polls, every pruning on.
constexpr const char* kSettings =
    "HASH=1\nHPAWN=64\nCHECKNODES=500\nNULLMOVE=1\nMTDF=0\nABWINDOW=50\nFUTILITY=1\nRAZOR=1\n"
    "DELTA=200\nLMR=1\nEGBB=0\nEGBBCACHE=1\nEGBBPATH=./\n5MEN=0\nLEARN=0\nRESIGN_VALUE=-1000\nBOOK=1\n";

// Nodes a search of a replayed session may spend.
constexpr unsigned kNodeLimit = 4000;

inline bool write_file(const char* path, const void* data, size_t size)
{
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    const bool ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

// The cap on file sizes that setup() sets holds for every file the process writes, its
// standard error too. When that is a file (the log of a long run or of CI), a process
// started before the cap copies standard error into it, so that the fuzzer's output and
// the sanitizers' reports are never cut short there (a failed write of theirs ends the
// process as a failure).
inline void relay_stderr_past_the_cap()
{
    struct stat st;
    if (fstat(2, &st) != 0 || !S_ISREG(st.st_mode)) return;
    int ends[2];
    if (pipe(ends) != 0) return;
    fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(ends[0]);
        close(ends[1]);
        return;
    }
    if (pid == 0) {
        // Lives until the last writer has gone, so that it passes on a report of a
        // process that was told to stop.
        close(ends[1]);
        signal(SIGINT, SIG_IGN);
        signal(SIGTERM, SIG_IGN);
        char buf[4096];
        for (;;) {
            const ssize_t n = read(ends[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) _exit(0);
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = write(2, buf + done, (size_t)(n - done));
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) _exit(0);
                done += w;
            }
        }
    }
    close(ends[0]);
    dup2(ends[1], 2);
    close(ends[1]);
}

// Once per process: a fresh folder under /tmp with the book files of the build folder
// and the targets' settings, made the working directory and removed at exit. Files the
// engine writes are capped at a megabyte (a request for a huge learning file fails as a
// full disk would); the cap is a soft one, lifted again first in the processes that the
// fuzzer starts. Standard output goes to /dev/null unless OVRA_FUZZ_VERBOSE is set.
inline void setup()
{
    static bool done = false;
    if (done) return;
    done = true;
    char name[] = "/tmp/ovra-fuzz-XXXXXX";
    if (!mkdtemp(name)) {
        perror("mkdtemp");
        abort();
    }
    static std::string folder = name;
    for (const char* f : {"tourbook.bin", "mainbook.bin", "random1.bin", "random2.bin"})
        std::filesystem::copy_file(std::filesystem::path(OVRA_BUILD_DIR) / f, folder + "/" + f);
    if (chdir(name) != 0) abort();
    write_file("ovra.rc", kSettings, strlen(kSettings));
    atexit([] { std::filesystem::remove_all(folder); });

    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
    relay_stderr_past_the_cap();
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 1 << 20);
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);
    if (!getenv("OVRA_FUZZ_VERBOSE")) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
    }
}

// The files a session may leave behind, and the state that commands change and that no
// initialisation resets.
inline void reset_files_and_state()
{
    close_learn();
    for (const char* f : {"ovra.lrn", "ovrapers.opn", "ovra.log", "session.epd", "session.txt"}) remove(f);
    pondering = 1;
    analyzing = 0;
    anticipedmove = 0;
    anti_move[0] = 0;
    stop_depth = 1;
    tply = 0;
    post = 0;
    input_eof_stops = 0;
    search_node_limit = kNodeLimit;
}

// A session of the program from its start-up, with the bytes as its whole standard input.
inline void start_session(const uint8_t* data, size_t size)
{
    setup();
    reset_files_and_state();
    input_set_text(reinterpret_cast<const char*>(data), (int)size);
    startup();
}

// The engine at its initial state without a session (the file and text targets).
inline void start_engine()
{
    static const uint8_t nothing = 0;
    start_session(&nothing, 0);
}

}  // namespace fuzz

// libFuzzer's start: the targets work in a folder of their own, so the inputs, corpora and
// artifact prefix named relative to where the fuzzer was started are made absolute first.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static std::vector<std::string> kept;
    kept.reserve(*argc);
    for (int i = 0; i < *argc; ++i) {
        std::string a = (*argv)[i];
        const std::string prefix = "-artifact_prefix=";
        if (i == 0) {
            // The program itself, which a merge starts again, must keep its name (libFuzzer
            // refuses a changed one): start the targets by an absolute path, as
            // tools/fuzz.sh does, when merging.
            continue;
        } else if (a.rfind(prefix, 0) == 0 && a.size() > prefix.size() && a[prefix.size()] != '/') {
            // A prefix may end in part of a file name: keep that part as it is.
            const std::string rest = a.substr(prefix.size());
            a = prefix + (std::filesystem::current_path() / rest).string();
        } else if (!a.empty() && a[0] != '-' && a[0] != '/') {
            a = std::filesystem::absolute(a).string();
        } else {
            continue;
        }
        kept.push_back(a);
        (*argv)[i] = kept.back().data();
    }
    fuzz::setup();
    return 0;
}

// Standard output captured for a test, for the suites that need nothing else of support.h
// (the generator's tests have a board of their own).
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

// Runs f with standard output going to a file, and returns what it wrote (printf and
// everything else that writes to descriptor 1).
template <class F>
std::string capture_stdout(F f)
{
    fflush(stdout);
    char path[] = "/tmp/ovra_out_XXXXXX";
    const int fd = mkstemp(path);
    const int saved = dup(1);
    dup2(fd, 1);
    f();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string text;
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, (size_t)n);
    close(fd);
    unlink(path);
    return text;
}

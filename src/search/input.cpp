// The engine's standard-input buffer and the pending-input test (see input.h).
#include "search/input.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "search/platform.h"

int input_eof_stops;
bool (*pending_line_filter)(const char* line);

namespace {

char buffer[1 << 16];  // bytes read from standard input and not yet consumed
int head, tail;        // unread bytes are buffer[head .. tail)
bool at_eof;

// Reads more bytes into the buffer; blocks only when `wait` is set. False at the end
// of input (or on a read error, which ends input as well).
bool fill(bool wait)
{
    if (at_eof) return false;
    if (head == tail) head = tail = 0;
    if (tail == (int)sizeof buffer) {
        if (head == 0) return true;  // full: the reader must consume first
        memmove(buffer, buffer + head, tail - head);
        tail -= head;
        head = 0;
    }
    if (!wait && !stdin_ready()) return true;
    const int n = stdin_read(buffer + tail, (int)sizeof buffer - tail);
    if (n == 0) {
        at_eof = true;
        return false;
    }
    tail += n;
    return true;
}

// Next byte, blocking for it; -1 at the end of input.
int next_byte()
{
    while (head == tail)
        if (!fill(true)) return -1;
    return (unsigned char)buffer[head++];
}

int peek_byte()
{
    while (head == tail)
        if (!fill(true)) return -1;
    return (unsigned char)buffer[head];
}

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Puts a word just read back in front of the unread bytes, so that the next reader gets it
// again (the blank that ended it stays where it was, after it).
void unread_word(const char* word)
{
    const int n = (int)strlen(word);
    if (head < n) {
        if (tail + n - head > (int)sizeof buffer) return;  // no room: the word is lost
        memmove(buffer + n, buffer + head, tail - head);
        tail += n - head;
        head = n;
    }
    head -= n;
    memcpy(buffer + head, word, n);
}

}  // namespace

int input_read_word(char* buf, int size)
{
    int c;
    while ((c = peek_byte()) != -1 && (is_space(c) || c == 0)) ++head;
    if (c == -1) {
        buf[0] = 0;
        return 0;
    }
    int n = 0;
    while ((c = peek_byte()) != -1 && !is_space(c) && c != 0) {
        ++head;
        if (n < size - 1) buf[n++] = (char)c;
    }
    buf[n] = 0;
    return 1;
}

int input_read_line(char* buf, int size)
{
    int c = next_byte();
    if (c == -1) {
        buf[0] = 0;
        return 0;
    }
    int n = 0;
    for (; c != -1 && c != '\n'; c = next_byte())
        if (n < size - 1 && c != '\r') buf[n++] = (char)c;
    buf[n] = 0;
    return 1;
}

bool parse_int(const char* word, int* v)
{
    char* end;
    errno = 0;
    const long x = strtol(word, &end, 10);
    if (end == word || *end != 0 || errno == ERANGE || x < INT_MIN || x > INT_MAX) return false;
    *v = (int)x;
    return true;
}

int input_read_int(int* v)
{
    char word[256];
    if (!input_read_word(word, sizeof word)) return -1;
    if (parse_int(word, v)) return 1;
    unread_word(word);
    return 0;
}

bool input_at_line_end()
{
    int c;
    while ((c = peek_byte()) == ' ' || c == '\t') ++head;
    return c == -1 || c == '\n' || c == '\r';
}

bool input_eof()
{
    return head == tail && at_eof;
}

namespace {

// Hands the whole line at the head of the buffer to the filter: 1 when the filter took it
// (the line is dropped), 0 when the line stops the search, -1 when it is not whole yet.
int filter_head_line()
{
    const char* start = buffer + head;
    const char* end = static_cast<const char*>(memchr(start, '\n', tail - head));
    // A line as long as the whole buffer, or the last of the input, counts as whole.
    if (!end && !at_eof && !(head == 0 && tail == (int)sizeof buffer)) return -1;
    const int length = end ? (int)(end - start) : tail - head;
    char line[512];
    int n = 0;
    for (int i = 0; i < length && n < (int)sizeof line - 1; ++i)
        if (start[i] != '\r') line[n++] = start[i];
    line[n] = 0;
    if (!pending_line_filter(line)) return 0;
    head += end ? length + 1 : length;
    return 1;
}

}  // namespace

int bioskey()
{
    fill(false);
    for (;;) {
        while (head < tail) {
            char c = buffer[head];
            if (c != '\r' && c != '\n' && c != '.' && c != 0) break;
            ++head;
        }
        if (head == tail) return at_eof && input_eof_stops;
        if (!pending_line_filter) return 1;
        const int taken = filter_head_line();
        if (taken == 0) return 1;
        if (taken < 0) return 0;
    }
}

void input_set_text(const char* data, int size)
{
    if (size < 0) size = 0;
    if (size > (int)sizeof buffer) size = (int)sizeof buffer;
    if (size > 0) memcpy(buffer, data, size);
    head = 0;
    tail = size;
    at_eof = true;
}

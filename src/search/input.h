// Standard input. Every reader of the program (console words, XBoard lines, the board
// editor) takes its bytes from one buffer of the engine's own, never from stdio, so that
// the pending-input test of the search can look ahead without losing a byte of a command.
#pragma once

// Reads the next whitespace-delimited word into buf (at most size - 1 characters; the
// rest of a longer word is dropped). Returns 0 at the end of input with no word.
int input_read_word(char* buf, int size);

// Reads the next line, without its line end, into buf (at most size - 1 characters; the
// rest of a longer line is dropped). Returns 0 at the end of input with nothing read.
int input_read_line(char* buf, int size);

// A whole word as a decimal integer that fits in an int: true and *v set, or false.
bool parse_int(const char* word, int* v);

// Reads the next word as a decimal integer. Returns 1 and sets *v when the word is a
// number; 0 when it is not, and the word stays unread for the next reader (a command
// that wanted a number must not swallow the next command); -1 at the end of input.
int input_read_int(int* v);

// True when nothing but blanks stands before the end of the current line (or of input).
bool input_at_line_end();

// True once standard input is closed and every byte has been read.
bool input_eof();

// Pending-input test of the search: moves the bytes already available on standard input
// into the buffer without blocking, drops leading line ends, full stops and NUL bytes
// (a full stop is XBoard's request for an analysis status line), and returns non-zero when
// anything else is waiting. At the end of input it reports pending input only while
// `input_eof_stops` is set (a search that only input can end: pondering, analysis).
int bioskey();
extern int input_eof_stops;

// A front end that answers some lines itself while a search runs sets this: the pending-input
// test then hands it each whole line that waits (without its line end) and drops the lines it
// returns true for; the first line it returns false for stops the search as any input does. A
// line still incomplete is not pending yet. Null, the default: any waiting byte stops the search.
extern bool (*pending_line_filter)(const char* line);

// Replaces standard input by the given bytes followed by the end of input, as a pipe
// written at once and closed would give them (sessions replayed from memory: the fuzz
// targets). Bytes beyond the buffer's size are dropped.
void input_set_text(const char* data, int size);

// Opening books: the Rebel-format book reader, the book move of the front ends, the
// personal book maker, and the compiler that writes Rebel books from text lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "position/position.h"

// The Rebel-format reader keeps its own upper-case, partly Dutch names; they live in a
// namespace of their own since some of them start with an underscore and a capital.
namespace rebel {

constexpr int BOOK_KEYS = 1120;     // entries of each key table: code * 80 + board index
constexpr int MAX_CANDIDATES = 16;  // the length of BOEKRND
constexpr int MAX_LINE = 256;       // deepest line the tree walk follows
constexpr uint32_t HK1_BEGIN = 0x05035C45;  // keys of the initial position under the key files
constexpr uint32_t HK2_BEGIN = 0xF1B92B1F;

extern signed char _BORD[80];  // file * 10 + rank; ranks 0 and 9 are borders (code 0)
extern uint32_t RANDOM1[BOOK_KEYS];
extern uint32_t RANDOM2[BOOK_KEYS];
extern uint32_t HK1;
extern uint32_t HK2;
extern unsigned char* _GB;   // tournament book image
extern long GB_SIZE;         // its buffer size (file size + 2)
extern unsigned char* _MNB;  // main book image
extern long MNB_SIZE;
extern int Error;             // code of the last init_book or FIND_OPENING
extern int AZ;                // candidates found by the last FIND_OPENING
extern int CANDIDATES[MAX_CANDIDATES][2];  // their (origin, destination) board indices
extern char FROM[3];          // chosen origin as text, e.g. "E2"; empty when none
extern char TO[3];

extern const unsigned char BVELD[64];    // book square (a1 = 0 .. h8 = 63) to board index
extern const unsigned char BORDPOS[64];  // FEN order (a8, b8, .., h1) to board index
extern const char TA[80];                // file letter of a board index, 'X' on the borders
extern const char TN[80];                // rank digit of a board index, 'X' on the borders
extern const signed char BOEKRND[MAX_CANDIDATES];

void MAKE_HASHKEY();
void BOEK_BEGIN();
void BOEKIN(int XD, int XE);
int FIND_OPENING(int* count);
// The weighted choice among `count` candidates for the draw t (0 to 63): the index chosen.
int BOEK_KEUZE(int t, int count);

}  // namespace rebel

// rebel.cpp: loads the key tables and both books from the working directory; ends the
// program with status 1 when one of them is missing or empty.
void init_book();

// book_choice.cpp: the book's move in the current position, or nullptr.
MoveEntry* choose_book_move();

// bookmaker.cpp
void makebook(const char* file_name);
int cherche_move(const char* token);

// book_compiler.cpp: turning text lines into a Rebel book.
//
// A line is one text line of moves from the initial position, in standard algebraic
// notation (Nf3, exd5, O-O) or coordinates (g1f3). Move numbers ("1." or "1...") are
// skipped, check marks dropped, and everything after '#' or ';' is a comment. A move
// written with a trailing '?' is kept in the tree but never offered.
struct BookMove {
    int from;       // 64-square index
    int to;
    bool playable;  // false when written with a trailing '?'
};

// Resolves one move text against the legal moves of the current position (generated at
// ply 0). Returns the gen_dat index, or -1 with the reason in `error`.
int book_resolve_move(const char* text, std::string& error);

// Plays a line from the initial position, leaving the position at its end. Returns false
// with the reason in `error` when a move is illegal, ambiguous, a promotion, or the line
// is longer than a book line may be.
bool book_parse_line(const std::string& text, std::vector<BookMove>& moves, std::string& error);

struct BookStats {
    int lines;    // non-empty source lines
    int leaves;   // lines of the tree once merged
    int records;  // 2-byte move records written
};

// Compiles source text (lines as above) into the bytes of a Rebel book, end marker
// included. Returns false with "line N: reason" in `error` on the first bad line.
bool book_compile(const std::string& source, std::vector<unsigned char>& image, BookStats& stats,
                  std::string& error);

// Draws the two key tables from a fixed seed and adjusts one entry of each so that the
// initial position keys to HK1_BEGIN / HK2_BEGIN.
void book_make_keys(uint32_t* random1, uint32_t* random2);

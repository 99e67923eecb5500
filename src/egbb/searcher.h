// The resolver: a small exact search on a private 0x88 board that answers a table whose
// file is missing for one side to move from the file of the other side, and the pool of
// eight such searchers that concurrent probes share.
//
// Squares are 0x88 (rank * 16 + file, a1 = 0); the board array has margins of off-board
// squares (code 13) so that any king, knight or pawn step from the board stays inside it.
// Each occupied square owns a list node, linked into the list of its piece code; a move
// carries the node along with the piece.
#pragma once

#include <atomic>
#include <cstdint>

#include "egbb/lru_cache.h"

// Piece codes of the bitbases: 1..6 white king, queen, rook, bishop, knight, pawn; 7..12
// the same in black; 0 empty, 13 off the board.
extern const char piece_name[];
extern const int pic_tab[16];
extern const int col_tab[16];
extern const int piece_cv[16];

struct SQATT {
    int step;   // unit direction from origin to target, 0 when none
    int flags;  // 1 king, 2 queen, 4 rook, 8 bishop, 16 knight, 32/64 white/black pawn capture
};
extern SQATT temp_sqatt[257];
extern SQATT* const sqatt;  // indexed by target - origin, -128 .. 128

void init_sqatt();

struct LIST_NODE {
    int sq;
    LIST_NODE* prev;
    LIST_NODE* next;
};

struct MOVE_STACK {
    uint32_t move[256];
    int count;
};

class SEARCHER {
public:
    int player = 0, opponent = 1;
    int castle = 0;    // always 0: the resolver's positions have no castling rights
    int epsquare = 0;  // en-passant target after a double push, 0 for none
    int fifty = 0;
    int temp_board[48 + 128 + 49];
    int* const board = temp_board + 48;
    LIST_NODE nodes[128];
    LIST_NODE* list[128];  // the node of the piece on each square
    LIST_NODE* plist[14];  // first node of each piece code's list
    int ply = 0;
    MOVE_STACK* pstack = stack;
    MOVE_STACK stack[70];
    INFO info;                              // block record lent to the table reader
    uint8_t packed[EGBB_MAX_PACKED];        // compressed bytes read from disk
    int used = 0;                           // owned by a probe

    SEARCHER();
    SEARCHER(const SEARCHER&) = delete;
    SEARCHER& operator=(const SEARCHER&) = delete;

    void set_pos(int side, int w_king, int b_king, int piece1, int square1, int piece2,
                 int square2, int piece3, int square3);
    void gen_caps();
    void gen_noncaps();
    void do_move(uint32_t move);
    void undo_move(uint32_t move);
    int attacks(int colour, int sq) const;
    // -1, 0, 1 for the side to move, or EGBB_NO_INFO. Squares 0..63, pieces packed from the
    // first, absent ones with code 0 and square -1.
    int get_score(int alpha, int beta, int side, int w_king, int b_king, int piece1,
                  int square1, int piece2, int square2, int piece3, int square3);

private:
    void add_move(int from, int to, int captured, int promote, int flags);
    void gen_pawn_caps();
    void gen_piece_moves(bool captures);
    void gen_pawn_pushes();
    void list_add(int code, LIST_NODE* n);
    void list_remove(int code, LIST_NODE* n);
    int search(int alpha, int beta, const int piece_sq[3]);
    // True when a pawn of the side to move may take en passant (legal or not).
    bool en_passant_possible() const;
    int with_en_passant(int stored, const int piece_sq[3]);
    int score_after(uint32_t move, const int piece_sq[3], int alpha, int beta);
};

extern SEARCHER searchers[8];
extern std::atomic<int> searcher_lock;

// Takes a free searcher, waiting while all eight are in use; gives it back.
SEARCHER* acquire_searcher();
void release_searcher(SEARCHER* s);

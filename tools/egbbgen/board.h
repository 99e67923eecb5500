// The generator's board: a position of up to five men in the bitbase numbering (a1 = 0,
// h8 = 63; piece codes 1..6 white king..pawn, 7..12 black), attack tests, and the moves and
// take-back moves the solver walks. No castling right exists here, and a stored position
// has no en-passant right: the right lives only in the position just after a double step,
// which the caller values with the captures it allows (`en_passant_captures`).
#pragma once

#include <cstdint>

namespace egbbgen {

using Bitboard = uint64_t;

constexpr int WHITE = 0, BLACK = 1;
constexpr int KING = 1, QUEEN = 2, ROOK = 3, BISHOP = 4, KNIGHT = 5, PAWN = 6;

inline int type_of(int code) { return code > 6 ? code - 6 : code; }
inline int colour_of(int code) { return code > 6 ? BLACK : WHITE; }
inline int make_code(int type, int colour) { return colour == BLACK ? type + 6 : type; }
inline Bitboard bit(int sq) { return Bitboard(1) << sq; }

// A position: both kings and up to three men in a fixed order (the table's order). A man
// whose code is 0 is absent (captured); `n` counts the slots in use.
struct Pos {
    int side;     // side to move
    int king[2];  // white and black king squares
    int n;        // men besides the kings
    int code[3];  // bitbase piece code of each slot
    int sq[3];    // square of each slot
};

// A move of the side to move, kept with the successor it leads to.
struct Move {
    Pos after;     // the position after the move (other side to move)
    bool changes;  // capture or promotion: the successor lies in another table
    int ep_slot;   // a double step landing beside an enemy pawn: the pawn's slot; else -1
};

void init_board();

Bitboard occupancy(const Pos& p);
// True when a man of colour `by` attacks `sq`.
bool attacked(const Pos& p, int sq, int by);
// True when the side not to move is in check (the position cannot occur).
inline bool opponent_in_check(const Pos& p) { return attacked(p, p.king[p.side ^ 1], p.side); }
inline bool in_check(const Pos& p) { return attacked(p, p.king[p.side], p.side ^ 1); }

// The legal moves of the side to move; returns the number kept in `out`. A capture removes
// the slot of the taken man and closes the gap; a promotion changes the pawn's code in its
// slot. When `quiet` is given, the moves that neither capture nor promote are counted there
// instead of kept, except the double steps that land beside an enemy pawn (`ep_slot`),
// which are always kept.
int legal_moves(const Pos& p, Move* out, int* quiet = nullptr);

// True when the side to move has a legal move (en-passant captures left aside).
bool has_legal_move(const Pos& p);

// The legal en-passant captures of the side to move in `q`, just after the pawn in slot
// `slot` made a double step: the positions after them (kept in `out`, at most two). The
// capture is illegal when it leaves the capturer's king attacked, by a check it does not
// answer or along the rank that both pawns leave.
int en_passant_captures(const Pos& q, int slot, Pos* out);

// The positions from which the side not to move reached `p` by a move that neither captured
// nor promoted (the reverse of the quiet moves), with that side to move. They may leave the
// side then not to move in check (an impossible position): the caller weeds those out, the
// solver by the state of their index. When `kings_only` holds, only king moves are taken back; with `canonical_kings`, only
// those that leave the kings as a pawnless table stores them (`rotation` 0).
int quiet_predecessors(const Pos& p, bool kings_only, bool canonical_kings, Pos* out);

// Squares after a board symmetry (bit 1 files, bit 2 ranks, bit 4 diagonal), on every man.
Pos transformed(const Pos& p, int r);

}  // namespace egbbgen

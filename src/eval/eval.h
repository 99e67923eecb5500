// Static evaluation: material, game stage and draw score, piece-square tables, rooks,
// queens, bishops, endgame mobility, imbalance, pawn structure (cached in the pawn hash
// table), the king's endgame placement and the bitbase answer in sparse endgames.
// Scores are centipawns from the view of the side to move.
#pragma once

#include <cstdint>

#include "position/position.h"

// material.cpp
extern const int piece_value[7];

// The value of a colour's knights, bishops, rooks and queens (the king is worth 0).
inline int piece_material(int c)
{
    int v = 0;
    for (int p = KNIGHT; p <= QUEEN; ++p) v += piece_value[p] * count_squares(piece_squares[c][p]);
    return v;
}

// Tallies of the last evaluation (mat_balance refills piece_mat with full material).
extern int piece_mat[2];
extern int pawn_mat[2];
extern int nb_pieces[2];   // non-pawn pieces, king included
extern int nb_pions[2];    // pawns
extern int knight_mat[2];
extern int bishop_mat[2];
extern int rook_mat[2];
extern int n_pieces;
extern int n_pawns;
extern int nullmat;        // non-pawn material of both colours, set by mat_balance

// Game stages, the codes of `Stage` and `CurrentStage`.
enum { STAGE_OPENING = 0, STAGE_EARLY_MIDGAME = 1, STAGE_LATE_MIDGAME = 2, STAGE_ENDGAME = 3 };

// What a probe (the bitbases, the learning file) answers when it knows nothing of the
// position; no score comes near it.
constexpr int NO_INFO = 99999;

extern int Stage;          // stage of the position last evaluated
extern int CurrentStage;   // stage of the root position, set by the search
extern const char* const stage_name[4];

// The stage from the pawn count and the piece count (kings in).
int game_stage(int pawns, int pieces);
// What a draw is worth to the engine at the stage of the position last evaluated: -50 in
// the opening, -25 in the early middlegame, 0 later (`otherwise` for an unknown stage). The
// search turns the sign where the opponent is to move.
int contempt_factor(int ignored, int otherwise);
int mat_balance();
int mat_gain(const HistEntry& h);

// eval.cpp
extern const int flip[64];  // the square seen from the other side: sq ^ 56

// Per file index 1..8 (0 and 9 are sentinels). pawn_rank: the row of the rearmost pawn,
// 0 for no light pawn and 7 for no dark pawn. rook_rank: the row of the rook nearest its
// own first rank, with the same "none" values (so a rook on the far first rank reads as
// none, for either colour).
extern int pawn_rank[2][10];
extern int rook_rank[2][10];
extern uint64_t hashpawn;  // key of the pawns, both kings and the side to move

extern int max_ply;        // deepest ply evaluated since last cleared
extern int hash_pawn_hit;
extern int egbb_hit;

int eval();

// pawns.cpp
extern const int king_endgame_pcsq[64];
int eval_light_pawn(int sq);
int eval_dark_pawn(int sq);

// egbb_eval.cpp
int eval_egbb();
// The bitbase answer with the position's en-passant right: the tables hold positions without
// one, so each legal en-passant capture is resolved one ply deep and the best of them and of
// the stored answer is taken. NO_INFO when a table cannot answer, or when the stored answer
// is a draw and every capture loses (the draw may be a stalemate that only the capture
// breaks): the search goes on then.
int eval_egbb_with_ep();

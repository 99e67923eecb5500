// Material: piece values, the per-colour tallies of the last evaluation, the game stage
// chosen from piece and pawn counts, the draw score by stage, the plain material balance
// and the material won by a capture.
#include "eval/eval.h"

const int piece_value[7] = {100, 320, 325, 500, 975, 0, 0};

int piece_mat[2];
int pawn_mat[2];
int nb_pieces[2];
int nb_pions[2];
int knight_mat[2];
int bishop_mat[2];
int rook_mat[2];
int n_pieces;
int n_pawns;
int nullmat;

int Stage;
int CurrentStage;
const char* const stage_name[4] = {"Opening", "Early Midgame", "Late Midgame", "Endgame"};

int game_stage(int pawns, int pieces)
{
    if (pawns > 12 && pieces > 12) return STAGE_OPENING;
    if (pieces >= 12) return STAGE_EARLY_MIDGAME;
    if (pawns <= 6) return STAGE_ENDGAME;
    if (pawns >= 11 && pieces == 11) return STAGE_EARLY_MIDGAME;  // many pawns hold back the late middlegame
    if (pieces >= 7) return STAGE_LATE_MIDGAME;
    return STAGE_ENDGAME;
}

int contempt_factor(int, int otherwise)
{
    switch (Stage) {
    case STAGE_OPENING: return -50;
    case STAGE_EARLY_MIDGAME: return -25;
    case STAGE_LATE_MIDGAME:
    case STAGE_ENDGAME: return 0;
    default: return otherwise;
    }
}

int mat_balance()
{
    nullmat = 0;
    for (int c = 0; c < 2; ++c) {
        const int pieces = piece_material(c);
        piece_mat[c] = pieces + piece_value[PAWN] * count_squares(piece_squares[c][PAWN]);
        nullmat += pieces;
    }
    return piece_mat[side] - piece_mat[side ^ 1];
}

// The record of an en-passant capture holds no captured piece (the pawn was not on the
// destination square), yet a pawn was won.
int mat_gain(const HistEntry& h)
{
    if (!(h.m.b.bits & MF_CAPTURE)) return 0;
    if (h.m.b.bits & MF_EP) return piece_value[PAWN];
    return piece_value[h.capture];
}

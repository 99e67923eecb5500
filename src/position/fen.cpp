// FEN text: reading the board, side and castling fields into the position, the checks
// that keep a malformed FEN from reaching it, and writing the position back as text.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "position/position.h"

void set_fen(const char* board, const char* side_text, const char* castling_text)
{
    for (int sq = 0; sq < 64; ++sq) {
        color[sq] = EMPTY;
        piece[sq] = EMPTY;
    }
    if (side_text[0] == 'w') {
        side = LIGHT;
        xside = DARK;
    } else {
        side = DARK;
        xside = LIGHT;
    }
    int sq = 0;
    for (const char* c = board; *c; ++c) {
        if (*c >= '1' && *c <= '8') {
            sq += *c - '0';
            continue;
        }
        int pc, p;
        if (!fen_piece(*c, &pc, &p)) continue;
        if (sq <= 63) {
            color[sq] = pc;
            piece[sq] = p;
        }
        ++sq;
    }
    castle = 0;
    for (const char* c = castling_text; *c; ++c) {
        if (*c == 'K') castle |= CASTLE_WK;
        if (*c == 'Q') castle |= CASTLE_WQ;
        if (*c == 'k') castle |= CASTLE_BK;
        if (*c == 'q') castle |= CASTLE_BQ;
    }
    for (int s = 0; s < 64; ++s)
        if (piece[s] == KING) king_position[color[s]] = s;
    set_square_masks();
    // The key is always made from scratch here; clearing the transposition table that
    // belongs to the old position is left to the caller.
    ComputeHashCode();
}

const char* fen_board_error(const char* board)
{
    int sq = 0, kings[2] = {0, 0}, men[2] = {0, 0}, pawns[2] = {0, 0};
    for (const char* c = board; *c; ++c) {
        if (*c >= '1' && *c <= '8') {
            sq += *c - '0';
            continue;
        }
        int pc, p;
        if (!fen_piece(*c, &pc, &p)) {
            if (*c == '/') continue;
            return "unknown character in the board field";
        }
        if (sq > 63) return "more than 64 squares in the board field";
        if (p == KING) ++kings[pc];
        if (p == PAWN && (sq < 8 || sq > 55)) return "a pawn on the first or last rank";
        ++men[pc];
        if (p == PAWN) ++pawns[pc];
        ++sq;
    }
    if (kings[LIGHT] != 1 || kings[DARK] != 1) return "there must be one king of each colour";
    // The move stack gives every ply room for the moves of a real game's material; a
    // board crowded with extra pieces could generate more than that.
    for (int c = LIGHT; c <= DARK; ++c)
        if (men[c] > 16 || pawns[c] > 8) return "more men of one colour than a game can have";
    return nullptr;
}

void set_fen_state(const char* ep_text, const char* fifty_text)
{
    // Rights without their king and rook at home would let a phantom castle through.
    static const struct {
        int right, c, king, rook;
    } need[4] = {{CASTLE_WK, LIGHT, 60, 63}, {CASTLE_WQ, LIGHT, 60, 56}, {CASTLE_BK, DARK, 4, 7}, {CASTLE_BQ, DARK, 4, 0}};
    for (const auto& n : need)
        if (color[n.king] != n.c || piece[n.king] != KING || color[n.rook] != n.c || piece[n.rook] != ROOK)
            castle &= ~n.right;
    // The en-passant square stands only where the side to move has a pawn beside the
    // double-stepped pawn, and that pawn and the square it crossed are as they must be.
    ep = -1;
    const int sq = ep_text && ep_text[0] ? square_of(ep_text[0], ep_text[1]) : -1;
    if (sq >= 0) {
        int row_needed = side == LIGHT ? 2 : 5;
        int pawn_sq = side == LIGHT ? sq + 8 : sq - 8;
        int mover = side == LIGHT ? 1 : -1;  // a capturer stands one row nearer its own side
        if (ROW(sq) == row_needed && color[sq] == EMPTY && color[pawn_sq] == xside && piece[pawn_sq] == PAWN) {
            for (int dc = -1; dc <= 1; dc += 2) {
                int col = COL(sq) + dc;
                int from = sq + 8 * mover + dc;
                if (col >= 0 && col <= 7 && color[from] == side && piece[from] == PAWN) ep = sq;
            }
        }
    }
    fifty = 0;
    if (fifty_text && *fifty_text) {
        char* end;
        long v = strtol(fifty_text, &end, 10);
        if (*end == 0 && v >= 0 && v <= 1000) fifty = (int)v;
    }
    hply = 0;
    ply = 0;
    first_move[0] = 0;
    // Dropped rights change the key that set_fen made.
    ComputeHashCode();
}

void get_current_fen(char* buffer)
{
    memset(buffer, 0, 200);
    char* out = buffer;
    int empty = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (sq > 0 && sq % 8 == 0) {
            if (empty) *out++ = (char)('0' + empty);
            empty = 0;
            *out++ = '/';
        }
        if (color[sq] == EMPTY) {
            ++empty;
            continue;
        }
        if (empty) *out++ = (char)('0' + empty);
        empty = 0;
        *out++ = piece_letter(color[sq], piece[sq]);
    }
    if (empty) *out++ = (char)('0' + empty);
    *out++ = ' ';
    *out++ = side == LIGHT ? 'w' : 'b';
    *out++ = ' ';
    if (castle & CASTLE_WK) *out++ = 'K';
    if (castle & CASTLE_WQ) *out++ = 'Q';
    if (castle & CASTLE_BK) *out++ = 'k';
    if (castle & CASTLE_BQ) *out++ = 'q';
    *out++ = ' ';
    *out = '-';
}

const char* setup_position(const char* board, const char* side_text, const char* castling_text,
                           const char* ep_text, const char* fifty_text)
{
    if (const char* why = fen_board_error(board)) return why;
    // Keep the old position until the new one has proved sound.
    int old_color[64], old_piece[64];
    memcpy(old_color, color, sizeof color);
    memcpy(old_piece, piece, sizeof piece);
    const int old_side = side, old_castle = castle, old_kings[2] = {king_position[0], king_position[1]};
    const uint64_t old_key = hashcode;

    set_fen(board, side_text, castling_text);
    if (in_check(xside)) {
        memcpy(color, old_color, sizeof color);
        memcpy(piece, old_piece, sizeof piece);
        set_square_masks();
        side = old_side;
        xside = side ^ 1;
        castle = old_castle;
        king_position[0] = old_kings[0];
        king_position[1] = old_kings[1];
        hashcode = old_key;
        return "the side not to move is in check";
    }
    set_fen_state(ep_text, fifty_text);
    return nullptr;
}

namespace {

// The six fields of a FEN text; missing ones keep the defaults (White to move, no rights,
// no en-passant square, no counter).
struct FenFields {
    char field[6][256] = {"", "w", "-", "-", "", ""};
    explicit FenFields(const char* fen)
    {
        const char* c = fen;
        for (auto& f : field) {
            while (*c == ' ' || *c == '\t') ++c;
            if (!*c) break;
            int n = 0;
            for (; *c && *c != ' ' && *c != '\t'; ++c)
                if (n < 255) f[n++] = *c;
            f[n] = 0;
        }
    }
};

}  // namespace

const char* setup_position(const char* fen)
{
    const FenFields f(fen);
    return setup_position(f.field[0], f.field[1], f.field[2], f.field[3], f.field[4]);
}

void set_fen_text(const char* fen)
{
    const FenFields f(fen);
    set_fen(f.field[0], f.field[1], f.field[2]);
    set_fen_state(f.field[3], f.field[4]);
}

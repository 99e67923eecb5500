// Making and taking back moves. `makemove` keeps the 64-bit key incrementally, records
// what undoes the move in `hist_dat`, and refuses (with the position unchanged) a castling
// move that is not allowed and any move that leaves the mover's king attacked.
#include "position/position.h"

namespace {

// Puts a man of colour c and kind p on square sq of the masks, or takes it off.
inline void toggle_man(int sq, int c, int p)
{
    // XOR flips the bit, so one call both puts a man on and takes him off; the caller must pass
    // the colour and kind actually there (or meant to be there), or the masks drift from `color`
    // and `piece`.
    const uint64_t b = 1ULL << sq;
    color_squares[c] ^= b;
    piece_squares[c][p] ^= b;
}

// Moves a man of colour c and kind p from one square to another on the masks.
inline void shift_man(int from, int to, int c, int p)
{
    // Both bits flip in one XOR; this is only a move when the origin bit is set and the
    // destination bit clear.
    const uint64_t b = 1ULL << from | 1ULL << to;
    color_squares[c] ^= b;
    piece_squares[c][p] ^= b;
}

// Passes the turn: the next ply's move list starts empty, the record gets no capture for takeback,
// and the en-passant square is cleared. The key before the null move was already stored by
// makemove, and the null slot is XORed into the key. Always returns 1.
int make_null(Move m)
{
    first_move[ply + 1] = first_move[ply];
    HistEntry& h = hist_dat[hply];
    h.m = m;
    h.capture = EMPTY;
    h.castle = castle;
    h.ep = ep;
    h.fifty = fifty;
    ++ply;
    ++hply;
    side ^= 1;
    xside ^= 1;
    ep = -1;
    hashcode ^= hash_code[NULL_KEY];
    return 1;
}

// Checks the squares a castling king passes and moves its rook; false when not allowed.
bool castle_rook(int to)
{
    if (newattack(king_position[side], xside)) return false;
    int rook_from, rook_to;
    switch (to) {
    case 62:
        if (color[61] != EMPTY || color[62] != EMPTY || attack(61, xside) || attack(62, xside)) return false;
        rook_from = 63, rook_to = 61;
        break;
    case 58:
        if (color[57] != EMPTY || color[58] != EMPTY || color[59] != EMPTY || attack(58, xside) ||
            attack(59, xside))
            return false;
        rook_from = 56, rook_to = 59;
        break;
    case 6:
        if (color[5] != EMPTY || color[6] != EMPTY || attack(5, xside) || attack(6, xside)) return false;
        rook_from = 7, rook_to = 5;
        break;
    case 2:
        if (color[1] != EMPTY || color[2] != EMPTY || color[3] != EMPTY || attack(2, xside) || attack(3, xside))
            return false;
        rook_from = 0, rook_to = 3;
        break;
    default:
        return false;
    }
    color[rook_to] = color[rook_from];
    piece[rook_to] = piece[rook_from];
    color[rook_from] = EMPTY;
    piece[rook_from] = EMPTY;
    shift_man(rook_from, rook_to, side, ROOK);
    hashcode ^= piece_key(rook_from, side, ROOK) ^ piece_key(rook_to, side, ROOK);
    return true;
}

}  // namespace

int makemove(Move m)
{
    const int from = m.b.from, to = m.b.to, bits = m.b.bits;
    // Stored ahead of both paths, so takeback restores the key from this record for null and real
    // moves alike.
    hist_dat[hply].hashcode = hashcode;
    if (bits & MF_NULL) return make_null(m);
    // A refused castle returns before any record or counter changes.
    if ((bits & MF_CASTLE) && !castle_rook(to)) return 0;

    if (piece[from] == KING) king_position[side] = to;

    HistEntry& h = hist_dat[hply];
    h.m = m;
    // EMPTY for an en-passant capture, whose target square is empty; takeback then leaves `to`
    // empty.
    h.capture = piece[to];
    h.castle = castle;
    h.ep = ep;
    h.fifty = fifty;
    ++hply;
    ++ply;

    // The key of the old rights comes out and that of the rights left by both masks goes in.
    hashcode ^= castle_key(castle);
    castle &= castle_mask[from] & castle_mask[to];
    hashcode ^= castle_key(castle);

    // The square the pawn passed: a light pawn moving from 52 to 36 leaves ep 44.
    if (bits & MF_DOUBLE)
        ep = side == LIGHT ? to + 8 : to - 8;
    else
        ep = -1;

    fifty = (bits & (MF_CAPTURE | MF_PAWN)) ? 0 : fifty + 1;

    // Kept because `piece[from]` is cleared below and `piece[to]` may become the promoted piece.
    const int mover = piece[from];
    hashcode ^= piece_key(from, side, mover);
    // A captured man leaves the key and the masks before `to` is overwritten.
    if (color[to] != EMPTY) {
        hashcode ^= piece_key(to, xside, piece[to]);
        toggle_man(to, xside, piece[to]);
    }
    color[to] = side;
    piece[to] = (bits & MF_PROMOTE) ? m.b.promote : mover;
    hashcode ^= piece_key(to, side, piece[to]);
    color[from] = EMPTY;
    piece[from] = EMPTY;
    toggle_man(from, side, mover);
    toggle_man(to, side, piece[to]);

    // The taken pawn stands behind `to`, on the same offset that set ep: light to 44 takes the
    // pawn on 52.
    if (bits & MF_EP) {
        int victim = side == LIGHT ? to + 8 : to - 8;
        color[victim] = EMPTY;
        piece[victim] = EMPTY;
        toggle_man(victim, xside, PAWN);
        hashcode ^= piece_key(victim, xside, PAWN);
    }

    hashcode ^= hash_code[SIDE_KEY];
    side ^= 1;
    xside ^= 1;
    prefetch_key_slot(hashcode);

    // The sides have already flipped, so xside is the mover; a move leaving his king attacked is
    // undone whole.
    if (newattack(king_position[xside], side)) {
        takeback();
        return 0;
    }
    ASSERT_POSITION();
    return 1;
}

uint64_t key_after(Move m)
{
    const int from = m.b.from, to = m.b.to, bits = m.b.bits;
    if (bits & MF_NULL) return hashcode ^ hash_code[NULL_KEY];
    const int mover = piece[from];
    // The same XORs as makemove in one expression; XOR's order does not matter, so the result
    // matches makemove's key.
    uint64_t key = hashcode ^ hash_code[SIDE_KEY] ^ piece_key(from, side, mover) ^
                   piece_key(to, side, (bits & MF_PROMOTE) ? m.b.promote : mover) ^ castle_key(castle) ^
                   castle_key(castle & castle_mask[from] & castle_mask[to]);
    if (color[to] != EMPTY) key ^= piece_key(to, xside, piece[to]);
    if (bits & MF_EP) key ^= piece_key(side == LIGHT ? to + 8 : to - 8, xside, PAWN);
    if (bits & MF_CASTLE) {
        // Any other target is taken as 2, the dark queen side, as in takeback.
        const int rook_from = to == 62 ? 63 : to == 58 ? 56 : to == 6 ? 7 : 0;
        const int rook_to = to == 62 ? 61 : to == 58 ? 59 : to == 6 ? 5 : 3;
        key ^= piece_key(rook_from, side, ROOK) ^ piece_key(rook_to, side, ROOK);
    }
    return key;
}

void takeback()
{
    // The record at the decremented hply is the one makemove wrote for this move.
    --ply;
    --hply;
    side ^= 1;
    xside ^= 1;
    const HistEntry& h = hist_dat[hply];
    const Move m = h.m;
    hashcode = h.hashcode;
    fifty = h.fifty;
    castle = h.castle;
    ep = h.ep;
    if (m.b.bits & MF_NULL) return;

    const int from = m.b.from, to = m.b.to;
    // `piece[to]` still holds the moved man here, which is why both toggles come before `to` is
    // rewritten.
    if (piece[to] == KING) king_position[side] = from;
    color[from] = side;
    // A promoted man goes back as a pawn.
    piece[from] = (m.b.bits & MF_PROMOTE) ? PAWN : piece[to];
    toggle_man(to, side, piece[to]);
    toggle_man(from, side, piece[from]);
    if (h.capture == EMPTY) {
        color[to] = EMPTY;
        piece[to] = EMPTY;
    } else {
        color[to] = xside;
        piece[to] = h.capture;
        toggle_man(to, xside, h.capture);
    }
    if (m.b.bits & MF_CASTLE) {
        int rook_from, rook_to;
        switch (to) {
        case 62: rook_from = 61, rook_to = 63; break;
        case 58: rook_from = 59, rook_to = 56; break;
        case 6: rook_from = 5, rook_to = 7; break;
        default: rook_from = 3, rook_to = 0; break;
        }
        color[rook_to] = side;
        piece[rook_to] = ROOK;
        color[rook_from] = EMPTY;
        piece[rook_from] = EMPTY;
        shift_man(rook_from, rook_to, side, ROOK);
    }
    if (m.b.bits & MF_EP) {
        int victim = side == DARK ? to - 8 : to + 8;
        color[victim] = xside;
        piece[victim] = PAWN;
        toggle_man(victim, xside, PAWN);
    }
    ASSERT_POSITION();
}

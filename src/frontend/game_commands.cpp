// Console game commands: move entry, "d", "fen", "undo", and the result check that
// reports mate, stalemate, repetition and the fifty-move rule after each change.
#include <cstdio>
#include <cstring>

#include "frontend/frontend.h"
#include "position/position.h"
#include "search/input.h"

// The engine plays neither side until "on".
int computer_side = EMPTY;
int opening_phase;
int book_ply;
char opening_history[81];
char last_move[8];

namespace {

// Scans the ply-0 move list, so gen must have run since the last change of position.
bool has_legal_move()
{
    for (int i = first_move[0]; i < first_move[1]; ++i)
        if (is_legal(gen_dat[i].m)) return true;
    return false;
}

}  // namespace

void append_opening(const char* text)
{
    // Room for twenty four-character moves: with n at 76, 80 < 81 and the terminator lands on the
    // last byte. text must hold at least four characters.
    size_t n = strlen(opening_history);
    if (n + 4 < sizeof opening_history) {
        memcpy(opening_history + n, text, 4);
        opening_history[n + 4] = 0;
    }
}

bool print_result()
{
    bool over = true;
    // No legal move is checked first, so mate or stalemate wins over a repetition or the
    // fifty-move count falling on the same move.
    if (!has_legal_move()) {
        if (in_check(side))
            printf(side == DARK ? "1-0 {White mates}\n" : "0-1 {Black mates}\n");
        else
            printf("1/2-1/2 {Stalemate}\n");
    } else if (game_repetitions() >= 2) {
        printf("1/2-1/2 {Draw by repetition}\n");
    } else if (fifty >= 100) {
        printf("1/2-1/2 {Draw by fifty move rule}\n");
    } else {
        over = false;
    }
    fflush(stdout);
    return over;
}

int enter_move(const char* text)
{
    int i = parse_move(text);
    // parse_move returns -2 for text that is no move, -1 for no match, otherwise an index into
    // gen_dat.
    if (i == -2) return -2;
    // The full record is checked only for a matched move, so other text still gets its own answer.
    if (i >= 0 && hply >= MAX_GAME_PLY) return -3;
    if (i == -1 || !makemove(gen_dat[i].m)) return 0;
    snprintf(last_move, sizeof last_move, "%s", move_str(gen_dat[i].m));
    // User moves during the opening phase extend the line the book follows.
    if (opening_phase == 1) {
        append_opening(last_move);
        ++book_ply;
    }
    ply = 0;
    gen();
    return 1;
}

bool cmd_move(const char* word)
{
    switch (enter_move(word)) {
    case -2:
        printf("Error (unknown command): %s\n", word);
        break;
    case -3:
        printf("Error (game too long): the game record holds %d half-moves\n", MAX_GAME_PLY);
        break;
    case 0:
        printf("Illegal move.\n");
        print_board();
        printf("Moves's list:");
        print_move_list();
        break;
    default:
        print_result();
        break;
    }
    return true;
}

bool cmd_d()
{
    print_board();
    get_current_fen(EPD);
    printf("FEN %s\n", EPD);
    return true;
}

bool setup_fen(const char* board, const char* side_text, const char* castling, const char* ep_text,
               const char* fifty_text)
{
    // A null return means the position was accepted; otherwise it is the reason for refusing it.
    if (const char* why = setup_position(board, side_text, castling, ep_text, fifty_text)) {
        printf("Error (illegal position): %s\n", why);
        return false;
    }
    on_new_position();
    return true;
}

bool cmd_fen()
{
    char board[256], side_text[16], castling[16], ep_text[16], halfmove[16], fullmove[16];
    char* fields[6] = {board, side_text, castling, ep_text, halfmove, fullmove};
    const int sizes[6] = {sizeof board, sizeof side_text, sizeof castling, sizeof ep_text, sizeof halfmove,
                          sizeof fullmove};
    // The first three fields may follow on later lines; the optional last three must stand
    // on the same line, so that a short FEN does not swallow the next commands.
    for (int f = 0; f < 6; ++f) {
        // A missing field stays empty. The full-move number is read but not passed on.
        fields[f][0] = 0;
        if (f < 3 || !input_at_line_end()) input_read_word(fields[f], sizes[f]);
    }
    // The engine stops playing, even if the FEN is refused.
    computer_side = EMPTY;
    if (setup_fen(board, side_text, castling, ep_text, halfmove)) {
        ply = 0;
        gen();
        print_board();
        print_result();
    }
    return true;
}

bool cmd_undo()
{
    // At the start of the game there is nothing to take back, and the engine keeps its side.
    if (hply == 0) return true;
    // After an undo the user moves next, so the engine stops playing.
    computer_side = EMPTY;
    takeback();
    ply = 0;
    gen();
    return true;
}

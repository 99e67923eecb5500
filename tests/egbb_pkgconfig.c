/* A program built against the installed bitbase module as another program would be: its
   flags come from pkg-config (pkg-config --cflags --libs ovra-egbb), and it calls the
   module's functions directly. It loads the tables of a folder and probes KRK positions
   whose scores follow from the probe's formula; exit status 0 when all agree.

     egbb_pkgconfig FOLDER */
#include <egbbdll.h>
#include <stdio.h>

/* Squares a1 = 0, b1 = 1, ..., h8 = 63; 3 is the white rook. */
struct krk {
    const char* what;
    int player, w_king, b_king, rook, expected;
};

/* A win: 6000 - 200 * 3 men + 50 * 5 (the rook) + 5 * (3 - 2 * -3) (kings d4 and a8 on the
   king table) - 2 * 4 (their distance) = 5687; the loss of the other side mirrors it. */
static const struct krk cases[] = {
    {"White to move wins: Kd4 Rh1 against Ka8", 0, 27, 56, 7, 5687},
    {"Black to move loses: Kd4 Rh1 against Ka8", 1, 27, 56, 7, -5687},
    {"Black to move takes the rook: Kh8 Ra1 against Kb2", 1, 63, 9, 0, 0},
};

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: egbb_pkgconfig FOLDER\n");
        return 2;
    }
    load_egbb(argv[1]);
    int faults = 0;
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const struct krk* c = &cases[i];
        int score = probe_egbb(c->player, c->w_king, c->b_king, 3, c->rook, 0, 0);
        printf("%s: %d (expected %d)\n", c->what, score, c->expected);
        if (score != c->expected) ++faults;
    }
    printf("%s\n", faults ? "FAILED" : "all agree");
    return faults ? 1 : 0;
}

#!/usr/bin/env python3
"""Console sessions through a pipe: the words of the loop and the game commands."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from ovra import Failures, in_order, session, workdir  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "."
t = Failures()

START_BOARD = ("\n8  r n b q k b n r\n7  p p p p p p p p\n6  . . . . . . . .\n5  . . . . . . . .\n"
               "4  . . . . . . . .\n3  . . . . . . . .\n2  P P P P P P P P\n1  R N B Q K B N R\n\n"
               "   a b c d e f g h\n\n")
START_LIST = ("a2a3|a2a4|b2b3|b2b4|c2c3|c2c4|d2d3|d2d4|e2e3|e2e4|f2f3|f2f4|g2g3|g2g4|h2h3|h2h4|"
              "b1a3|b1c3|g1f3|g1h3|e1g1|e1c1|\n")

# Banner, help, uci, unknown words, ml, end of input.
out, status = session(build, "ml\nhelp\nuci\nHelp\nHELP\nxyz\n")
t.check(out.startswith("\n\033[01;34mO\033[0mVR\033[01;31mA\033[0m: \033[01;34mO\033[0mvra "
                       "\033[01;31mC\033[0mhess\n----------------------\nversion 3.9#, 10/08/2011\n"),
        "banner", out)
t.check("\n\033[00;31mhelp\033[0m displays a list of commands.\n\n" in out, "help hint in the banner", out)
t.check("0>ovra# Moves's list: " + START_LIST in out, "ml lists the 22 generated entries", out)
t.check(in_order(out, ["0>ovra# on - computer plays for the side to move\n", "sd n - search n ply per move (>=1)\n",
                       "xboard - switch to XBoard mode\nEnter moves in coordinate notation, e.g., e2e4, e7e8Q\n"]),
        "help text", out)
t.check("0>ovra# Not Yey Implemented!!\n" in out, "uci notice", out)
t.check(in_order(out, ["Error (unknown command): Help\n", "Error (unknown command): HELP\n",
                       "Error (unknown command): xyz\n"]), "unknown words", out)
t.check(status == 0 and out.endswith("0>ovra# \n"), "end of input ends cleanly with status 0", out)

# An illegal move: message, board, move list; the position is unchanged.
out, _ = session(build, "e2e5\ne2e4\ne2e4\nbye\n")
t.check("0>ovra# Illegal move.\n" + START_BOARD + "Moves's list:" + START_LIST + "0>ovra# 1>ovra# Illegal move.\n"
        in out, "illegal move report", out)
t.check(out.endswith("1>ovra# Enjoy your life!\n"), "bye", out)

# Fool's mate, prompt numbers, d and undo.
out, _ = session(build, "f2f3\ne7e5\ng2g4\nd8h4\nd\nundo\nundo\nd\n")
t.check("3>ovra# 0-1 {Black mates}\n4>ovra# " in out, "mate announced after the fourth move", out)
t.check("FEN rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -\n4>ovra# 3>ovra# 2>ovra# " in out,
        "d prints the FEN; undo takes one move back each", out)
t.check("FEN rnbqkbnr/pppp1ppp/8/4p3/8/5P2/PPPPP1PP/RNBQKBNR w KQkq -\n" in out, "board after two undos", out)

# Repetition: announced after the eighth move of Nf3 Nf6 Ng1 Ng8 twice, not after the fourth.
moves = "g1f3 g8f6 f3g1 f6g8 " * 2
out, _ = session(build, moves.replace(" ", "\n"))
t.check("8>ovra# " in out and out.count("1/2-1/2 {Draw by repetition}\n") == 1
        and "7>ovra# 1/2-1/2 {Draw by repetition}\n8>ovra# " in out, "repetition after the eighth move", out)

# undo with nothing to take back; arguments on the next line; a stalemate set by fen.
out, _ = session(build, "undo\nfen\n7k/5Q2/6K1/8/8/8/8/8\nb - - 0 1\nml\n")
t.check("0>ovra# 0>ovra# " in out, "undo at the start does nothing", out)
t.check(in_order(out, ["8  . . . . . . . k\n7  . . . . . Q . .\n6  . . . . . . K .\n", "1/2-1/2 {Stalemate}\n",
                       "0>ovra# Moves's list: h8g8|h8g7|h8h7|\n"]), "stalemate after fen", out)

# fen: castling "-" allows no castling; malformed FENs are refused and change nothing.
out, _ = session(build, "fen r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1\ne1g1\nfen 8/8/8/8/8/8/8/8 w - - 0 1\nd\n"
                        "fen 4k3/8/8/8/8/8/4q3/4K3 b - - 0 1\nd\n")
t.check("Illegal move.\n" in out, "no castling without rights", out)
t.check("Error (illegal position): there must be one king of each colour\n" in out, "kingless FEN refused", out)
t.check("Error (illegal position): the side not to move is in check\n" in out, "side not to move in check refused",
        out)
t.check(out.count("FEN r3k2r/8/8/8/8/8/8/R3K2R w  -\n") == 2, "refused FENs leave the position", out)

# En passant from the FEN's fourth field, and a stale square never survives a new FEN.
out, _ = session(build, "fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1\ne5d6\nd\n"
                        "fen 4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1\ne5d6\n")
t.check("FEN 4k3/8/3P4/8/8/8/8/4K3 b  -\n" in out, "en passant from the FEN", out)
t.check(out.count("Illegal move.") == 1, "no en passant without the field", out)

# A very long word neither overflows nor crashes.
out, status = session(build, "x" * 5000 + "\nbye\n")
t.check(status == 0 and "Error (unknown command): " + "x" * 255 + "\n" in out, "long word truncated", out[:400])

# A command that wants a number and meets another word refuses it and leaves the word to the
# loop: each refusal is followed by the move list of the "ml" after it. A number on the next
# line is still taken, and in "st x" the "x" is an unknown word.
d = workdir(build)
out, status = session(build, "st\nml\nsd\nml\nmat\nml\ncreate_learn_file\nml\nst\n7\nml\nst x\nbye\n", cwd=d)
refusals = [f"0>ovra# Error ({c} needs a number)\n0>ovra# Moves's list: {START_LIST}"
            for c in ("st", "sd", "mat", "create_learn_file")]
t.check(in_order(out, refusals + ["0>ovra# 0>ovra# Moves's list: " + START_LIST,
                                  "0>ovra# Error (st needs a number)\n0>ovra# Error (unknown command): x\n",
                                  "0>ovra# Enjoy your life!\n"]) and status == 0,
        "a refused number leaves the next word to the loop", out)
t.check(not os.path.exists(os.path.join(d, "ovra.lrn")), "no learning file made by a refused count")

t.finish()

/* The bitbase interface that other programs use: load every table of a folder, probe a
   position of three to five men, move a table's compressed data between disk and memory.
   The shared module ovra39-x64.so exports exactly these six functions, in this order; the
   engine calls the same code directly. This header is plain C.

   Sides: 0 White to move, 1 Black. Squares: a1 = 0, b1 = 1, ..., h8 = 63. Pieces: 2..6
   white queen, rook, bishop, knight, pawn; 8..12 the same in black; kings are given by
   their squares only; pieces are given from the first, an absent one as code 0.
   The loaders print their progress on standard output, ending with a line that counts the
   tables found (three-, four- and five-man) or warns that the folder holds none or does
   not exist.
   Probes answer 0 for a draw, a score near +-6000 for the side to move (positive when it
   wins), or 99999 when no table answers or the position is no legal one. */
#ifndef OVRA_EGBBDLL_H
#define OVRA_EGBBDLL_H

#if defined(__GNUC__)
#define EGBB_API __attribute__((visibility("default")))
#else
#define EGBB_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The tables of `path` with a 4 MB cache, three- and four-man tables in memory. */
EGBB_API void load_egbb(const char* path);
/* The tables of `path` with a cache of `cache_size` bytes; `load_options` 0 keeps every
   table on disk, 1 and 2 hold three- and four-man tables in memory, 3 all tables. */
EGBB_API void load_egbb_5men(const char* path, int cache_size, int load_options);
EGBB_API void load_egbb_into_ram(int side, int piece1, int piece2, int piece3);
EGBB_API int probe_egbb(int player, int w_king, int b_king, int piece1, int square1,
                        int piece2, int square2);
EGBB_API int probe_egbb_5men(int player, int w_king, int b_king, int piece1, int square1,
                             int piece2, int square2, int piece3, int square3);
EGBB_API void unload_egbb_from_ram(int side, int piece1, int piece2, int piece3);

#ifdef __cplusplus
}
#endif

#endif

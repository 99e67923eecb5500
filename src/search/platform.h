// The calls into the host system, kept in one file so that a port replaces platform.cpp
// alone: the millisecond clock, the raw reads of standard input, the interrupt signal and
// the memory of the large tables.
#pragma once

#include <cstddef>

// Milliseconds of a steady clock; only differences between two readings mean anything
// (they stay right across the 32-bit wrap-around in unsigned arithmetic).
unsigned get_ms();

// True when standard input has bytes ready (or has reached its end), without waiting.
bool stdin_ready();

// Reads up to `size` bytes of standard input into buf, waiting for at least one. Returns
// the count read, or 0 at the end of input (a read error ends input as well).
int stdin_read(char* buf, int size);

// The interrupt signal (Ctrl-C in the terminal of a graphical interface) no longer ends
// the program.
void ignore_interrupts();

// A zeroed block of `bytes` for a table probed at random (the hash tables): on systems that
// offer it, backed by large pages, so that a probe seldom misses the address translation
// cache as well as the data cache. Null when the memory is not there (errno tells why).
// Freed with free_table_memory.
void* alloc_table_memory(size_t bytes);
void free_table_memory(void* p);

// pattern_memory.h -- large tables whose untouched parts cost no memory: a
// region made of copies of one block, where every copy reads the same shared
// pages until it is written, and written pages can be turned back into the
// block again.
#pragma once

#include <cstddef>

// A region of `copies` copies of the `blockBytes` bytes at `block`, or null
// when the system cannot make one (the caller then allocates and fills a
// table itself). `blockBytes` must be a whole number of memory pages. The
// region is never freed.
void* patternMemoryCreate(const void* block, size_t blockBytes, size_t copies);
// Turns the whole pages of a region made above that lie within
// [`at`, `at` + `bytes`) back into the block's bytes, handing back the memory
// the writes took; bytes outside whole pages are left as they are. Returns
// the address from which the pages were turned back (`at` rounded up to a
// page), which is `at` + `bytes` or beyond when there was no whole page.
char* patternMemoryRestore(char* at, size_t bytes);
// The size of a memory page in bytes.
size_t patternMemoryPage();

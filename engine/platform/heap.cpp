// heap.cpp -- allocator settings through glibc's mallopt.
#include "engine/platform/heap.h"

#include <malloc.h>

void heapKeepFreedMemory()
{
    // Free memory at the top of the heap is returned to the system only
    // beyond 64 MiB; blocks of 128 KiB and more still come from their own
    // mappings and go back when freed.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

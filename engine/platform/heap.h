// heap.h -- how the process's memory allocator treats freed memory.
#pragma once

// Keeps freed memory in the process instead of handing it back to the system
// at once. Called by the 3D screen set-up: the software OpenGL driver
// allocates and frees a vertex buffer for every draw call, and memory handed
// back after each one is faulted in again page by page by the next, which
// costs more than the draw itself. Idempotent.
void heapKeepFreedMemory();

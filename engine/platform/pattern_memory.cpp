// pattern_memory.cpp -- copies of one block of bytes backed by a single
// in-memory file mapped privately once per copy: reading maps the file's
// pages, shared by all copies; the first write to a page gives that copy a
// page of its own; discarding it shows the file's page again.
#include "engine/platform/pattern_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

size_t patternMemoryPage()
{
    static const size_t page = [] {
        const long size = sysconf(_SC_PAGESIZE);
        return size > 0 ? static_cast<size_t>(size) : size_t{4096};
    }();
    return page;
}

void* patternMemoryCreate(const void* block, size_t blockBytes, size_t copies)
{
    const size_t page = patternMemoryPage();
    if (blockBytes == 0 || blockBytes % page != 0 || copies == 0 || copies > SIZE_MAX / blockBytes) return nullptr;
    const int file = memfd_create("vokri-table", MFD_CLOEXEC);
    if (file < 0) return nullptr;
    size_t written = 0;
    while (written < blockBytes) {
        const ssize_t n = pwrite(file, static_cast<const char*>(block) + written, blockBytes - written,
                                 static_cast<off_t>(written));
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    void* region = MAP_FAILED;
    if (written == blockBytes) {
        region = mmap(nullptr, blockBytes * copies, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    }
    bool mapped = region != MAP_FAILED;
    for (size_t i = 0; mapped && i < copies; i++) {
        char* at = static_cast<char*>(region) + i * blockBytes;
        mapped = mmap(at, blockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, file, 0) == at;
    }
    close(file);
    // NOTE: handing a written page back must show the block's bytes again;
    // where it does not (an emulator that takes the advice as a mere hint),
    // the region would keep what was written, and the caller must make its
    // table the usual way.
    if (mapped) {
        volatile char* first = static_cast<char*>(region);
        const char original = first[0];
        first[0] = static_cast<char>(original + 1);
        patternMemoryRestore(static_cast<char*>(region), page);
        mapped = first[0] == original;
    }
    if (!mapped) {
        if (region != MAP_FAILED) munmap(region, blockBytes * copies);
        return nullptr;
    }
    return region;
}

char* patternMemoryRestore(char* at, size_t bytes)
{
    const size_t page = patternMemoryPage();
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(at) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(at) + bytes) / page * page;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    return reinterpret_cast<char*>(begin);
}

// system.h -- the operating system services the engine relies on: a monotonic
// timer, sleeping, free memory, the program's own folder and the current one,
// and the wildcard directory listing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

double platformTimer();                 // seconds from a monotonic clock
void platformSleep(int32_t milliseconds);
// Sleeps until platformTimer() reads `when` (or later, as the scheduler wakes
// the thread); returns at once for a time already past.
void platformSleepUntil(double when);
uint64_t platformFreeMemory();          // bytes
// Gives the calling thread a lower share of the processors than the frame's
// threads (a background check or search): called by the thread itself as it
// starts. Nothing happens where the system refuses.
void platformLowerThreadPriority();
std::string platformExecutableDir();    // folder of /proc/self/exe, no trailing "/"
std::string platformCurrentDir();
bool platformChangeDir(const std::string& path);

// Name (not path) of the first entry matching a wildcard pattern such as
// "/dev/input/event*", or an empty string. With wantFiles only plain files
// count, otherwise any entry.
std::string platformFirstMatch(const std::string& pattern, bool wantFiles);
bool platformIsPlainFile(const std::string& path);
bool platformIsDirectory(const std::string& path);

// Opens a file for reading only when it is a plain file: a pipe, a device or
// a socket of that name gives -1 (errno EINVAL) at once instead of a read
// that could wait forever or never end, a folder -1 with EISDIR. errno ENOENT
// says the file is missing. Every reader of files goes through here.
int platformOpenForReading(const std::string& path);
// The same as a stdio stream ("rb"); null when it cannot be opened.
FILE* platformOpenFileForReading(const std::string& path);
// The whole content of a plain file of at most `maxBytes` bytes, through the
// opener above. False (and `content` empty) with errno telling why: those of
// the opener, EFBIG for a larger file, or the read's own.
bool platformReadWholeFile(const std::string& path, uint64_t maxBytes, std::string& content);

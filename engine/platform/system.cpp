// system.cpp -- POSIX and Linux implementations of the system services.
#include "engine/platform/system.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

// Wraps Linux and POSIX calls for time, sleeping, memory, thread priority, folders and file
// access. The timer and the timed sleep share CLOCK_MONOTONIC, so a reading of one plus an offset
// is a valid wake-up time for the other. File reading is layered: the stdio opener and the
// whole-file reader both take their descriptor from platformOpenForReading, which turns away
// whatever is not a regular file. On failure they close first and set errno last, because close
// may overwrite it.
double platformTimer()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void platformSleep(int32_t milliseconds)
{
    if (milliseconds <= 0) return;
    // 1500 ms becomes 1 s and 500000000 ns. When a signal interrupts, nanosleep writes the time
    // left back into wait, so the loop sleeps only the remainder.
    timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

void platformSleepUntil(double when)
{
    // Written as a negated test so that NaN returns here too.
    if (!(when > 0)) return;
    timespec until{};
    until.tv_sec = static_cast<time_t>(when);
    until.tv_nsec = static_cast<long>((when - static_cast<double>(until.tv_sec)) * 1e9);
    // Nanoseconds outside 0 to 999999999 would make the sleep fail with EINVAL and return at once,
    // so rounding errors are clamped.
    if (until.tv_nsec >= 1000000000L) until.tv_nsec = 999999999L;
    if (until.tv_nsec < 0) until.tv_nsec = 0;
    // An absolute wake-up on the timer's own clock: a signal that cuts the
    // sleep short simply sleeps again to the same time.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

uint64_t platformFreeMemory()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    // freeram counts blocks of mem_unit bytes, and the cast comes first so the product is formed
    // in 64 bits.
    return static_cast<uint64_t>(info.freeram) * info.mem_unit;
}

void platformLowerThreadPriority()
{
    // NOTE: on Linux a niceness set with the thread's own id holds for that
    // thread alone, not for the whole program.
    const id_t thread = static_cast<id_t>(syscall(SYS_gettid));
    setpriority(PRIO_PROCESS, thread, 10);
}

std::string platformExecutableDir()
{
    std::vector<char> path(PATH_MAX + 1);
    ssize_t length = readlink("/proc/self/exe", path.data(), PATH_MAX);
    if (length <= 0) return ".";
    // readlink adds no terminating zero, so the string is built from the returned length.
    std::string exe(path.data(), static_cast<size_t>(length));
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    // "/game" yields "/" here, while "/opt/game/run" yields "/opt/game" below.
    if (slash == 0) return "/";
    return exe.substr(0, slash);
}

std::string platformCurrentDir()
{
    std::vector<char> path(PATH_MAX + 1);
    if (!getcwd(path.data(), path.size())) return "";
    return path.data();
}

bool platformChangeDir(const std::string& path)
{
    return chdir(path.c_str()) == 0;
}

bool platformIsPlainFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool platformIsDirectory(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string platformFirstMatch(const std::string& pattern, bool wantFiles)
{
    glob_t found{};
    std::string name;
    // glob sorts its matches by default, so the first one is first in name order, not the newest.
    if (glob(pattern.c_str(), 0, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; i++) {
            std::string path = found.gl_pathv[i];
            if (wantFiles && !platformIsPlainFile(path)) continue;
            size_t slash = path.rfind('/');
            name = slash == std::string::npos ? path : path.substr(slash + 1);
            break;
        }
    }
    globfree(&found);
    return name;
}

int platformOpenForReading(const std::string& path)
{
    // NOTE: O_NONBLOCK keeps open() from waiting for a writer when the path
    // names a pipe; plain files ignore it, and it is cleared again below.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // If fstat itself failed, info is still zeroed and the error becomes EINVAL.
        const bool folder = S_ISDIR(info.st_mode);
        close(fd);
        errno = folder ? EISDIR : EINVAL;
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

FILE* platformOpenFileForReading(const std::string& path)
{
    int fd = platformOpenForReading(path);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "rb");
    // After a successful fdopen the stream owns the descriptor and fclose closes it; only on
    // failure is it still ours.
    if (!file) close(fd);
    return file;
}

bool platformReadWholeFile(const std::string& path, uint64_t maxBytes, std::string& content)
{
    content.clear();
    const int fd = platformOpenForReading(path);
    if (fd < 0) return false;
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return false;
    }
    // Checked before the resize, so an oversized file never causes a large allocation.
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        close(fd);
        errno = EFBIG;
        return false;
    }
    content.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    int error = 0;
    // One read may deliver less than asked, so reading goes on until the measured size or end of
    // file. Bytes appended after fstat are not picked up.
    while (got < content.size()) {
        const ssize_t n = read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    // A file that shrank while it was read keeps what was there.
    content.resize(got);
    if (error != 0) {
        content.clear();
        errno = error;
        return false;
    }
    return true;
}

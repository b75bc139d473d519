// fake_input_shim.cpp -- a preloaded library that stands in for the input
// devices in the rumble tests.
//
// Paths under /dev/input/ and /sys/class/input/ are looked up under the folder
// named by FAKE_INPUT_ROOT instead, so a test builds a device tree of plain
// files and folders. A fake event device file's content says how the device
// behaves:
//   "rumble"     the force-feedback bits include the rumble bit
//   "norumble"   force feedback without the rumble bit
//   "bitsfail"   the force-feedback bit query fails
//   "denied"     the device cannot be opened (as without permission)
// Every open, ioctl, write and close on a fake event device is appended to the
// file named by FAKE_INPUT_LOG, one line each:
//   <ms> <thread> open <path> <flags>
//   <ms> <thread> ioctl <path> <request in hex> <argument bytes in hex>
//   <ms> <thread> write <path> <bytes in hex>
//   <ms> <thread> close <path>
// The ioctl bytes of an effect upload are those the caller passed in; the
// shim then gives the effect the next id of that device, starting at 7.
// It defines the plain and the large-file entry points (open and open64,
// fopen and fopen64) side by side, so it is compiled with the plain
// declarations even where the build asks for 64-bit file offsets.
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <pthread.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

pthread_mutex_t shimLock = PTHREAD_MUTEX_INITIALIZER;

struct FakeDevice {
    std::string path;      // the path the caller used
    std::string behaviour;
};

std::map<int, FakeDevice>& openDevices()
{
    static std::map<int, FakeDevice> devices;
    return devices;
}

std::map<std::string, int>& nextIds()
{
    static std::map<std::string, int> ids;
    return ids;
}

template <typename Function>
Function realFunction(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool isFakePath(const char* path)
{
    return path && getenv("FAKE_INPUT_ROOT") &&
           (strncmp(path, "/dev/input/", 11) == 0 || strncmp(path, "/sys/class/input/", 17) == 0);
}

std::string mappedPath(const char* path)
{
    if (!isFakePath(path)) return path ? path : "";
    return std::string(getenv("FAKE_INPUT_ROOT")) + path;
}

std::string hexBytes(const void* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; i++) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

void record(const std::string& line)
{
    const char* logPath = getenv("FAKE_INPUT_LOG");
    if (!logPath) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char prefix[64];
    snprintf(prefix, sizeof prefix, "%lld %ld ", static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000,
             static_cast<long>(syscall(SYS_gettid)));
    std::string text = prefix + line + "\n";
    static auto realOpen = realFunction<int (*)(const char*, int, ...)>("open");
    static auto realWrite = realFunction<ssize_t (*)(int, const void*, size_t)>("write");
    static auto realClose = realFunction<int (*)(int)>("close");
    int file = realOpen(logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0) return;
    ssize_t written = realWrite(file, text.data(), text.size());
    (void)written;
    realClose(file);
}

std::string readBehaviour(const std::string& realPath)
{
    FILE* file = realFunction<FILE* (*)(const char*, const char*)>("fopen")(realPath.c_str(), "r");
    if (!file) return "";
    char word[32] = {};
    if (fscanf(file, "%31s", word) != 1) word[0] = 0;
    fclose(file);
    return word;
}

int openFake(const char* path, int flags, mode_t mode, const char* realName)
{
    auto realOpen = realFunction<int (*)(const char*, int, ...)>(realName);
    if (!isFakePath(path) || strncmp(path, "/dev/input/event", 16) != 0) {
        return realOpen(isFakePath(path) ? mappedPath(path).c_str() : path, flags, mode);
    }
    std::string realPath = mappedPath(path);
    std::string behaviour = readBehaviour(realPath);
    pthread_mutex_lock(&shimLock);
    record(std::string("open ") + path + " " + std::to_string(flags & O_ACCMODE));
    int device = -1;
    if (behaviour == "denied") {
        errno = EACCES;
    } else {
        device = realOpen(realPath.c_str(), flags, mode);
        if (device >= 0) openDevices()[device] = FakeDevice{path, behaviour};
    }
    pthread_mutex_unlock(&shimLock);
    return device;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) FILE* fopen(const char* path, const char* mode)
{
    return realFunction<FILE* (*)(const char*, const char*)>("fopen")(mappedPath(path).c_str(), mode);
}

__attribute__((visibility("default"))) FILE* fopen64(const char* path, const char* mode)
{
    return realFunction<FILE* (*)(const char*, const char*)>("fopen64")(mappedPath(path).c_str(), mode);
}

__attribute__((visibility("default"))) DIR* opendir(const char* path)
{
    return realFunction<DIR* (*)(const char*)>("opendir")(mappedPath(path).c_str());
}

__attribute__((visibility("default"))) int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    return openFake(path, flags, mode, "open");
}

__attribute__((visibility("default"))) int open64(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    return openFake(path, flags, mode, "open64");
}

__attribute__((visibility("default"))) int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);

    pthread_mutex_lock(&shimLock);
    auto found = openDevices().find(fd);
    if (found == openDevices().end()) {
        pthread_mutex_unlock(&shimLock);
        return realFunction<int (*)(int, unsigned long, void*)>("ioctl")(fd, request, argument);
    }
    const FakeDevice& device = found->second;
    int result = 0;
    char number[32];
    snprintf(number, sizeof number, "%lx", request);
    if (request == EVIOCSFF) {
        record("ioctl " + device.path + " " + number + " " + hexBytes(argument, sizeof(ff_effect)));
        auto inserted = nextIds().emplace(device.path, 7);
        static_cast<ff_effect*>(argument)->id = static_cast<int16_t>(inserted.first->second++);
    } else if (_IOC_TYPE(request) == 'E' && _IOC_NR(request) == 0x20 + EV_FF && _IOC_DIR(request) == _IOC_READ) {
        size_t size = _IOC_SIZE(request);
        record("ioctl " + device.path + " " + number + " " + hexBytes(argument, size));
        if (device.behaviour == "bitsfail") {
            errno = EINVAL;
            result = -1;
        } else {
            memset(argument, 0, size);
            unsigned char* bits = static_cast<unsigned char*>(argument);
            bits[FF_PERIODIC / 8] |= 1 << (FF_PERIODIC % 8);
            if (device.behaviour == "rumble" && FF_RUMBLE / 8 < static_cast<int>(size)) {
                bits[FF_RUMBLE / 8] |= 1 << (FF_RUMBLE % 8);
            }
        }
    } else {
        record("ioctl " + device.path + " " + number + " -");
        errno = ENOTTY;
        result = -1;
    }
    pthread_mutex_unlock(&shimLock);
    return result;
}

__attribute__((visibility("default"))) ssize_t write(int fd, const void* data, size_t size)
{
    static auto realWrite = realFunction<ssize_t (*)(int, const void*, size_t)>("write");
    pthread_mutex_lock(&shimLock);
    auto found = openDevices().find(fd);
    if (found == openDevices().end()) {
        pthread_mutex_unlock(&shimLock);
        return realWrite(fd, data, size);
    }
    record("write " + found->second.path + " " + hexBytes(data, size));
    pthread_mutex_unlock(&shimLock);
    return static_cast<ssize_t>(size);
}

__attribute__((visibility("default"))) int close(int fd)
{
    static auto realClose = realFunction<int (*)(int)>("close");
    pthread_mutex_lock(&shimLock);
    auto found = openDevices().find(fd);
    if (found != openDevices().end()) {
        record("close " + found->second.path);
        openDevices().erase(found);
    }
    pthread_mutex_unlock(&shimLock);
    return realClose(fd);
}

}  // extern "C"

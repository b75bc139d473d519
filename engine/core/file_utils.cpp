// file_utils.cpp -- file tests, path parts, application name, home directory,
// and the atomic file replacement the configuration and save files use.
#include "engine/core/file_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/platform/system.h"

namespace {

std::string appName;
std::string homeDir;

}  // namespace

int32_t ZENT_FILEEXIST(const std::string& path)
{
    if (platformIsPlainFile(path)) return 1;
    // A directory listing also answers for wildcard patterns ("data/*.map").
    if (path.find_first_of("*?[") != std::string::npos && !platformFirstMatch(path, true).empty()) return 1;
    logDebug("ERROR! " + path + " : file not found!");
    return 0;
}

std::string ZENT_FILETYPE(const std::string& path)
{
    unsigned char head[12] = {};
    FILE* file = platformOpenFileForReading(path);
    if (!file) return "???";
    size_t got = fread(head, 1, sizeof head, file);
    fclose(file);

    auto starts = [&](size_t at, const char* text, size_t length) {
        if (got < at + length) return false;
        for (size_t i = 0; i < length; i++) {
            if (head[at + i] != static_cast<unsigned char>(text[i])) return false;
        }
        return true;
    };
    if (starts(0, "\x89PNG", 4)) return "png";
    if (starts(0, "OggS", 4)) return "ogg";
    if (starts(0, "MS3D", 4)) return "ms3";
    if (starts(0, "RIFF", 4) && starts(8, "WAVE", 4)) return "wav";
    if (got >= 6 && (head[5] == 0xAF) && (head[4] == 0x12 || head[4] == 0x11)) return "flc";
    if (starts(0, "BM", 2)) return "bmp";
    return "???";
}

int32_t ZENT_CANWRITE(const std::string& path)
{
    std::string target = path;
    if (!target.empty() && (target.back() == '/' || target.back() == '\\')) target.pop_back();
    if (target.empty()) target = "/";
    struct stat info {};
    if (stat(target.c_str(), &info) != 0) return 0;
    return access(target.c_str(), W_OK) == 0 ? 1 : 0;
}

std::string ZENT_FILEFULLNAMEPART(const std::string& path)
{
    std::string name;
    size_t end = path.size();
    while (end > 0 && path[end - 1] == '/') end--;
    if (end == 0) return "";
    size_t slash = path.rfind('/', end - 1);
    name = path.substr(slash == std::string::npos ? 0 : slash + 1, end - (slash == std::string::npos ? 0 : slash + 1));
    if (name.size() >= 2 && name[0] == '.' && (name[1] == '/' || name[1] == '\\')) name.erase(0, 2);
    return name;
}

std::string ZENT_FILEPATHPART(const std::string& path)
{
    size_t nameLength = ZENT_FILEFULLNAMEPART(path).size();
    return path.substr(0, path.size() - std::min(nameLength, path.size()));
}

std::string ZENT_FILENAMEPART(const std::string& path)
{
    std::string name = ZENT_FILEFULLNAMEPART(path);
    return STRINGFROMLIST(name, 1, ".");
}

std::string ZENT_GETFILEEXTENSIONPART(const std::string& path)
{
    std::string name = ZENT_FILEFULLNAMEPART(path);
    return STRINGFROMLIST(name, 2, ".");
}

void GETAPPNAME()
{
    std::string command = commandArgs.empty() ? std::string() : commandArgs[0];
    appName = ZENT_FILENAMEPART(command);
    logLine("Init : Run Command : command(0) = " + command);
    if (appName.empty()) {
        logLine("Init : ERROR!!! Could not get appname!");
    } else {
        logLine("Init : Application Name : appname = " + appName);
    }
}

std::string APPNAME()
{
    if (appName.empty()) GETAPPNAME();
    return appName;
}

void GETHOMEDIR()
{
    const char* home = getenv("HOME");
    homeDir = std::string(home ? home : "") + "/";
}

std::string HOMEDIR()
{
    if (homeDir.empty()) GETHOMEDIR();
    return homeDir;
}

void resetPathCaches()
{
    appName.clear();
    homeDir.clear();
}

namespace {

// Where the replacing write puts its temporary file: the folder of the file
// replaced (a link followed), and the name "." + its name + "." before the
// six characters mkstemp adds.
struct TemporaryPlace {
    std::string target, folder, prefix;
};

TemporaryPlace temporaryPlace(const std::string& path, LinkAtTarget link)
{
    TemporaryPlace place;
    place.target = path;
    std::vector<char> resolved(PATH_MAX + 1);
    if (link == LinkAtTarget::follow && realpath(path.c_str(), resolved.data())) place.target = resolved.data();
    size_t slash = place.target.rfind('/');
    place.folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : place.target.substr(0, slash));
    std::string name = slash == std::string::npos ? place.target : place.target.substr(slash + 1);
    place.prefix = "." + name + ".";
    return place;
}

constexpr size_t temporarySuffixLength = 6;   // mkstemp's XXXXXX

}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& data, LinkAtTarget link)
{
    const TemporaryPlace place = temporaryPlace(path, link);
    const std::string& target = place.target;
    const std::string& folder = place.folder;

    // NOTE: only a plain file is ever replaced: renaming over a device, a
    // pipe or a folder of that name would destroy it or fail late, after
    // the data was written for nothing.
    struct stat old {};
    const bool exists = (link == LinkAtTarget::follow ? stat(target.c_str(), &old) : lstat(target.c_str(), &old)) == 0;
    const bool replaceable = S_ISREG(old.st_mode) || (link == LinkAtTarget::replace && S_ISLNK(old.st_mode));
    if (exists && !replaceable) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return false;
    }

    std::string temporary = folder + "/" + place.prefix + std::string(temporarySuffixLength, 'X');
    std::vector<char> pattern(temporary.begin(), temporary.end());
    pattern.push_back('\0');
    int fd = mkstemp(pattern.data());
    if (fd < 0) return false;
    temporary = pattern.data();

    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    mode_t mode = 0644;
    if (exists && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);

    // The first failing step's errno is what the caller gets to see.
    int error = 0;
    size_t written = 0;
    while (error == 0 && written < data.size()) {
        ssize_t n = write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        else if (n == 0) error = ENOSPC;
        else written += static_cast<size_t>(n);
    }
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        // Only the temporary goes: the file it was to replace stays as it was.
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    // Make the rename itself durable.
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

std::string fileErrorText(int error)
{
    if (error == EINVAL) return "Not a plain file";
    if (error == 0) error = EIO;
    return strerror(error);
}

int32_t removeStaleTemporaryFiles(const std::string& path, int32_t minimumAgeSeconds)
{
    // NOTE: the folder and name as given, never where a link at the path
    // points: the clean-up stays in the folders the game writes itself, and a
    // save that is a link to a file elsewhere leaves that other folder alone.
    const TemporaryPlace place = temporaryPlace(path, LinkAtTarget::replace);
    const int folder = open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return 0;
    DIR* dir = fdopendir(folder);
    if (!dir) {
        close(folder);
        return 0;
    }
    const time_t now = time(nullptr);
    int32_t removed = 0;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != place.prefix.size() + temporarySuffixLength || name.compare(0, place.prefix.size(), place.prefix) != 0) {
            continue;
        }
        // mkstemp draws its six characters from letters and digits only.
        bool ours = true;
        for (size_t i = place.prefix.size(); i < name.size(); i++) {
            const char c = name[i];
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) ours = false;
        }
        struct stat info {};
        // NOTE: a plain file of ours only (never what a link points to), and
        // not one another copy of the program may be writing this moment.
        if (!ours || fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != geteuid()) {
            continue;
        }
        if (now - info.st_mtime < minimumAgeSeconds) continue;
        if (unlinkat(folder, name.c_str(), 0) == 0) {
            removed++;
            logLine("System : removed the stale temporary file " + place.folder + "/" + name);
        }
    }
    closedir(dir);
    return removed;
}

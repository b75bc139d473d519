// file_utils.cpp -- file tests, path parts, application name, home directory,
// and the atomic file replacement the configuration and save files use.
#include "engine/core/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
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
    FILE* file = fopen(path.c_str(), "rb");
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

bool writeFileAtomically(const std::string& path, const std::string& data)
{
    std::string target = path;
    std::vector<char> resolved(PATH_MAX + 1);
    if (realpath(path.c_str(), resolved.data())) target = resolved.data();

    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary = folder + "/." + name + ".XXXXXX";

    std::vector<char> pattern(temporary.begin(), temporary.end());
    pattern.push_back('\0');
    int fd = mkstemp(pattern.data());
    if (fd < 0) return false;
    temporary = pattern.data();

    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat old {};
    mode_t mode = 0644;
    if (stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);

    bool ok = true;
    size_t written = 0;
    while (ok && written < data.size()) {
        ssize_t n = write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else written += static_cast<size_t>(n);
    }
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok && rename(temporary.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        unlink(temporary.c_str());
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

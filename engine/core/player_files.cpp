// player_files.cpp -- the player's configuration and save files: beside the
// program in the portable folder, in the user's XDG folders otherwise.
#include "engine/core/player_files.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "engine/core/config_file.h"
#include "engine/core/engine_state.h"
#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/platform/system.h"

namespace {

// The XDG variable's folder when it holds an absolute path, else the default
// under the home directory.
std::string baseFolder(const char* variable, const std::string& underHome)
{
    // An unset variable, an empty one and a relative path all fail the test below: the first byte
    // of an empty string is its terminator, not "/".
    const char* value = getenv(variable);
    if (value && value[0] == '/') {
        // Callers add "/" and a name, so trailing slashes go first: "/data//" becomes "/data". A
        // lone "/" stays, since the loop stops at one character.
        std::string folder = value;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return folder;
    }
    // No separator is added here, so the text of HOMEDIR() has to bring its own slash before
    // ".config".
    return HOMEDIR() + underHome;
}

std::string programFolderFile(const std::string& name)
{
    return platformExecutableDir() + "/" + name;
}

}  // namespace

bool playerFilesBesideProgram()
{
    // Asked afresh at each call, so the path routines follow the folder's permissions as they are
    // at that moment.
    return ZENT_CANWRITE(platformExecutableDir()) != 0;
}

std::string userFolder(PlayerFolder kind)
{
    const std::string base = kind == PlayerFolder::config ? baseFolder("XDG_CONFIG_HOME", ".config")
                                                          : baseFolder("XDG_DATA_HOME", ".local/share");
    return base + "/" + APPNAME();
}

std::string playerFilePath(const std::string& name, PlayerFolder kind)
{
    if (playerFilesBesideProgram()) return programFolderFile(name);
    return userFolder(kind) + "/" + name;
}

std::vector<std::string> settingsFiles()
{
    std::vector<std::string> files;
    const std::string shared = programFolderFile(APPNAME() + ".conf");
    // Compared as text. In the portable folder playerFilePath builds configPath from the same
    // pieces, so the strings match and the file is listed once.
    if (shared != configPath) files.push_back(shared);
    files.push_back(configPath);
    return files;
}

std::string loadSettings(const std::string& subsystem, bool logMissing)
{
    std::string content;
    for (const std::string& path : settingsFiles()) {
        const bool found = platformIsPlainFile(path);
        if (found) {
            logLine(subsystem + " : Loading settings from " + path);
            // The text gathered so far is the base and the file just read is the overlay, so the
            // order of settingsFiles decides which value wins.
            content = overlaySettings(content, ZENT_LOADSTRING(path));
        } else if (logMissing && path == configPath) {
            struct stat info {};
            if (stat(path.c_str(), &info) != 0) {
                logLine(subsystem + " : No settings file at " + path);
            } else {
                logLine(subsystem + " : Settings not read from " + path + " : Not a plain file");
            }
        }
    }
    return content;
}

std::string overlaySettings(std::string base, const std::string& overlay)
{
    if (base.empty()) return overlay;
    std::string section;
    // NOTE: a key written twice in one section counts by its first line, as
    // the reader takes it.
    std::set<std::pair<std::string, std::string>> done;
    size_t start = 0;
    while (start < overlay.size()) {
        size_t end = overlay.find('\n', start);
        if (end == std::string::npos) end = overlay.size();
        std::string line = overlay.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            size_t close = line.find(']');
            // A header without "]" leaves the section empty, and the key lines under it are
            // skipped until the next header.
            section = close == std::string::npos ? std::string() : line.substr(1, close - 1);
            continue;
        }
        size_t equals = line.find('=');
        if (section.empty() || equals == std::string::npos || equals == 0) continue;
        const std::string key = line.substr(0, equals);
        // insert reports false for a pair already seen in this overlay. Both names are lower-cased
        // first, so "Debug=1" and then "debug=0" in one section count as one key, and the 1 stays.
        if (!done.insert({lowerCase(section), lowerCase(key)}).second) continue;
        INISETSTRING(base, section, key, line.substr(equals + 1));
    }
    return base;
}

void preparePlayerFolders()
{
    if (playerFilesBesideProgram()) return;
    for (PlayerFolder kind : {PlayerFolder::config, PlayerFolder::data}) {
        const std::filesystem::path folder = userFolder(kind);
        std::error_code error;
        if (std::filesystem::is_directory(folder, error)) continue;
        std::filesystem::create_directories(folder, error);
        if (!error) {
            // Only a folder made here gets this mode: one that already existed was skipped above
            // and keeps its permissions.
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
        }
        if (error || !std::filesystem::is_directory(folder, error)) {
            logLine("Init : could not create " + folder.string());
        }
    }
}

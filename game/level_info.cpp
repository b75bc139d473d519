// level_info.cpp -- the reader of a level's name and hint file.
//
// Depends on the program's folder and the log.
#include "game/level_info.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/core/log.h"
#include "engine/platform/system.h"
#include "game/level_set.h"

namespace {

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// UTF-8 (or plain ASCII) as the font's 8-bit text: letters of Latin-1 kept,
// others shown as "?". False when the bytes are not text at all: control
// characters other than tab and the line ends, or broken UTF-8.
bool textFromUtf8(const std::string& bytes, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) return false;
            out += static_cast<char>(c == '\t' ? ' ' : c);
            i++;
            continue;
        }
        size_t length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || i + length > bytes.size()) return false;
        uint32_t value = c & (0x7F >> length);
        for (size_t k = 1; k < length; k++) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3F);
        }
        out += value >= 0xA0 && value <= 0xFF ? static_cast<char>(value) : '?';
        i += length;
    }
    return true;
}

// Cut to `limit` characters at the last blank that fits, with "...".
std::string shortened(const std::string& text, size_t limit)
{
    if (text.size() <= limit) return text;
    std::string cut = text.substr(0, limit - 3);
    const size_t blank = cut.find_last_of(' ');
    if (blank != std::string::npos && blank > limit / 2) cut.erase(blank);
    return trimmed(cut) + "...";
}

}  // namespace

std::string levelInfoPath(int32_t level)
{
    return levelSetFolder() + "/" + std::to_string(level) + ".txt";
}

LevelInfo parseLevelInfo(const std::string& content, std::vector<std::string>& problems)
{
    LevelInfo info;
    std::string text;
    if (!textFromUtf8(content, text)) {
        problems.push_back("it is not a text file");
        return info;
    }
    size_t start = 0;
    int32_t lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        lineNumber++;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        const size_t equals = line.find('=');
        const std::string key = equals == std::string::npos ? "" : trimmed(line.substr(0, equals));
        const std::string value = equals == std::string::npos ? "" : trimmed(line.substr(equals + 1));
        std::string* field = key == "name" ? &info.name : key == "hint" ? &info.hint : nullptr;
        if (!field) {
            problems.push_back("line " + std::to_string(lineNumber) + " is neither name=... nor hint=...");
            continue;
        }
        const size_t limit = field == &info.name ? maxLevelNameLength : maxLevelHintLength;
        if (value.size() > limit) {
            problems.push_back("the " + key + " on line " + std::to_string(lineNumber) + " is longer than " +
                               std::to_string(limit) + " characters and is cut");
        }
        *field = shortened(value, limit);
    }
    return info;
}

LevelInfo readLevelInfo(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) logLine("Level : " + path + " cannot be read: " + std::strerror(errno));
        return {};
    }
    std::vector<std::string> problems;
    LevelInfo info;
    if (!S_ISREG(status.st_mode)) {
        problems.push_back("it is not a plain file");
    } else if (static_cast<uint64_t>(status.st_size) > maxLevelInfoBytes) {
        problems.push_back("it is larger than " + std::to_string(maxLevelInfoBytes) + " bytes");
    } else {
        std::ifstream in(path, std::ios::binary);
        std::string content(maxLevelInfoBytes + 1, '\0');
        in.read(content.data(), static_cast<std::streamsize>(content.size()));
        if (in.bad() || !in.is_open()) {
            problems.push_back("it cannot be read");
        } else if (in.gcount() > static_cast<std::streamsize>(maxLevelInfoBytes)) {
            problems.push_back("it is larger than " + std::to_string(maxLevelInfoBytes) + " bytes");
        } else {
            content.resize(static_cast<size_t>(in.gcount()));
            info = parseLevelInfo(content, problems);
        }
    }
    for (const std::string& problem : problems) logLine("Level : " + path + ": " + problem);
    return info;
}

std::vector<std::string> wrapText(const std::string& text, size_t width)
{
    std::vector<std::string> lines;
    if (width == 0) return lines;
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        while (word.size() > width) {
            if (!line.empty()) lines.push_back(line);
            line.clear();
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        if (line.empty()) {
            line = word;
        } else if (line.size() + 1 + word.size() <= width) {
            line += " " + word;
        } else {
            lines.push_back(line);
            line = word;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

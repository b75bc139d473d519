// level_info.cpp -- the reader of a level's name and hint file.
//
// Depends on the program's folder and the log.
#include "game/level_info.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/platform/system.h"
#include "game/level_set.h"
#include "game/setting_lines.h"

namespace {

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
    return trimBlanks(cut) + "...";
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
    for (const auto& [number, key, value] : settingLines(text)) {
        std::string* field = key == "name" ? &info.name : key == "hint" ? &info.hint : nullptr;
        if (!field) {
            problems.push_back("line " + std::to_string(number) + " is neither name=... nor hint=...");
            continue;
        }
        const size_t limit = field == &info.name ? maxLevelNameLength : maxLevelHintLength;
        if (value.size() > limit) {
            problems.push_back("the " + key + " on line " + std::to_string(number) + " is longer than " +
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

std::vector<std::string> wrapLine(std::string line, size_t width)
{
    width = std::max<size_t>(width, 1);
    std::vector<std::string> pieces;
    // Each piece ends at the last blank that lets it fit, or is cut at the
    // width where a word alone is longer than a line.
    while (line.size() > width) {
        const size_t blank = line.rfind(' ', width);
        const bool atBlank = blank != std::string::npos && blank != 0;
        const size_t cut = atBlank ? blank : width;
        pieces.push_back(line.substr(0, cut));
        line.erase(0, atBlank ? cut + 1 : cut);
    }
    pieces.push_back(line);
    return pieces;
}

std::vector<std::string> wrapText(const std::string& text, size_t width)
{
    if (width == 0) return {};
    // The words with one blank between them; the pieces of that line are
    // then those of a greedy fill.
    std::string words;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) words += (words.empty() ? "" : " ") + text.substr(start, end - start);
        start = end + 1;
    }
    if (words.empty()) return {};
    return wrapLine(words, width);
}

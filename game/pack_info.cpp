// pack_info.cpp -- reading a level pack's name file.
#include "game/pack_info.h"

#include <algorithm>

#include "game/setting_lines.h"

namespace {

// Whether a text is UTF-8 without control characters but tab, LF, and CR
// before an LF or at the end (a lone CR inside a line would go into a name).
bool plainText(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] != '\n') return false;
            if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) return false;
            i++;
            continue;
        }
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;   // the second byte's range
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;    // no overlong forms
            if (c == 0xED) high = 0x9F;   // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;   // nothing past U+10FFFF
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        const unsigned char second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high) return false;
        for (size_t k = 2; k < length; k++) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

// Characters of a UTF-8 text.
size_t characters(const std::string& text)
{
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

PackInfo parsePackInfo(const std::string& text, std::vector<std::string>& problems)
{
    PackInfo info;
    if (text.size() > maxPackInfoBytes) {
        problems.push_back("larger than " + std::to_string(maxPackInfoBytes) + " bytes");
        return info;
    }
    if (!plainText(text)) {
        problems.push_back("not text");
        return info;
    }
    for (const auto& [number, key, value] : settingLines(text)) {
        if (key != "name" && key != "author") {
            problems.push_back("line " + std::to_string(number) + " is neither name= nor author=");
            continue;
        }
        if (characters(value) > maxPackNameLength) {
            problems.push_back("line " + std::to_string(number) + ": the " + key + " is longer than " +
                               std::to_string(maxPackNameLength) + " characters");
            continue;
        }
        (key == "name" ? info.name : info.author) = value;
    }
    return info;
}


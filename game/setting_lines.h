// setting_lines.h -- the lines of the small "key=value" text files the game
// reads beside its levels and packs (a level's name and hint, a pack's name
// and author).
// Depends on nothing but the standard library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One line that says something: neither empty nor a note.
struct SettingLine {
    int32_t number = 0;   // the line's number in the text, from 1
    std::string key;      // what stands before the first "=", blanks around it dropped
    std::string value;    // what stands after it, likewise; both empty without an "="
};

// The lines of `text` in order. Lines end at LF (a CR before it is dropped);
// blanks and tabs around a line are dropped, and empty lines and notes
// (lines that start with "#") are left out but still counted.
std::vector<SettingLine> settingLines(const std::string& text);

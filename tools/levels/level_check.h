// level_check.h -- the static checks of a level file behind vokri-level check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LevelFinding {
    bool error = false;   // false: a warning
    int32_t line = 1, column = 1;
    std::string text;
};

// The findings of a level's text, by line and column.
std::vector<LevelFinding> checkLevelText(const std::string& text);
// The findings of a level file; a file that cannot be read is one error.
std::vector<LevelFinding> checkLevelFile(const std::string& path);
// "FILE:LINE:COLUMN: error|warning: text"
std::string formatFinding(const std::string& path, const LevelFinding& finding);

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

// Where a map cell's character stands in the level file, as a text editor
// counts lines and columns.
struct TextPlace {
    int32_t line = 1, column = 1;
};

// The places of the cells of a level's text, for cells given by map column
// and row: a cell past the end of its line, or past the last row, is placed
// where its character would have to be written.
class LevelTextPlaces {
public:
    explicit LevelTextPlaces(const std::string& text);
    TextPlace at(int32_t column, int32_t row) const;
    // The character that made the cell; 0 past the end of its line or the text.
    char character(int32_t column, int32_t row) const;
    int32_t rows() const { return static_cast<int32_t>(places.size()); }

private:
    struct Cell {
        char ch;
        TextPlace place;
    };
    std::vector<std::vector<Cell>> places;   // [row - 1][column - 1]
    std::vector<int32_t> rowLines;            // the line each row begins on
};

// The findings of a level's text, by line and column.
std::vector<LevelFinding> checkLevelText(const std::string& text);
// The findings of a level file; a file that cannot be read is one error.
std::vector<LevelFinding> checkLevelFile(const std::string& path);
// "FILE:LINE:COLUMN: error|warning: text"
std::string formatFinding(const std::string& path, const LevelFinding& finding);

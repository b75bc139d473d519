// level_document.h -- the level the editor works on: its text as rows of
// characters, the line end it is written with, and its change history.
//
// A cell is addressed by 0-based column and row. A row may be shorter than
// the level is wide; a cell past its end is air and reads as a space. Every
// change goes through here and is recorded as a list of cell changes (cell,
// old, new) grouped per stroke, or as one change of the level's size, so that
// undo and redo are unlimited without copying the level. Depends on nothing
// but the standard library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The most rows and columns the editor gives a level: the game's map size.
constexpr int32_t maxDocumentSide = 1000;

enum class LevelSide { Top, Bottom, Left, Right };

class LevelDocument {
public:
    // An empty level of one empty row, written with "\n".
    LevelDocument();
    // The level as the file's text has it. The line end is the text's first
    // one ("\r\n" stays "\r\n"); whether the text ends in a line end is kept.
    static LevelDocument fromText(const std::string& text);
    // A new level of columns x rows cells: walls all round, air inside.
    static LevelDocument blank(int32_t columns, int32_t rows);

    // The file's bytes.
    std::string text() const;
    const std::string& lineEnd() const { return eol; }

    int32_t columns() const { return width; }
    int32_t rows() const { return static_cast<int32_t>(lines.size()); }
    // The character of a cell; a space past its row's end or outside the level.
    char at(int32_t column, int32_t row) const;
    const std::string& row(int32_t index) const { return lines[static_cast<size_t>(index)]; }

    // Cell changes between beginStroke and endStroke are one step of the
    // history; a change outside a stroke is a step of its own.
    void beginStroke();
    void endStroke();
    // Writes a character into a cell inside the level. A cell past its row's
    // end lengthens the row with spaces; a space written there changes
    // nothing. False when the cell is outside the level or already holds it.
    bool paint(int32_t column, int32_t row, char ch);
    // Every cell of the straight line or of the rectangle between two cells.
    void paintLine(int32_t column1, int32_t row1, int32_t column2, int32_t row2, char ch);
    void paintRectangle(int32_t column1, int32_t row1, int32_t column2, int32_t row2, char ch);

    // Adds or removes one row or column at a side (a step of its own). An
    // added row or column is air. False when the level is at its largest
    // (maxDocumentSide) or smallest (one row, one column).
    bool grow(LevelSide side);
    bool shrink(LevelSide side);

    bool canUndo() const { return position > 0; }
    bool canRedo() const { return position < history.size(); }
    bool undo();
    bool redo();

    // Counts every change, undo and redo: what was worked out from an
    // earlier revision is out of date.
    uint64_t revision() const { return revisionCount; }
    // Whether the level differs from what was last saved (or opened).
    bool modified() const { return savedPosition != position || savedLost; }
    void markSaved();
    // A level not yet in its file (a new one) counts as changed until saved.
    void markModified() { savedLost = true; }

private:
    struct CellChange {
        int32_t column, row;
        char before, after;   // 0: past the row's end
    };
    enum class SizeKind { None, Grow, Shrink };
    struct Step {
        std::vector<CellChange> cells;
        SizeKind size = SizeKind::None;
        LevelSide side = LevelSide::Top;
        std::string removed;                // a removed row, or the removed column (0 where a row had none)
        std::vector<int32_t> lengths;       // rows' lengths before a column was added on the right
    };

    std::vector<std::string> lines;
    std::string eol = "\n";
    bool finalLineEnd = false;
    int32_t width = 1;                      // at least the longest row

    std::vector<Step> history;
    size_t position = 0;                    // steps in force
    size_t savedPosition = 0;
    bool savedLost = false;                 // the saved state's step was dropped from the history
    bool inStroke = false;
    bool strokeOpen = false;                // the last step is the running stroke's
    uint64_t revisionCount = 0;

    void setCell(int32_t column, int32_t row, char ch);
    void applySize(Step& step, bool forward);
    void pushStep(Step&& step);
    void measure();
};

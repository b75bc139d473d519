// level_document.cpp -- the edited level's rows, line end and change history.
#include "editor/level_document.h"

#include <algorithm>
#include <cstdlib>

// Holds a level as rows of characters that may differ in length, and changes it through steps that
// can be undone and redone. Painting records each changed cell with its characters before and
// after; adding or removing an edge row or column records what is needed to put it back. Steps
// before position are applied, those from position on can be redone, and a new step drops the
// latter. Steps rely on the exact rows they were made on, so changes have to go through the
// history in order.
LevelDocument::LevelDocument() : lines(1) {}

// Splits at line feeds and takes the line end from the first break alone. "ab\n" first gives the
// rows "ab" and ""; the empty last one is dropped and kept as finalLineEnd, so that text() writes
// the break again. An empty text gives one empty row.
LevelDocument LevelDocument::fromText(const std::string& text)
{
    LevelDocument document;
    document.lines.clear();
    const size_t firstBreak = text.find('\n');
    if (firstBreak != std::string::npos && firstBreak > 0 && text[firstBreak - 1] == '\r') document.eol = "\r\n";
    size_t from = 0;
    for (;;) {
        const size_t end = text.find('\n', from);
        if (end == std::string::npos) {
            document.lines.push_back(text.substr(from));
            break;
        }
        size_t stop = end;
        // NOTE: only a CR that belongs to the file's own line end is dropped;
        // a stray one in a file of plain line feeds is a character of its row.
        if (document.eol.size() == 2 && stop > from && text[stop - 1] == '\r') stop--;
        document.lines.push_back(text.substr(from, stop - from));
        from = end + 1;
    }
    if (document.lines.size() > 1 && document.lines.back().empty()) {
        document.lines.pop_back();
        document.finalLineEnd = true;
    }
    document.measure();
    return document;
}

LevelDocument LevelDocument::blank(int32_t columns, int32_t rows)
{
    columns = std::clamp(columns, 1, maxDocumentSide);
    rows = std::clamp(rows, 1, maxDocumentSide - 1);
    LevelDocument document;
    document.lines.assign(static_cast<size_t>(rows), std::string(static_cast<size_t>(columns), ' '));
    for (int32_t row = 0; row < rows; row++) {
        std::string& line = document.lines[static_cast<size_t>(row)];
        if (row == 0 || row == rows - 1) {
            line.assign(static_cast<size_t>(columns), '#');
        } else {
            line.front() = '#';
            line.back() = '#';
        }
    }
    document.finalLineEnd = true;
    document.measure();
    return document;
}

// The width is that of the longest row, but at least 1, so a document of empty rows still has a
// column to paint in.
void LevelDocument::measure()
{
    width = 1;
    for (const std::string& line : lines) width = std::max(width, static_cast<int32_t>(line.size()));
}

std::string LevelDocument::text() const
{
    std::string out;
    size_t size = 0;
    for (const std::string& line : lines) size += line.size() + eol.size();
    out.reserve(size);
    for (size_t i = 0; i < lines.size(); i++) {
        out += lines[i];
        if (i + 1 < lines.size() || finalLineEnd) out += eol;
    }
    return out;
}

char LevelDocument::at(int32_t column, int32_t row) const
{
    if (row < 0 || row >= rows() || column < 0) return ' ';
    const std::string& line = lines[static_cast<size_t>(row)];
    return static_cast<size_t>(column) < line.size() ? line[static_cast<size_t>(column)] : ' ';
}

// Expects a row that exists and a column of 0 or more; paint checks both. A ch of 0 stands for "no
// character here" and cuts the row at the column, while any other character past the end first
// pads the row with spaces.
void LevelDocument::setCell(int32_t column, int32_t row, char ch)
{
    std::string& line = lines[static_cast<size_t>(row)];
    if (ch == 0) {
        // Taking back a character that lengthened the row: it ends here again.
        line.resize(std::min(line.size(), static_cast<size_t>(column)));
        return;
    }
    if (line.size() <= static_cast<size_t>(column)) line.resize(static_cast<size_t>(column) + 1, ' ');
    line[static_cast<size_t>(column)] = ch;
}

void LevelDocument::pushStep(Step&& step)
{
    history.resize(position);
    // Saved at 5 and undone to 3, a new step drops the saved state. Without the flag, two other
    // steps would bring position back to 5 and look saved. The test needs the position from before
    // the push.
    if (savedPosition > position) savedLost = true;
    history.push_back(std::move(step));
    position = history.size();
}

void LevelDocument::beginStroke()
{
    endStroke();
    inStroke = true;
}

void LevelDocument::endStroke()
{
    inStroke = false;
    strokeOpen = false;
}

bool LevelDocument::paint(int32_t column, int32_t row, char ch)
{
    // Painting stays within the width, so it never has to be measured again. 0 is refused because
    // steps use it for a missing character, a line feed because it would split the row in the
    // text.
    if (column < 0 || row < 0 || column >= width || row >= rows() || ch == 0 || ch == '\n') return false;
    const std::string& line = lines[static_cast<size_t>(row)];
    const size_t length = line.size();
    // Past its end a row counts as spaces, so a space painted there changes nothing. Returning
    // before a step is pushed also keeps the steps that can be redone.
    if (static_cast<size_t>(column) < length ? line[static_cast<size_t>(column)] == ch : ch == ' ') return false;

    // A stroke adds to the step it began; the first change of a stroke
    // opens the step (and drops what could be redone).
    const bool open = inStroke && position == history.size() && position > 0 && strokeOpen;
    if (!open) {
        pushStep(Step{});
        strokeOpen = inStroke;
    }
    Step& step = history.back();
    // The gap is recorded cell by cell. Painting x at column 4 of "ab" stores spaces at 2 and 3,
    // then x, each with 0 before; undo cuts the row at 4, 3 and 2 and leaves "ab".
    for (size_t c = length; c < static_cast<size_t>(column); c++) {
        step.cells.push_back({static_cast<int32_t>(c), row, 0, ' '});
        setCell(static_cast<int32_t>(c), row, ' ');
    }
    const char before = static_cast<size_t>(column) < length ? line[static_cast<size_t>(column)] : 0;
    step.cells.push_back({column, row, before, ch});
    setCell(column, row, ch);
    revisionCount++;
    return true;
}

// Steps by an error term, without division: from (0,0) to (3,1) it paints (0,0), (1,0), (2,1),
// (3,1). Both tests use the same doubled error, so one pass can move diagonally. The ends may lie
// outside the document, as paint refuses such cells.
void LevelDocument::paintLine(int32_t column1, int32_t row1, int32_t column2, int32_t row2, char ch)
{
    const int32_t dx = std::abs(column2 - column1), dy = -std::abs(row2 - row1);
    const int32_t sx = column1 < column2 ? 1 : -1, sy = row1 < row2 ? 1 : -1;
    int32_t error = dx + dy;
    // A line is one step of the history, inside a stroke or on its own.
    const bool own = !inStroke;
    if (own) beginStroke();
    for (;;) {
        paint(column1, row1, ch);
        if (column1 == column2 && row1 == row2) break;
        const int32_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            column1 += sx;
        }
        if (twice <= dx) {
            error += dx;
            row1 += sy;
        }
    }
    if (own) endStroke();
}

void LevelDocument::paintRectangle(int32_t column1, int32_t row1, int32_t column2, int32_t row2, char ch)
{
    // Clipped to the document first. With width 10, columns 12 to 15 give left 12 and right 9, so
    // the loops do not run and no step is made.
    const int32_t left = std::max(0, std::min(column1, column2)), right = std::min(width - 1, std::max(column1, column2));
    const int32_t top = std::max(0, std::min(row1, row2)), bottom = std::min(rows() - 1, std::max(row1, row2));
    const bool own = !inStroke;
    if (own) beginStroke();
    for (int32_t row = top; row <= bottom; row++) {
        for (int32_t column = left; column <= right; column++) paint(column, row, ch);
    }
    if (own) endStroke();
}

void LevelDocument::applySize(Step& step, bool forward)
{
    // Undoing a shrink grows and undoing a growth shrinks, so both directions share the branches
    // below.
    const bool growing = (step.size == SizeKind::Grow) == forward;
    switch (step.side) {
        case LevelSide::Top:
        case LevelSide::Bottom: {
            const auto at = step.side == LevelSide::Top ? lines.begin() : lines.end() - (growing ? 0 : 1);
            if (growing) {
                // For a new growth removed is still empty, so the added row is an empty one; for
                // an undone shrink it is the row taken away.
                lines.insert(at, step.removed);
            } else {
                step.removed = *at;
                lines.erase(at);
            }
            break;
        }
        case LevelSide::Left:
            if (growing) {
                // Added: a column of air; put back: the characters it held.
                for (size_t i = 0; i < lines.size(); i++) {
                    const char ch = step.size == SizeKind::Grow ? ' ' : step.removed[i];
                    if (ch != 0) lines[i].insert(lines[i].begin(), ch);
                }
                width++;
            } else {
                // One entry for each row; 0 marks a row that was empty and gets nothing back.
                if (step.size == SizeKind::Shrink) step.removed.assign(lines.size(), 0);
                for (size_t i = 0; i < lines.size(); i++) {
                    if (lines[i].empty()) continue;
                    if (step.size == SizeKind::Shrink) step.removed[i] = lines[i].front();
                    lines[i].erase(lines[i].begin());
                }
                width--;
            }
            break;
        case LevelSide::Right:
            if (growing) {
                if (step.size == SizeKind::Grow) {
                    step.lengths.clear();
                    for (std::string& line : lines) {
                        // Every row is filled up to the new width, so the old lengths are kept: at
                        // width 5 the row "ab" becomes 6 long, and undo cuts it back to 2.
                        step.lengths.push_back(static_cast<int32_t>(line.size()));
                        line.resize(static_cast<size_t>(width) + 1, ' ');
                    }
                } else {
                    for (size_t i = 0; i < lines.size(); i++) {
                        if (step.removed[i] != 0) lines[i].push_back(step.removed[i]);
                    }
                }
                width++;
            } else {
                if (step.size == SizeKind::Grow) {
                    for (size_t i = 0; i < lines.size(); i++) lines[i].resize(static_cast<size_t>(step.lengths[i]));
                } else {
                    step.removed.assign(lines.size(), 0);
                    for (size_t i = 0; i < lines.size(); i++) {
                        // Only rows that reach the last column lose a character; shorter ones keep
                        // their 0. The test needs the width from before it is lowered.
                        if (static_cast<int32_t>(lines[i].size()) == width) {
                            step.removed[i] = lines[i].back();
                            lines[i].pop_back();
                        }
                    }
                }
                width--;
            }
            break;
    }
    revisionCount++;
}

bool LevelDocument::grow(LevelSide side)
{
    const bool vertical = side == LevelSide::Top || side == LevelSide::Bottom;
    if ((vertical ? rows() : width) >= maxDocumentSide) return false;
    // Otherwise a running stroke would add its next cells to this size step, and undo does not
    // look at the cells of a size step.
    endStroke();
    Step step;
    step.size = SizeKind::Grow;
    step.side = side;
    // Applied before it is stored, because applying fills in the lengths or characters that undo
    // needs.
    applySize(step, true);
    pushStep(std::move(step));
    return true;
}

bool LevelDocument::shrink(LevelSide side)
{
    const bool vertical = side == LevelSide::Top || side == LevelSide::Bottom;
    // The last row or column stays, so there is always a cell left.
    if ((vertical ? rows() : width) <= 1) return false;
    endStroke();
    Step step;
    step.size = SizeKind::Shrink;
    step.side = side;
    applySize(step, true);
    pushStep(std::move(step));
    return true;
}

bool LevelDocument::undo()
{
    endStroke();
    if (position == 0) return false;
    Step& step = history[--position];
    if (step.size != SizeKind::None) {
        applySize(step, false);
    } else {
        // Backwards, because a stroke may have painted a cell twice: a to b, then b to c has to
        // end at a. Padding is cut from the far end too.
        for (size_t i = step.cells.size(); i-- > 0;) {
            const CellChange& change = step.cells[i];
            setCell(change.column, change.row, change.before);
        }
        // Counts up on undo as well, so an earlier text that returns gets a new revision;
        // applySize counts for size steps.
        revisionCount++;
    }
    return true;
}

bool LevelDocument::redo()
{
    endStroke();
    if (position >= history.size()) return false;
    Step& step = history[position++];
    if (step.size != SizeKind::None) {
        applySize(step, true);
    } else {
        // In the recorded order, so that padding comes before the character it leads to and the
        // last change of a cell wins.
        for (const CellChange& change : step.cells) setCell(change.column, change.row, change.after);
        revisionCount++;
    }
    return true;
}

void LevelDocument::markSaved()
{
    savedPosition = position;
    savedLost = false;
}

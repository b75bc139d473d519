// check.cpp -- vokri-level check: static checks of level files, reported as
// "FILE:LINE:COLUMN: error|warning: text".
//
// The text is split into the rows the game's loader makes of it (at most
// 1000 cells a row and 1000 rows; CR LF, a lone LF, or a lone CR that also
// swallows the character after it), while lines and columns are counted as a
// text editor shows them.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "game/level_map.h"
#include "game/pickups.h"
#include "level_check.h"
#include "level_reach.h"
#include "level_tool.h"

namespace {

// A byte outside this set is reported as unknown by checkCharacters. The space and "~" are in it,
// so neither gives a warning.
constexpr std::string_view levelCharacters = " x+esS'.=#%HMWE3*mROYGBDPKroygbdpk~";
// What the checks treat as wall and ground. The colour blocks are left out, so the fill in
// checkEdges passes straight through them, and checkStart does not count them as ground.
constexpr std::string_view solidCharacters = "#%HMWE3";
constexpr std::string_view enemyCharacters = "esS";
// The matching orb is the same letter in upper case. "k" is left out because it is the exit door,
// not a block.
constexpr std::string_view colourBlocks = "roygbdp";
// Air to the game; to the check, an opening in the map's edge that is meant.
constexpr char meantOpening = '~';
// Rows the ball rises at most in a jump: 100 units at full speed.
constexpr int32_t jumpRows = 3;
// Cells the ball goes sideways at most in a jump: 40 frames in the air at
// 5 units a frame, and more with a spin.
constexpr int32_t jumpCells = 8;

// cellAt gives 0 for a place outside the map, so such a place belongs to no set: it is not solid,
// not a ladder and not a block.
bool isOneOf(char ch, std::string_view set) { return ch != 0 && set.find(ch) != std::string_view::npos; }

// One cell of a loader row and where its character stands in the file.
struct CellText {
    char ch = 0;
    // Both count from 1 and belong to the file, not to the loader's row. The two part ways after a
    // line of exactly 1000 characters, where the next line's cells are one row further down than
    // their line number.
    int32_t line = 0, column = 0;
};

struct LoadedRows {
    // Rows keep their own lengths, so a column that exists in one row may lie past the end of
    // another. Go through cellAt unless the index comes from the row itself.
    std::vector<std::vector<CellText>> rows;   // rows[0] is row 1
};

std::string shown(char ch)
{
    // A plain char may be signed. Without the cast a byte such as 0xE9 would be widened as a
    // negative number and printed as 0xFFFFFFE9.
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '\t') return "a tab";
    if (byte >= 0x20 && byte < 0x7F) return std::string("\"") + ch + "\"";
    char text[16];
    std::snprintf(text, sizeof text, "byte 0x%02X", byte);
    return text;
}

std::string colourName(char letter) { return CHAR2NAME(std::string_view(&letter, 1)); }

std::string lowerCase(std::string text)
{
    for (char& ch : text) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return text;
}

// Holds one text's rows and runs the checks over them, adding to a list that the caller owns and
// that must outlive the object. The rows are appended and not cleared first, so one Checker serves
// one text.
class Checker {
public:
    explicit Checker(std::vector<LevelFinding>& findings) : findings(findings) {}

    void run(const std::string& text)
    {
        // This has to come first: all the later checks except checkLineEnds look at the loaded
        // rows, not at the text.
        readRows(text);
        checkLineEnds(text);
        checkCharacters();
        checkStart();
        checkKeyAndDoors();
        checkColours();
        checkEdges();
        // The sort is stable so that findings at the same place stay in the order of the checks. A
        // missing key and a missing door both stand at 1:1 and come out in that order.
        std::stable_sort(findings.begin(), findings.end(), [](const LevelFinding& a, const LevelFinding& b) {
            return a.line != b.line ? a.line < b.line : a.column < b.column;
        });
    }

    // The loader's rows alone.
    const LoadedRows& read(const std::string& text)
    {
        readRows(text);
        return loaded;
    }

private:
    std::vector<LevelFinding>& findings;
    LoadedRows loaded;

    void report(bool error, int32_t line, int32_t column, const std::string& text)
    {
        findings.push_back({error, line, column, text});
    }

    // The loader's rows, with the editor's line and column of every cell.
    void readRows(const std::string& text)
    {
        // These follow the text as it is read, while the row number is simply the count of rows
        // made so far.
        int32_t line = 1, column = 1;
        size_t p = 0;
        // Steps over the line end at p, if there is one; false otherwise.
        auto endLine = [&]() {
            if (p >= text.size() || (text[p] != '\n' && text[p] != '\r')) return false;
            // A carriage return as the very last character swallows nothing and gives no warning.
            if (text[p] == '\r' && p + 1 < text.size() && text[p + 1] != '\n') {
                report(false, line, column,
                       "a carriage return without a line feed: the game also swallows the " + shown(text[p + 1]) +
                           " after it");
            }
            // A carriage return takes two characters whatever the second one is: "ab\rcd" gives
            // the rows "ab" and "d". At the end of the text this can put p one past the size,
            // which is why the tests on p use < and >= rather than equality.
            p += text[p] == '\r' ? 2 : 1;
            line++;
            column = 1;
            return true;
        };
        while (p < text.size()) {
            // Tested before a row is begun and only while text is left, so a file whose 1000th row
            // ends in a line end, with nothing after it, gives no error.
            if (loaded.rows.size() == static_cast<size_t>(mapSize)) {
                report(true, line, column,
                       "more than " + std::to_string(mapSize) + " rows: the game never reads the text from here on");
                return;
            }
            std::vector<CellText>& row = loaded.rows.emplace_back();
            // The row ends at a line end, at the end of the text or at 1000 cells. The code below
            // tells these three apart.
            while (p < text.size() && text[p] != '\n' && text[p] != '\r' &&
                   row.size() < static_cast<size_t>(mapSize)) {
                row.push_back({text[p++], line, column++});
            }
            // The ordinary end of a row. If the text ran out, endLine finds nothing and changes
            // nothing. A line end closing the file adds no further row: "a\n" is one row.
            if (row.size() < static_cast<size_t>(mapSize) || p >= text.size()) {
                endLine();
                continue;
            }
            // 1000 cells read: the row ends here whatever comes next.
            if (text[p] == '\n' || text[p] == '\r') {
                report(false, line, column,
                       "a line of exactly " + std::to_string(mapSize) +
                           " characters: the game reads an empty row after it, so every row below moves down by one");
                endLine();
                // Adding a row may move the others in memory, so the reference "row" must not be
                // used after this.
                loaded.rows.emplace_back();
                continue;
            }
            // The rest of the line is skipped here and makes no rows. As this is an error,
            // runCheck does not go on to explore such a level.
            report(true, line, column,
                   "a line longer than " + std::to_string(mapSize) +
                       " characters: the game carries the rest over into rows of its own");
            while (p < text.size() && text[p] != '\n' && text[p] != '\r') p++;
            endLine();
        }
    }

    void checkLineEnds(const std::string& text)
    {
        // The first kind of line end sets the file's style.
        int32_t line = 1;
        std::string_view style;
        for (size_t p = 0; p < text.size(); p++) {
            std::string_view end;
            if (text[p] == '\r' && p + 1 < text.size() && text[p + 1] == '\n') {
                end = "CR LF";
                p++;
            } else if (text[p] == '\n') {
                end = "LF";
            } else {
                continue;
            }
            if (style.empty()) {
                style = end;
            } else if (end != style) {
                report(false, line, 1,
                       "mixed line ends: this line ends in " + std::string(end) + ", the first one in " +
                           std::string(style));
                return;
            }
            line++;
        }
    }

    void checkCharacters()
    {
        // Both tables are indexed by the byte's value as an unsigned number, 0 to 255. They gather
        // repeats, so that a character used a thousand times by mistake gives one warning and not
        // a thousand.
        std::array<int32_t, 256> seen{};
        std::array<CellText, 256> first{};
        int32_t enemiesSeen = 0;
        for (const auto& row : loaded.rows) {
            for (const CellText& cell : row) {
                // The count goes up for enemies alone, because && stops before it for other cells.
                // Comparing with == makes the report come once, at the first enemy that is
                // dropped.
                if (isOneOf(cell.ch, enemyCharacters) && ++enemiesSeen == maxEnemies + 1) {
                    report(true, cell.line, cell.column,
                           "more than " + std::to_string(maxEnemies) +
                               " enemies: the game drops this one and every one after it");
                }
                if (isOneOf(cell.ch, levelCharacters)) continue;
                const auto byte = static_cast<unsigned char>(cell.ch);
                if (seen[byte]++ == 0) first[byte] = cell;
            }
        }
        for (int i = 0; i < 256; i++) {
            if (seen[i] == 0) continue;
            // The first one is where the warning points, so a byte seen 5 times reads "4 more in
            // the file".
            const int32_t more = seen[i] - 1;
            report(false, first[i].line, first[i].column,
                   "unknown level character " + shown(static_cast<char>(i)) + ": an empty cell" +
                       (more > 0 ? " (" + std::to_string(more) + " more in the file)" : ""));
        }
    }

    // Takes the row first and then the column, both from 1, whereas the methods of LevelTextPlaces
    // take the column first. Any place outside the map or past the end of a short row gives 0, so
    // callers may ask about neighbours without testing the edges.
    char cellAt(int32_t row, int32_t column) const
    {
        if (row < 1 || row > static_cast<int32_t>(loaded.rows.size())) return 0;
        const auto& cells = loaded.rows[static_cast<size_t>(row - 1)];
        if (column < 1 || column > static_cast<int32_t>(cells.size())) return 0;
        return cells[static_cast<size_t>(column - 1)].ch;
    }

    bool solidAt(int32_t row, int32_t column) const { return isOneOf(cellAt(row, column), solidCharacters); }

    // A cell the ball cannot get into: solid on its left, its right and above.
    bool shutIn(int32_t row, int32_t column) const
    {
        // A neighbour outside the map is not solid, so a cell in the first row, or at either end
        // of its row, is not shut in.
        return solidAt(row, column - 1) && solidAt(row, column + 1) && solidAt(row - 1, column);
    }

    // Visits the cells in reading order, row by row from the left. Callers depend on that: the
    // last "x" seen is the start, and the first of each letter is where a finding points. The cell
    // is passed by reference to the stored one, so its address stays good while the rows are
    // unchanged.
    template <typename Visit>
    void forEachCell(Visit visit) const
    {
        for (size_t r = 0; r < loaded.rows.size(); r++) {
            for (size_t c = 0; c < loaded.rows[r].size(); c++) {
                visit(static_cast<int32_t>(r + 1), static_cast<int32_t>(c + 1), loaded.rows[r][c]);
            }
        }
    }

    void checkStart()
    {
        std::vector<std::pair<int32_t, int32_t>> starts;   // row, column
        forEachCell([&](int32_t row, int32_t column, const CellText& cell) {
            if (cell.ch == 'x') starts.push_back({row, column});
        });
        if (starts.empty()) {
            report(true, 1, 1, "no start \"x\": the ball has nowhere to begin");
            return;
        }
        // The last start in reading order is the one used, the same choice as in checkEdges. The
        // two must stay alike.
        const auto [row, column] = starts.back();
        const CellText& last = loaded.rows[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
        if (starts.size() > 1) {
            const CellText& firstStart =
                loaded.rows[static_cast<size_t>(starts[0].first - 1)][static_cast<size_t>(starts[0].second - 1)];
            report(false, last.line, last.column,
                   std::to_string(starts.size()) + " starts \"x\" (the first at " + std::to_string(firstStart.line) +
                       ":" + std::to_string(firstStart.column) + "): the last one wins");
        }
        // The ball drops from the start to the first solid cell below it.
        int32_t standRow = row;
        while (standRow < static_cast<int32_t>(loaded.rows.size()) && !solidAt(standRow + 1, column)) standRow++;
        // The search stops above a solid cell or on the last row, so no solid cell here means that
        // the bottom was reached. With the start in row 3 and a "#" in row 7, standRow is 6. Being
        // shut in is judged at that landing row, not at the start itself.
        if (!solidAt(standRow + 1, column)) {
            report(false, last.line, last.column,
                   "no solid ground below the start in its column: the ball falls through the bottom of the "
                   "wrapped world");
        } else if (shutIn(standRow, column)) {
            report(true, last.line, last.column,
                   "the start \"x\" is inside solid blocks: the ball stands shut in on the left, the right and "
                   "above");
        }
    }

    void checkKeyAndDoors()
    {
        bool key = false, door = false;
        forEachCell([&](int32_t row, int32_t column, const CellText& cell) {
            if (cell.ch == 'K') key = true;
            if (cell.ch != 'k') return;
            door = true;
            if (shutIn(row, column)) {
                report(true, cell.line, cell.column,
                       "the exit door \"k\" is inside solid blocks: shut in on the left, the right and above");
            } else if (!solidAt(row + 1, column) && !isOneOf(cellAt(row + 1, column), colourBlocks)) {
                // Colour blocks count as ground for a door, though not for the start. A door in
                // the last row gets this warning too, as nothing lies below it.
                report(false, cell.line, cell.column,
                       "the exit door \"k\" has no ground under it: the ball opens a door only while standing in it");
            }
        });
        // There is no cell to point at for something missing, so the finding goes to the top of
        // the file.
        if (!key) report(true, 1, 1, "no key \"K\": the exit door never opens");
        if (!door) report(true, 1, 1, "no exit door \"k\": the level cannot be finished");
    }

    void checkColours()
    {
        // These point into the loaded rows, which no check changes. A null entry means that the
        // letter is not in the level.
        std::array<const CellText*, 256> firstOf{};
        forEachCell([&](int32_t, int32_t, const CellText& cell) {
            const auto byte = static_cast<unsigned char>(cell.ch);
            if (!firstOf[byte]) firstOf[byte] = &cell;
        });
        for (char block : colourBlocks) {
            // Lower case to upper case: the block "r" goes with the orb "R".
            const char orb = static_cast<char>(block - 'a' + 'A');
            const CellText* blockCell = firstOf[static_cast<unsigned char>(block)];
            const CellText* orbCell = firstOf[static_cast<unsigned char>(orb)];
            const std::string name = lowerCase(colourName(block));
            if (blockCell && !orbCell) {
                // Blocks without an orb are an error, while an orb without blocks is only a
                // warning. Just one finding is made for a colour, at its first cell.
                report(true, blockCell->line, blockCell->column,
                       name + " blocks \"" + block + "\" but no " + name + " orb \"" + orb +
                           "\": they never become solid");
            }
            if (orbCell && !blockCell) {
                report(false, orbCell->line, orbCell->column,
                       "the " + name + " orb \"" + orb + "\" has no " + name + " blocks \"" + block +
                           "\" to release");
            }
        }
    }

    // Where the ball can leave the map: a fill from the start over the cells
    // that are not solid, going down and sideways freely and up only by
    // ladders or within a jump's height of ground or a ladder. Above the first
    // row the fill goes on through a jump's height of air (the rows there are
    // the bottom of the wrapped world, empty); a step out of the map's box
    // leaves the map, round the world where the map fills it.
    void checkEdges()
    {
        int32_t startRow = 0, startColumn = 0;
        forEachCell([&](int32_t row, int32_t column, const CellText& cell) {
            if (cell.ch == 'x') startRow = row, startColumn = column;
        });
        // Rows count from 1, so 0 means that no start was found. checkStart has already reported
        // that.
        if (startRow == 0) return;
        const auto rows = static_cast<int32_t>(loaded.rows.size());
        int32_t columns = 1;
        // The box is as wide as the longest row. Cells missing from shorter rows count as air, so
        // the ball can pass through them.
        for (const auto& row : loaded.rows) columns = std::max(columns, static_cast<int32_t>(row.size()));
        // With a jump of 3 rows this is -2, so rows -2, -1 and 0 are the air above the map and the
        // height is the number of rows plus 3.
        const int32_t firstRow = 1 - jumpRows;
        const auto height = static_cast<size_t>(rows - firstRow + 1);
        // A state of the fill: the cell, the rows the ball can still rise and
        // the cells it can still go sideways in the air.
        struct Reach {
            // The rise runs from 0 to jumpRows and the side from 0 to jumpCells. Both are part of
            // the state because a cell reached with more of the jump left can lead further than
            // the same cell reached with less.
            int32_t column, row, rise, side;
        };
        // Numbers the states without gaps: 9 values of side within 4 of rise make 36 states a
        // cell, then come the rows, then the columns. Column 1 in the top row of air with rise 1
        // and side 0 has index 9.
        auto stateIndex = [&](const Reach& at) {
            return ((static_cast<size_t>(at.column - 1) * height + static_cast<size_t>(at.row - firstRow)) *
                        (jumpRows + 1) +
                    static_cast<size_t>(at.rise)) *
                       (jumpCells + 1) +
                   static_cast<size_t>(at.side);
        };
        // One byte a state. A map of 1000 by 1000 cells needs 1000 * 1003 * 36 bytes, about 36
        // million.
        std::vector<uint8_t> seen(static_cast<size_t>(columns) * height * (jumpRows + 1) * (jumpCells + 1), 0);
        std::vector<Reach> pending;
        auto free = [&](int32_t column, int32_t row) { return row < 1 || !solidAt(row, column); };
        // A state is marked when it is queued, so it is queued once and the fill comes to an end.
        // The place is not tested here: callers must keep the column within the box and the row
        // from firstRow to the last row, or the index goes wrong.
        auto visit = [&](const Reach& at) {
            uint8_t& mark = seen[stateIndex(at)];
            if (mark) return;
            mark = 1;
            pending.push_back(at);
        };
        // The edges, as the cells the ball leaves the map from: bottom, left, right.
        std::array<std::vector<std::pair<int32_t, int32_t>>, 3> leaving;
        // The opening mark counts in the cell the ball leaves from, and a row above the map cannot
        // hold one. The same cell may be added several times, from different states; the repeats
        // are removed before reporting. The row comes first in the pair for the sake of the sort.
        auto leave = [&](size_t edge, int32_t column, int32_t row) {
            if (row >= 1 && cellAt(row, column) == meantOpening) return;
            leaving[edge].push_back({row, column});
        };
        // Begins with no jump to use up: the ball must first stand on ground or be on a ladder,
        // where the fill gives it a full one.
        visit({startColumn, startRow, 0, 0});
        while (!pending.empty()) {
            Reach at = pending.back();
            pending.pop_back();
            const bool ladder = cellAt(at.row, at.column) == '=';
            // The map's last row has no ground below it. The rows of air above the map are not
            // supported either, so the top of a wall in row 1 is not ground to walk along.
            const bool supported = ladder || (at.row >= 1 && at.row < rows && solidAt(at.row + 1, at.column));
            if (supported) at.rise = jumpRows, at.side = jumpCells;
            // Sideways: freely along the ground, a jump's width at most in
            // the air above it; once that is spent, falling, a cell sideways
            // for each row down (the ball does not hang in the air at one
            // height, whatever way it goes).
            if (supported || at.side > 0) {
                // Along the ground the allowance stays full. Stepping off a ledge, the first cell
                // in the air still has 8, and each further cell takes one, so the ninth cell from
                // the ledge has 0.
                const int32_t side = supported ? jumpCells : at.side - 1;
                for (int32_t step : {-1, 1}) {
                    const int32_t next = at.column + step;
                    if (next < 1 || next > columns) {
                        leave(step < 0 ? 1 : 2, at.column, at.row);
                    } else if (free(next, at.row)) {
                        visit({next, at.row, at.rise, side});
                    }
                }
            } else if (at.rise == 0 && at.row >= 1 && at.row < rows) {
                for (int32_t step : {-1, 1}) {
                    const int32_t next = at.column + step;
                    if (next < 1 || next > columns) {
                        leave(step < 0 ? 1 : 2, at.column, at.row);
                    } else if (free(next, at.row) && free(next, at.row + 1)) {
                        // One cell sideways and one down, with both the cell beside and the cell
                        // under that one free, so the ball does not slip through the corner
                        // between two solid cells.
                        visit({next, at.row + 1, 0, 0});
                    }
                }
            }
            if (at.row == rows) {
                leave(0, at.column, at.row);
            } else if (free(at.column, at.row + 1)) {
                // Falling ends the rise, so a ball on its way down cannot go up again before it
                // finds ground or a ladder. What is left of the sideways allowance is kept.
                visit({at.column, at.row + 1, 0, at.side});
            }
            const bool climbs = cellAt(at.row - 1, at.column) == '=';
            // From ground in row 10 the rise goes 3, then 2 in row 9, 1 in row 8 and 0 in row 7,
            // where it stops. A ladder cell above can be entered even with no rise left, and it
            // restores the full jump. The test against firstRow keeps the state index within its
            // range.
            if ((at.rise > 0 || climbs) && at.row - 1 >= firstRow && free(at.column, at.row - 1)) {
                visit({at.column, at.row - 1, climbs ? jumpRows : at.rise - 1, climbs ? jumpCells : at.side});
            }
        }
        const char* const edges[3] = {"bottom", "left", "right"};
        const char* const beyond[3] = {
            "falls through the empty world and comes back in at the top of the map",
            "falls through the empty world beside the map",
            "falls through the empty world beside the map",
        };
        for (size_t edge = 0; edge < 3; edge++) {
            std::vector<std::pair<int32_t, int32_t>>& places = leaving[edge];
            if (places.empty()) continue;
            // Puts equal places side by side, which unique needs, and brings the topmost one,
            // leftmost in its row, to the front, where the warning points.
            std::sort(places.begin(), places.end());
            places.erase(std::unique(places.begin(), places.end()), places.end());
            // Past the map's box the world wraps, with a period of 1000 cells.
            const bool round = (edge == 0 && rows == mapSize) || (edge > 0 && columns == mapSize);
            const auto [row, column] = places.front();
            const int32_t more = static_cast<int32_t>(places.size()) - 1;
            // The ball may leave through the air above the map, in rows -2 to 0, which have no
            // place in the text. The warning then goes to row 1.
            const TextPlace place = placeOf(std::max(row, 1), column);
            report(false, place.line, place.column,
                   std::string("the map is open at its ") + edges[edge] + " edge: the ball can leave it here" +
                       (more > 0 ? " (and from " + std::to_string(more) + " more cells)" : "") + " and " +
                       (round ? "comes back in at the other side, where the world wraps" : beyond[edge]) +
                       "; close the map, or write \"~\" in the edge's cells where the opening is meant");
        }
    }

    // The place of a cell of the map, inside the text or past the end of its line.
    TextPlace placeOf(int32_t row, int32_t column) const
    {
        if (row > static_cast<int32_t>(loaded.rows.size())) return {row, column};
        const auto& cells = loaded.rows[static_cast<size_t>(row - 1)];
        if (column <= static_cast<int32_t>(cells.size())) {
            const CellText& cell = cells[static_cast<size_t>(column - 1)];
            return {cell.line, cell.column};
        }
        if (cells.empty()) return {row, column};
        // Counts on from the row's last character: if that is the fifth cell, at column 5, then
        // cell 8 is shown at column 8.
        return {cells.back().line, cells.back().column + (column - static_cast<int32_t>(cells.size()))};
    }
};

}  // namespace

LevelTextPlaces::LevelTextPlaces(const std::string& text)
{
    // Reading the rows also gives warnings and errors. They are dropped here, since checkLevelText
    // reports them itself.
    std::vector<LevelFinding> ignored;
    Checker checker(ignored);
    const LoadedRows& loaded = checker.read(text);
    for (const auto& row : loaded.rows) {
        // The places and rowLines grow together, one entry for each row, so the same index fits
        // both. The cells are copied because the checker and its rows end with this constructor.
        std::vector<Cell>& cells = places.emplace_back();
        for (const CellText& cell : row) cells.push_back({cell.ch, {cell.line, cell.column}});
        // An empty row stands on the line after the row before it.
        rowLines.push_back(!row.empty() ? row.front().line : rowLines.empty() ? 1 : rowLines.back() + 1);
    }
}

TextPlace LevelTextPlaces::at(int32_t column, int32_t row) const
{
    if (row < 1) return {1, std::max(column, 1)};
    if (row > rows()) return {(rowLines.empty() ? 0 : rowLines.back()) + row - rows(), std::max(column, 1)};
    const std::vector<Cell>& cells = places[static_cast<size_t>(row - 1)];
    if (column >= 1 && column <= static_cast<int32_t>(cells.size())) return cells[static_cast<size_t>(column - 1)].place;
    return {rowLines[static_cast<size_t>(row - 1)], std::max(column, 1)};
}

char LevelTextPlaces::character(int32_t column, int32_t row) const
{
    // Gives 0 outside the map, as cellAt does.
    if (row < 1 || row > rows()) return 0;
    const std::vector<Cell>& cells = places[static_cast<size_t>(row - 1)];
    if (column < 1 || column > static_cast<int32_t>(cells.size())) return 0;
    return cells[static_cast<size_t>(column - 1)].ch;
}

std::vector<LevelFinding> checkLevelText(const std::string& text)
{
    std::vector<LevelFinding> findings;
    Checker(findings).run(text);
    return findings;
}

std::vector<LevelFinding> checkLevelFile(const std::string& path)
{
    std::string text, error;
    // A file that cannot be read comes back as a finding like the others, so callers need no
    // second way of handling failure.
    if (!readLevelText(path, text, error)) return {{true, 1, 1, "cannot read the level: " + error}};
    return checkLevelText(text);
}

std::string formatFinding(const std::string& path, const LevelFinding& finding)
{
    return path + ":" + std::to_string(finding.line) + ":" + std::to_string(finding.column) + ": " +
           (finding.error ? "error: " : "warning: ") + finding.text;
}

namespace {

bool readCount(const std::string& value, double low, double high, double& number)
{
    char* end = nullptr;
    number = std::strtod(value.c_str(), &end);
    // The whole value must be a number: "12x" leaves end at the "x". An empty value has to be
    // refused by itself, because there end is at the terminating zero too. Not-a-number fails both
    // comparisons. The number is written even when the answer is false.
    return !value.empty() && *end == 0 && number >= low && number <= high;
}

}  // namespace

int runCheck(const ToolArguments& arguments, std::ostream& out, std::ostream& err)
{
    const char* const usage = "usage: vokri-level check [--reach [--without-spin] [--reach-seconds N] [--reach-states N]] FILE...\n";
    std::vector<std::string> paths;
    bool reach = false;
    ReachOptions options;
    for (size_t i = 0; i < arguments.size(); i++) {
        const std::string& argument = arguments[i];
        // An option that needs a value but stands last matches neither of its branches and falls
        // through to the one for unknown options, which prints the usage.
        const bool hasValue = i + 1 < arguments.size();
        double value = 0;
        if (argument == "--reach") {
            reach = true;
        } else if (argument == "--without-spin") {
            options.spin = false;
            reach = true;
        } else if (argument == "--reach-seconds" && hasValue) {
            // This moves i on to the value, so arguments[i] in the message is the value and the
            // loop goes on after it.
            if (!readCount(arguments[++i], 0.001, 1e6, value)) {
                err << "vokri-level check: --reach-seconds needs a number of seconds above 0, not \"" << arguments[i]
                    << "\"\n";
                return exitUsage;
            }
            options.seconds = value;
            reach = true;
        } else if (argument == "--reach-states" && hasValue) {
            // The range is tested first, so the conversion to a whole number cannot overflow.
            // "1e6" is accepted, while 2.5 becomes 2, differs and is refused.
            if (!readCount(arguments[++i], 1, 1e9, value) || value != static_cast<double>(static_cast<int64_t>(value))) {
                err << "vokri-level check: --reach-states needs a whole number from 1 to 1000000000, not \""
                    << arguments[i] << "\"\n";
                return exitUsage;
            }
            options.maxStates = static_cast<int64_t>(value);
            reach = true;
        } else if (!argument.empty() && argument[0] == '-') {
            // Anything left that begins with "-" ends up here, so a file with such a name has to
            // be given as "./-name".
            err << usage;
            return exitUsage;
        } else {
            paths.push_back(argument);
        }
    }
    if (paths.empty()) {
        err << usage;
        return exitUsage;
    }
    bool errors = false;
    for (const std::string& path : paths) {
        std::string text, error;
        if (!readLevelText(path, text, error)) {
            out << formatFinding(path, {true, 1, 1, "cannot read the level: " + error}) << "\n";
            // One unreadable file does not stop the run: the others are still checked, and the
            // exit code tells of the failure at the end.
            errors = true;
            continue;
        }
        std::vector<LevelFinding> findings = checkLevelText(text);
        // Warnings do not keep a level from being explored.
        const bool sound = std::none_of(findings.begin(), findings.end(),
                                        [](const LevelFinding& finding) { return finding.error; });
        ReachResult result;
        // A level with errors of its own is not explored: the game would not play it as meant.
        if (reach && sound) {
            result = exploreLevel(path, text, options);
            findings.insert(findings.end(), result.findings.begin(), result.findings.end());
            // The new findings were put at the end, so the list is sorted again. Being stable, the
            // sort keeps the static findings ahead of the new ones at the same place.
            std::stable_sort(findings.begin(), findings.end(), [](const LevelFinding& a, const LevelFinding& b) {
                return a.line != b.line ? a.line < b.line : a.column < b.column;
            });
        }
        for (const LevelFinding& finding : findings) {
            out << formatFinding(path, finding) << "\n";
            // Errors found by the exploration count towards the exit code as well.
            errors = errors || finding.error;
        }
        if (reach && sound) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.1f", result.seconds);
            out << path << ": reach" << (options.spin ? "" : " without the spin") << ": " << result.states << " states"
                << (result.complete ? ", every one tried" : ", stopped at " + result.bound) << ", "
                << result.framesSimulated << " frames simulated, " << seconds << " s\n";
        }
    }
    // Warnings alone still give success. One error in any of the files makes the whole run fail.
    return errors ? exitFailure : exitSuccess;
}

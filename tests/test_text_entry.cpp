// Text entry: the on-screen keyboard's table, its cursor, cells and pointer
// cells against the glyphs really drawn, typed keys, delete and finish, and
// ZENT_STRINGCHANGE; GINPUT's line editing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw_support.h"
#include "engine/graphics/text.h"
#include "engine/screens/text_entry.h"

namespace {

// Picks cells with the cursor by pushes and presses each.
std::string pickCells(const std::vector<std::pair<int32_t, int32_t>>& cells, int32_t maxLength = 20)
{
    TextEntry entry;
    for (auto [row, column] : cells) {
        entry.row = row;
        entry.column = column;
        entryActivateCell(entry, maxLength);
    }
    return entry.text;
}

}  // namespace

TEST(OnScreenKeyboard, TableRowsAndTheThreeKeysAtTheEnd)
{
    fillInputKeys();
    std::string rows[inputRows + 1];
    for (int32_t row = 1; row <= inputRows; row++) {
        for (int32_t column = 1; column <= inputColumns; column++) rows[row] += inputKeys[row][column];
    }
    EXPECT_EQ(rows[1], "0123456789");
    EXPECT_EQ(rows[2], "ABCDEFGHIJ");
    EXPECT_EQ(rows[3], "KLMNOPQRST");
    EXPECT_EQ(rows[4], "UVWXYZ.   ");
}

TEST(OnScreenKeyboard, CellsMakeCapitalsAfterTheStartABlankOrAFullStop)
{
    fillInputKeys();
    // A, B, the full stop, C.
    EXPECT_EQ(pickCells({{2, 1}, {2, 2}, {4, 7}, {2, 3}}), "Ab.C");
    // SPACE then letters; digits stay digits.
    EXPECT_EQ(pickCells({{3, 1}, {2, 1}, {4, 8}, {2, 2}, {1, 10}}), "Ka B9");
    // The text is cut to its longest.
    EXPECT_EQ(pickCells({{2, 1}, {2, 2}, {2, 3}}, 2), "Ab");
    EXPECT_EQ(pickCells({{2, 1}}, 0), "");

    // <- and END ask for delete and finish; while one is pending no
    // character is added.
    TextEntry entry;
    entry.text = "Ab";
    entry.row = 4;
    entry.column = 9;
    entryActivateCell(entry, 20);
    EXPECT_TRUE(entry.deletePending);
    entry.row = 2;
    entryActivateCell(entry, 20);
    EXPECT_EQ(entry.text, "Ab");
    entry = TextEntry{};
    entry.row = 4;
    entry.column = 10;
    entryActivateCell(entry, 20);
    EXPECT_TRUE(entry.finishPending);
    EXPECT_EQ(entry.text, "");
}

TEST(OnScreenKeyboard, OneCursorMovePerPushWrappingRound)
{
    TextEntry entry;
    // Held right for five frames: one move; let go, push again: another.
    struct { double h, v; int32_t row, column; bool moved; } frames[] = {
        {1, 0, 1, 2, true},   {1, 0, 1, 2, false},  {0.7, 0, 1, 2, false}, {0.3, 0, 1, 2, false},
        {0.3, 0.2, 1, 2, false},   // still off centre: the latch holds
        {0, 0, 1, 2, false},  {1, 0, 1, 3, true},   {0, 0, 1, 3, false},
        {-1, 0, 1, 2, true},  {0, 0, 1, 2, false},  {0, -1, 4, 2, true},   // up from row 1 wraps to row 4
        {0, 0, 4, 2, false},  {0, 1, 1, 2, true},   {0, 0, 1, 2, false},
        {-1, 0, 1, 1, true},  {0, 0, 1, 1, false},  {-1, 0, 1, 10, true},  // left from column 1 to 10
        {0, 0, 1, 10, false}, {1, 1, 2, 1, true},   // a diagonal push moves both ways
        {0.4, -0.4, 2, 1, false},
    };
    int frame = 0;
    for (auto f : frames) {
        EXPECT_EQ(entryMoveCursor(entry, f.h, f.v), f.moved) << frame;
        EXPECT_EQ(entry.row, f.row) << frame;
        EXPECT_EQ(entry.column, f.column) << frame;
        frame++;
    }
}

TEST(OnScreenKeyboard, TypedKeysDeleteOncePerPressAndEnterFinishes)
{
    TextEntry entry;
    for (const std::string& key : std::vector<std::string>{"a", "B", " ", "z", "{", "\r", "\b", "\x1b", std::string("\xff\x48", 2), "~"}) {
        entryTypeKey(entry, key, 5);
    }
    EXPECT_EQ(entry.text, "aB z");   // 32 to 122 only
    entryTypeKey(entry, "1", 5);
    entryTypeKey(entry, "2", 5);
    EXPECT_EQ(entry.text, "aB z1");   // cut to five

    // Backspace held for four frames, let go, pressed again: two deletes.
    bool deleted = false;
    std::vector<bool> deletes;
    for (bool held : {true, true, true, true, false, true, false}) {
        EXPECT_FALSE(entryTakePending(entry, deleted));
        deletes.push_back(deleted);
        entryHoldKeys(entry, held, false);
    }
    EXPECT_FALSE(entryTakePending(entry, deleted));
    deletes.push_back(deleted);
    EXPECT_EQ(deletes, (std::vector<bool>{false, true, false, false, false, false, true, false}));
    EXPECT_EQ(entry.text, "aB ");

    // Enter held finishes in the next frame.
    entryHoldKeys(entry, false, true);
    EXPECT_TRUE(entryTakePending(entry, deleted));
}

TEST(LineEntry, KeysEditTheLineAndEnterEndsIt)
{
    std::string text;
    bool ended = false;
    for (const std::string& key : std::vector<std::string>{"h", "i", "\b", "o", std::string("\xff\x4b", 2), "\x1b", "\t", "\b", "\b", "\b", "y", "!"}) {
        ended = ended || lineEntryKey(text, key);
    }
    EXPECT_FALSE(ended);
    EXPECT_EQ(text, "y!");
    EXPECT_TRUE(lineEntryKey(text, "\r"));
    EXPECT_EQ(text, "y!");
}

TEST(StringChange, EveryFirstCharacterOfFromBecomesTheFirstOfTo)
{
    struct { std::string text, from, to, result; } cases[] = {
        {"a_b__c_", "_", " ", "a b  c "},
        {"Hello", "lo", "Lx", "HeLLo"},     // only the first characters count
        {"none", "_", " ", "none"},
        {"", "_", " ", ""},
        {"a b", " ", "", std::string("a\0b", 3)},
    };
    for (auto c : cases) {
        std::string text = c.text;
        EXPECT_EQ(ZENT_STRINGCHANGE(text, c.from, c.to), c.result) << c.text;
        EXPECT_EQ(text, c.result) << "in place: " << c.text;
    }
}

class KeyboardDrawing : public DrawTest {};

TEST_F(KeyboardDrawing, PointerPicksTheCellDrawnUnderIt)
{
    // The keyboard placed where the whole of it is on this small window.
    TextEntryLayout layout;
    layout.left = -140;
    layout.keyboardTop = -95;
    for (int32_t row = 1; row <= inputRows; row++) {
        for (int32_t column : {1, 2, 6, 10}) {
            clearScreen(0xFF000000u);
            int32_t x = 0, y = 0;
            inputCellPosition(layout, row, column, x, y);
            ZENT_PRINT(static_cast<float>(x), static_cast<float>(y), 0, "M", 1.6f, 1.8f, 0, 1, 0xFFFFFFFFu, -1, 0, 0);
            const Box glyph = coveredBox();
            ASSERT_LT(glyph.left, glyph.right) << row << "," << column;
            const int middleX = (glyph.left + glyph.right) / 2, middleY = (glyph.top + glyph.bottom) / 2;
            struct { int px, py; } points[] = {
                {middleX, middleY}, {glyph.left + 1, middleY}, {glyph.right - 2, middleY},
                {middleX, glyph.top + 3}, {middleX, glyph.bottom - 4},
            };
            for (auto p : points) {
                int32_t r = 0, c = 0;
                ASSERT_TRUE(inputCellAt(layout, p.px, p.py, r, c)) << p.px << "," << p.py;
                EXPECT_EQ(r, row) << "glyph " << glyph.left << ".." << glyph.right << " x " << glyph.top << ".."
                                  << glyph.bottom << " at " << p.px << "," << p.py;
                EXPECT_EQ(c, column) << "glyph " << glyph.left << ".." << glyph.right << " x " << glyph.top << ".."
                                     << glyph.bottom << " at " << p.px << "," << p.py;
            }
        }
    }
    // Beyond half a cell outside the keyboard the pointer is over none.
    int32_t r = 0, c = 0;
    int32_t x = 0, y = 0;
    inputCellPosition(layout, 1, 1, x, y);
    EXPECT_FALSE(inputCellAt(layout, x - 14, y + 14, r, c));
    inputCellPosition(layout, 4, 10, x, y);
    EXPECT_FALSE(inputCellAt(layout, x + 30, y + 14, r, c));
    EXPECT_FALSE(inputCellAt(layout, x + 6, y + 40, r, c));
}

TEST_F(KeyboardDrawing, AnEmptyPromptShowsOnlyTheTextAndItsCursor)
{
    fillInputKeys();
    TextEntry entry;
    entry.text = "Ab";
    const TextEntryLayout layout = textEntryLayout();
    clearScreen(0xFF808080u);
    drawTextEntry(entry, layout, "", 2, 0);
    const Box alone = coveredBox(0x808080);
    // The text line at (left + 80, panel top + 60) = (-60, 20), three glyphs.
    EXPECT_GE(alone.left, -66);
    EXPECT_LE(alone.right, -60 + 3 * 15 + 6);
    EXPECT_GE(alone.top, 12);
    EXPECT_LE(alone.bottom, 20 + 40);

    // With a prompt the panels come: the text panel from 4 units outside its
    // box and the keyboard's above it, off the top of this small screen.
    clearScreen(0xFF808080u);
    drawTextEntry(entry, layout, "Name?", 2, 0);
    const Box full = coveredBox(0x808080);
    EXPECT_EQ(full.left, layout.left - 4);
    EXPECT_EQ(full.top, -100);
    EXPECT_NE(rgbAt(layout.left + 100, -70), 0x808080u);   // the keyboard's panel
}

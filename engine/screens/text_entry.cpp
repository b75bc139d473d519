// text_entry.cpp -- ZENT_INPUT with its on-screen keyboard, GINPUT on the
// software screen, and ZENT_STRINGCHANGE. Builds on the menus' panels,
// settings and pointer, text, quads, screen capture, the camera, the frame
// sync and input queries, and the window layer's pages, key buffer and 8 x 8
// font.
#include "engine/screens/text_entry.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/numbers.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/screen_capture.h"
#include "engine/graphics/text.h"
#include "engine/graphics/texture.h"
#include "engine/input/input_polling.h"
#include "engine/platform/system.h"
#include "engine/platform/text_font.h"
#include "engine/platform/window.h"
#include "engine/screens/menus.h"

// ZENT_INPUT edits a TextEntry once per frame in a fixed order: it adds a key from the buffer,
// carries out the delete or finish requested in the frame before, records the keys held now, lets
// the on-screen keyboard move or press, then draws. Requests from Backspace, Enter or a cell
// therefore act one frame later, through the same two flags. GINPUT shares none of this: it edits
// a local string and redraws its line over saved page rows. fillInputKeys has to run before
// ZENT_INPUT, since the cells are empty strings until then and would type nothing.
std::string inputKeys[inputRows + 1][inputColumns + 1];
// Reset when ZENT_INPUT starts, not when it ends, so the last text stays here until the next call.
TextEntry inputEntry;
int32_t inputOpen = 0;

namespace {

constexpr int32_t lineFontRows = 8;   // GINPUT's font
// ZENT_INPUT takes Backspace and Enter as held keys through windowKeyHeld; the "\b" and "\r" of
// the key buffer lie below 32, so entryTypeKey drops them.
constexpr int32_t keyBackspace = 14;
constexpr int32_t keyEnter = 28;
constexpr int32_t deleteColumn = 9;
constexpr int32_t endColumn = 10;
// The label offsets in drawKeyboard are written out for this cell size and have to change with it.
constexpr int32_t cellWidth = 24;
constexpr int32_t cellHeight = 25;
constexpr float cellScaleX = 1.6f, cellScaleY = 1.8f;
// NOTE: a character printed at (x, y) with the cells' scale shows its glyph
// centred about this far right of and below that point; the pointer picks
// the cell whose glyph is nearest, within half a cell each way.
constexpr double glyphMiddleX = 6.5;
constexpr double glyphMiddleY = 14;

// Cuts to a length in bytes; a limit of zero or less empties the text.
void cutText(std::string& text, int32_t maxLength)
{
    const size_t limit = maxLength > 0 ? static_cast<size_t>(maxLength) : 0;
    if (text.size() > limit) text.resize(limit);
}

bool pointerVisible() { return engine.mouseHidden == 0 && engine.mouseIdle < 240; }

void printCell(float x, float y, const std::string& text, float scaleX, float scaleY, uint32_t colour)
{
    ZENT_PRINT(x, y, 0, text, scaleX, scaleY, 0, 1, colour, -1, 0, 0);
}

void drawBackdrop(int32_t picture)
{
    const float halfWidth = engine.virtualWidth / 2.0f, halfHeight = engine.virtualHeight / 2.0f;
    ZENT_QUAD(-halfWidth, halfHeight, halfWidth, -halfHeight, 0, picture, 0, 0, 0, 1, 1, 0, 0, 7, 0, 0xFFFFFFFFu);
}

void drawKeyboard(const TextEntryLayout& layout, int32_t style)
{
    ZENT_DRAWBORDER(layout.left, layout.keyboardTop, layout.keyboardRight, layout.panelTop - 20, style, 0, 1);
    for (int32_t row = 1; row <= inputRows; row++) {
        for (int32_t column = 1; column <= inputColumns; column++) {
            int32_t x = 0, y = 0;
            inputCellPosition(layout, row, column, x, y);
            printCell(static_cast<float>(x), static_cast<float>(y), inputKeys[row][column], cellScaleX, cellScaleY,
                      0xFFFFFFFFu);
        }
    }
    // The labels stand on the blank cells of row 4: columns 8, 9 and 10 start at left + 178, + 202
    // and + 226, as inputCellPosition gives them (24 * 8 - 14 = 178).
    const float labelY = static_cast<float>(layout.keyboardTop + 85);
    printCell(static_cast<float>(layout.left + 178), labelY, "SPACE", 0.35f, 1, 0xFFFFFFFFu);
    printCell(static_cast<float>(layout.left + 202), labelY, "<-", 0.75f, 1, 0xFFFFFFFFu);
    printCell(static_cast<float>(layout.left + 226), labelY, "END", 0.5f, 1, 0xFFFFFFFFu);
}

// The on-screen keyboard's share of a frame: the pointer or the axes move
// the cursor, a press or a click activates the cell under it.
void driveKeyboard(TextEntry& entry, const TextEntryLayout& layout, bool keyCame, int32_t maxLength)
{
    bool overCell = false;
    if (pointerVisible() && !keyCame) {
        int32_t row = 0, column = 0;
        overCell = inputCellAt(layout, engine.mouseX, -engine.mouseY, row, column);
        if (overCell && (row != entry.row || column != entry.column)) {
            entry.row = row;
            entry.column = column;
            playMenuSound(menuMoveSound);
        }
    }
    if (!overCell) {
        const double horizontal = ZENT_AXIS(menuPlayer, 1, 0.001f);
        const double vertical = ZENT_AXIS(menuPlayer, 2, 0.001f);
        if (entryMoveCursor(entry, horizontal, vertical)) playMenuSound(menuMoveSound);
        // A push hands control to the axes; a pointer still resting on a cell would pull the
        // cursor back to it in the next frame.
        if (entry.latch != 0 && (horizontal != 0 || vertical != 0)) ZENT_MOUSEHIDE();
    }
    const bool buttonPress = ZENT_BUTTON(menuPlayer, -1) == 1 && entryPressAllowed(entry, keyCame);
    const bool click = overCell && ZENT_MOUSEBUTTON(0) == 1;
    if (buttonPress || click) {
        entryActivateCell(entry, maxLength);
        playMenuSound(menuSelectSound);
    }
}

}  // namespace

void fillInputKeys()
{
    static const char* const rows[inputRows + 1] = {"", "0123456789", "ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ.   "};
    for (int32_t row = 1; row <= inputRows; row++) {
        for (int32_t column = 1; column <= inputColumns; column++) {
            // Cells count from 1 but the row's characters from 0. Row 0 and column 0 of the table
            // stay empty.
            inputKeys[row][column] = std::string(1, rows[row][column - 1]);
        }
    }
}

// The origin is the middle of the screen, so half the height is its bottom edge. With a virtual
// height of 480 the keyboard panel runs from -30 to 80 and the prompt panel from 100 to 230.
TextEntryLayout textEntryLayout()
{
    TextEntryLayout layout;
    layout.left = roundToInt(-engine.virtualWidth / 2.0 + 20);
    layout.right = roundToInt(engine.virtualWidth / 2.0 - 20);
    layout.keyboardTop = roundToInt(engine.virtualHeight / 2.0 - 270);
    layout.panelTop = roundToInt(engine.virtualHeight / 2.0 - 140);
    // NOTE: the keyboard's panel ends 10 units right of its last column, as
    // it starts 10 units left of its first.
    layout.keyboardRight = layout.left + cellWidth * inputColumns + 10;
    return layout;
}

void inputCellPosition(const TextEntryLayout& layout, int32_t row, int32_t column, int32_t& x, int32_t& y)
{
    x = layout.left + cellWidth * column - 14;
    y = layout.keyboardTop + cellHeight * row - 20;
}

// The inverse of inputCellPosition, aimed at the middle of the glyph. For x = left + 16.5 the
// column is (16.5 + 7.5) / 24 = 1, and rounding gives half a cell of reach to both sides. row and
// column are left alone when the result is false.
bool inputCellAt(const TextEntryLayout& layout, int32_t x, int32_t py, int32_t& row, int32_t& column)
{
    const int32_t c = roundToInt((x - (layout.left - 14 + glyphMiddleX)) / cellWidth);
    const int32_t r = roundToInt((py - (layout.keyboardTop - 20 + glyphMiddleY)) / cellHeight);
    if (c < 1 || c > inputColumns || r < 1 || r > inputRows) return false;
    row = r;
    column = c;
    return true;
}

// Looks at the first byte of the key and ignores the rest. At full length the character is added
// and cut off again, yet the result is still true, so the sound plays and typedBefore is set as
// for a kept one.
bool entryTypeKey(TextEntry& entry, const std::string& key, int32_t maxLength)
{
    if (key.empty()) return false;
    const int32_t code = static_cast<uint8_t>(key[0]);
    if (code < 32 || code > 122) return false;
    entry.text += key[0];
    cutText(entry.text, maxLength);
    return true;
}

// NOTE: the keyboard poll reaches the buttons one frame after the key
// buffer; Space and the keys bound to buttons would otherwise add the
// cursor's character right after the one typed.
bool entryPressAllowed(const TextEntry& entry, bool keyCame) { return !keyCame && !entry.typedBefore; }

bool entryTakePending(TextEntry& entry, bool& deleted)
{
    // Acts on the first frame of a request: with Backspace held for three frames, deletePending
    // stays set but deletedBefore blocks the second and third. One frame without a request arms it
    // again. deleted is also true on an empty text, where nothing is removed.
    deleted = entry.deletePending && !entry.deletedBefore;
    entry.deletedBefore = entry.deletePending;
    if (deleted && !entry.text.empty()) entry.text.pop_back();
    return entry.finishPending;
}

// Overwrites both flags, which also clears a request that a cell made in the frame before. It must
// therefore run after entryTakePending has used them and before entryActivateCell sets new ones.
void entryHoldKeys(TextEntry& entry, bool backspace, bool enter)
{
    entry.deletePending = backspace;
    entry.finishPending = enter;
}

bool entryMoveCursor(TextEntry& entry, double horizontal, double vertical)
{
    // The latch needs both axes at exactly zero; letting go of one while the other is pushed does
    // not allow another move.
    if (entry.latch != 0 && horizontal == 0 && vertical == 0) entry.latch = 0;
    if (entry.latch != 0) return false;
    bool moved = false;
    if (horizontal < -0.5 || horizontal > 0.5) {
        entry.column += horizontal < 0 ? -1 : 1;
        moved = true;
    }
    if (vertical < -0.5 || vertical > 0.5) {
        entry.row += vertical < 0 ? -1 : 1;
        moved = true;
    }
    if (!moved) return false;
    entry.latch = 1;
    // Wraps within 1 to the count: column 0 becomes (0 + 9) % 10 + 1 = 10, and column 11 becomes
    // 20 % 10 + 1 = 1. A diagonal push changes row and column in one move.
    entry.row = (entry.row + inputRows - 1) % inputRows + 1;
    entry.column = (entry.column + inputColumns - 1) % inputColumns + 1;
    return true;
}

void entryActivateCell(TextEntry& entry, int32_t maxLength)
{
    if (entry.row == inputRows && entry.column == deleteColumn) {
        entry.deletePending = true;
    } else if (entry.row == inputRows && entry.column == endColumn) {
        // Ends the entry in the next frame, when entryTakePending reads the flag.
        entry.finishPending = true;
    } else if (!entry.deletePending && !entry.finishPending) {
        const std::string& cell = inputKeys[entry.row][entry.column];
        // An empty text counts as ending in a blank, so A then B gives "Ab", and C after "Ab."
        // gives "Ab.C".
        const char last = entry.text.empty() ? ' ' : entry.text.back();
        const bool capital = last == ' ' || last == '.';
        for (char c : cell) {
            entry.text += static_cast<char>(capital ? std::toupper(static_cast<unsigned char>(c))
                                                    : std::tolower(static_cast<unsigned char>(c)));
        }
    }
    cutText(entry.text, maxLength);
}

void drawTextEntry(const TextEntry& entry, const TextEntryLayout& layout, const std::string& prompt, int32_t style,
                   float pulse)
{
    if (!prompt.empty()) {
        drawKeyboard(layout, style);
        int32_t x = 0, y = 0;
        inputCellPosition(layout, entry.row, entry.column, x, y);
        printCell(static_cast<float>(x), static_cast<float>(y), "_", cellScaleX, cellScaleY,
                  highlightColour(255, pulse));
        ZENT_DRAWBORDER(layout.left, layout.panelTop, layout.right, layout.panelTop + 130, style, 0, 1);
        printCell(static_cast<float>(layout.left + 10), static_cast<float>(layout.panelTop + 10), prompt, cellScaleX,
                  cellScaleY, 0xFFFFFFFFu);
    }
    printCell(static_cast<float>(layout.left + 80), static_cast<float>(layout.panelTop + 60), entry.text + "_",
              cellScaleX, cellScaleY, highlightColour(255, pulse));
}

std::string ZENT_INPUT(const std::string& prompt, int32_t maxLength, int32_t style)
{
    ZENT_WAITKEYRELEASE();
    if (style == -999) style = menuColour;
    int32_t picture = 0;
    ZENT_CAPTURESCREENASTEXTURE(picture, 1);
    // NOTE: the captured picture and the panels belong to the neutral view;
    // a game camera would shift them.
    ZENT_SUSPENDCAMERA();

    const TextEntryLayout layout = textEntryLayout();
    // An alias of the global entry, so code outside sees the text change while the loop runs.
    TextEntry& entry = inputEntry;
    entry = TextEntry{};
    inputOpen = 1;
    int32_t pulseAngle = 0;
    float pulse = 0;
    for (;;) {
        ZENT_SYNC(0);
        drawBackdrop(picture);

        const std::string key = windowReadKey();
        const bool keyCame = !key.empty();
        // Typing comes before the finish check, so a character read in the closing frame is still
        // part of the result.
        const bool typed = entryTypeKey(entry, key, maxLength);
        if (typed) playMenuSound(menuSelectSound);
        if (keyCame) ZENT_MOUSEHIDE();

        bool deleted = false;
        const bool finished = entryTakePending(entry, deleted);
        if (deleted) playMenuSound(menuSelectSound);
        if (finished) break;
        entryHoldKeys(entry, windowKeyHeld(keyBackspace), windowKeyHeld(keyEnter));

        if (!prompt.empty()) driveKeyboard(entry, layout, keyCame, maxLength);
        // Set after driveKeyboard, which still needs the value of the frame before to refuse a
        // late button press.
        entry.typedBefore = typed;

        advancePulse(pulseAngle, pulse);
        drawTextEntry(entry, layout, prompt, style, pulse);
        ZENT_DRAWMOUSE(0, 0);
    }
    inputOpen = 0;

    playMenuSound(menuSelectSound);
    // Covers the panels with the plain picture once more; the texture can be deleted only after
    // this last use.
    drawBackdrop(picture);
    ZENT_DELETETEXTURE(picture);
    ZENT_RESTORECAMERA();
    ZENT_WAITKEYRELEASE();
    return entry.text;
}

void drawEntryLine(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, int32_t x, int32_t y,
                   const std::string& line, uint32_t colour, bool cursor)
{
    drawTextFont(pixels, width, height, pitch, x, y, line, colour, lineFontRows);
    const int32_t cursorRow = y + lineFontRows - 1;
    if (!cursor || cursorRow < 0 || cursorRow >= height) return;
    // NOTE: the cursor sits right after the line; it is XORed in its colour,
    // leaving the pixels' alpha as it was.
    const int64_t start = x + static_cast<int64_t>(textFontWidth) * static_cast<int64_t>(line.size());
    for (int64_t column = std::max<int64_t>(start, 0); column < std::min<int64_t>(start + textFontWidth, width);
         column++) {
        pixels[static_cast<size_t>(cursorRow) * static_cast<size_t>(pitch) + static_cast<size_t>(column)] ^=
            colour & 0xFFFFFFu;
    }
}

bool lineEntryKey(std::string& text, const std::string& key)
{
    if (key == "\r") return true;
    if (key == "\b") {
        if (!text.empty()) text.pop_back();
        return false;
    }
    // NOTE: keys without a character (arrows, function keys) and control
    // characters add nothing to the line.
    if (key.size() == 1 && static_cast<uint8_t>(key[0]) >= 32) text += key;
    return false;
}

namespace {

// The visible software page, or null when the screen has none (OpenGL).
uint32_t* visiblePage(int32_t& width, int32_t& height, int32_t& pitch)
{
    return windowPagePixels(windowVisiblePage(), width, height, pitch);
}

// The page rows y to y + 7 that GINPUT draws over, kept to be put back.
struct LineStrip {
    int32_t top = 0, rows = 0;
    std::vector<uint32_t> pixels;
};

// Keeps just the rows that lie on the page: y = -3 saves rows 0 to 4, and a y below the page saves
// none. Rows are packed at the page's width, without the pitch.
LineStrip saveStrip(int32_t y)
{
    LineStrip strip;
    int32_t width = 0, height = 0, pitch = 0;
    const uint32_t* page = visiblePage(width, height, pitch);
    if (!page) return strip;
    strip.top = std::clamp(y, 0, height);
    strip.rows = std::clamp(y + lineFontRows, 0, height) - strip.top;
    for (int32_t row = 0; row < strip.rows; row++) {
        const uint32_t* from = page + static_cast<size_t>(strip.top + row) * pitch;
        strip.pixels.insert(strip.pixels.end(), from, from + width);
    }
    return strip;
}

// Puts the strip back and draws the line over it, with the cursor when asked.
void showLine(const LineStrip& strip, int32_t x, int32_t y, const std::string& line, uint32_t colour, bool cursor)
{
    int32_t width = 0, height = 0, pitch = 0;
    uint32_t* page = visiblePage(width, height, pitch);
    if (!page) return;
    // Restoring first removes deleted characters and the old cursor, which a second XOR would
    // otherwise toggle. The page must have the same width as when the strip was saved.
    for (int32_t row = 0; row < strip.rows; row++) {
        std::copy_n(strip.pixels.begin() + static_cast<ptrdiff_t>(row) * width, width,
                    page + static_cast<size_t>(strip.top + row) * pitch);
    }
    drawEntryLine(page, width, height, pitch, x, y, line, colour, cursor);
    windowCopyPage(windowVisiblePage(), windowVisiblePage());
}

}  // namespace

std::string GINPUT(const std::string& prompt, int32_t x, int32_t y, uint32_t colour)
{
    const LineStrip strip = saveStrip(y);
    std::string text;
    bool cursorShown = false;
    // Zero makes the first pass draw the prompt and cursor without waiting for a key.
    double nextBlink = 0;
    for (;;) {
        windowProcessEvents();
        const std::string key = windowReadKey();
        if (!key.empty()) {
            if (lineEntryKey(text, key)) break;
            showLine(strip, x, y, prompt + text, colour, cursorShown);
        }
        const double now = platformTimer();
        if (now >= nextBlink) {
            nextBlink = now + 0.5;
            cursorShown = !cursorShown;
            showLine(strip, x, y, prompt + text, colour, cursorShown);
        }
        platformSleep(5);
    }
    // Leaves the finished line on the page without its cursor.
    showLine(strip, x, y, prompt + text, colour, false);
    return text;
}

std::string ZENT_STRINGCHANGE(std::string& text, const std::string& from, const std::string& to)
{
    // Both characters are copied out first, so `from` or `to` may be `text` itself. An empty
    // string stands for the zero character; the length does not change.
    const char find = from.empty() ? '\0' : from[0];
    const char replace = to.empty() ? '\0' : to[0];
    std::replace(text.begin(), text.end(), find, replace);
    return text;
}

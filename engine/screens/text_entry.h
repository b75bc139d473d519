// text_entry.h -- entering text: ZENT_INPUT over a frozen picture, typed or
// picked on an on-screen keyboard with a joystick, the arrow keys or the
// pointer; GINPUT, a plain entry on the window layer's software screen with
// its 8 x 8 font; and ZENT_STRINGCHANGE, one character swapped for another.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

// The on-screen keyboard: 4 rows of 10 one-character cells, [row][column]
// from 1. Row 1 the digits, rows 2 to 4 the letters and ".", then the blank
// cells of the keys SPACE, <- (delete) and END (finish).
constexpr int32_t inputRows = 4;
constexpr int32_t inputColumns = 10;
extern std::string inputKeys[inputRows + 1][inputColumns + 1];
// Fills the keyboard's table; part of the program start.
void fillInputKeys();

// Shows `prompt` over the frozen screen with the on-screen keyboard (none
// when the prompt is empty) and returns the text entered, at most
// `maxLength` characters, once Enter or END is pressed.
std::string ZENT_INPUT(const std::string& prompt, int32_t maxLength, int32_t style);
// Reads a line at pixel (x, y) of the software screen in `colour`; Enter ends it.
std::string GINPUT(const std::string& prompt, int32_t x, int32_t y, uint32_t colour);
// Every `from`[0] of `text` becomes `to`[0], in place; returns the text.
std::string ZENT_STRINGCHANGE(std::string& text, const std::string& from, const std::string& to);

// The steps behind ZENT_INPUT, free of OpenGL.

struct TextEntry {
    std::string text;
    int32_t row = 1, column = 1;   // the keyboard's cursor
    int32_t latch = 0;             // a push moved the cursor; cleared once both axes rest
    bool deletePending = false;
    bool finishPending = false;
    bool deletedBefore = false;    // a delete was pending in the frame before
    bool typedBefore = false;      // a character was typed in the frame before
};

// The entry of the running ZENT_INPUT, and 1 while it runs.
extern TextEntry inputEntry;
extern int32_t inputOpen;

// Where ZENT_INPUT draws, in engine units (y downwards).
struct TextEntryLayout {
    int32_t left = 0, right = 0;
    int32_t keyboardTop = 0, keyboardRight = 0;
    int32_t panelTop = 0;
};
TextEntryLayout textEntryLayout();
// Where cell (row, column)'s character is printed.
void inputCellPosition(const TextEntryLayout& layout, int32_t row, int32_t column, int32_t& x, int32_t& y);
// The cell drawn under the pointer (x, py downwards); false when it is over none.
bool inputCellAt(const TextEntryLayout& layout, int32_t x, int32_t py, int32_t& row, int32_t& column);

// A key from the keyboard buffer: a character 32 to 122 is added. True when added.
bool entryTypeKey(TextEntry& entry, const std::string& key, int32_t maxLength);
// The delete and finish asked for in the frame before: a delete acts once per
// press (true in `deleted`); the result is true when the entry is finished.
bool entryTakePending(TextEntry& entry, bool& deleted);
// Backspace and Enter as held this frame.
void entryHoldKeys(TextEntry& entry, bool backspace, bool enter);
// One cursor move per push of the horizontal and vertical axes, wrapping
// round the keyboard. True when the cursor moved.
bool entryMoveCursor(TextEntry& entry, double horizontal, double vertical);
// Whether a button press may activate the cell this frame: no key came from
// the keyboard buffer this frame and no character was typed in the frame
// before (the buttons of the keys that type reach the poll a frame late).
bool entryPressAllowed(const TextEntry& entry, bool keyCame);
// The cell under the cursor pressed: delete, finish, or its character, a
// capital at the start of the text and after a blank or a full stop.
void entryActivateCell(TextEntry& entry, int32_t maxLength);

// Draws a frame of ZENT_INPUT over the backdrop: with a prompt, the keyboard,
// its cursor, the panel and the prompt; always the text and its cursor.
void drawTextEntry(const TextEntry& entry, const TextEntryLayout& layout, const std::string& prompt, int32_t style,
                   float pulse);

// The step behind GINPUT: a key read from the keyboard buffer changes the
// line; true when it ends the entry (Enter).
bool lineEntryKey(std::string& text, const std::string& key);
// Draws GINPUT's line with the 8 x 8 font into a pixel area (`pitch` words a
// row), with its cursor XORed in right after it when asked.
void drawEntryLine(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, int32_t x, int32_t y,
                   const std::string& line, uint32_t colour, bool cursor);

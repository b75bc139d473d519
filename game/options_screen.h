// options_screen.h -- the options screen of the title menu and the pause
// menu: a list of pages (Picture, Sound, Controls, Game), each a panel of
// rows over the frozen picture of the screen it was opened from.
//
// Up and Down choose a row, Left and Right change its value (at once: the
// change is in force and kept as soon as it is made), Enter or a button
// steps it on, Escape or the cancel button goes back. Every page fits the
// 320 x 200 logical screen.
//
// Depends on the engine's menus, panels, text, input and frame sync, and on
// the options' document (options.h) and the input bindings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A picture of the screen as drawn so far in this frame (the back buffer),
// kept in a texture of its own while the object lives: the screen that the
// options stand over, taken before a menu covers it.
class ScreenPicture {
public:
    ScreenPicture();
    ~ScreenPicture();
    ScreenPicture(const ScreenPicture&) = delete;
    ScreenPicture& operator=(const ScreenPicture&) = delete;
    // Draws it over the whole screen; false when no picture could be taken.
    bool draw() const;

private:
    int32_t texture = 0;
};

// The options screen, from its list of pages until the player backs out:
// the list stands over `screen` darkened, and the screen comes back clear
// when the options are left.
void runOptions(const ScreenPicture& screen);
// The same over the screen as drawn so far in this frame.
void runOptions();

// One row of a page as it is drawn: a label and up to two value columns.
struct OptionRow {
    std::string label;
    std::vector<std::string> values;
};

// What a page shows and how it reacts; the rows are asked afresh every frame.
struct OptionPageView {
    std::string title;
    std::vector<float> valueColumns;  // x of each value column's centre
    std::function<std::vector<OptionRow>()> rows;
    // Left (-1) or Right (+1) on a row; `column` is the value column in use
    // and may be moved.
    std::function<void(int32_t row, int32_t step, int32_t& column)> step;
    // Enter on a row; true leaves the page.
    std::function<bool(int32_t row, int32_t column)> choose;
    std::string help;  // one line at the panel's foot
    float textSize = 0.6f;    // of the rows: 5.4 units a character at 0.6
    int32_t rowHeight = 14;
};

// 1 while a page is on show, 1 while it takes keys (not waiting for the last
// one to be let go), its chosen row from 0, and 1 while a row waits for a
// key or a pad button. Read by tests.
extern int32_t optionPageOpen;
extern int32_t optionPageReady;
extern int32_t optionPageRow;
extern int32_t optionPageWaiting;

// Runs a page until it is left. Used by the pages of runOptions.
void runOptionPage(const OptionPageView& view);
// Draws a page as runOptionPage does, with `prompt` (when not empty) in a
// box over it; for screens that wait for something on top of a page.
void drawOptionPage(const OptionPageView& view, int32_t selection, int32_t column, const std::string& prompt);

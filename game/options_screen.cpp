// options_screen.cpp -- the options screen and its pages.
#include "game/options_screen.h"

#include <algorithm>

#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/screen_capture.h"
#include "engine/graphics/text.h"
#include "engine/graphics/texture.h"
#include "engine/input/input_polling.h"
#include "engine/platform/window.h"
#include "engine/screens/fades.h"
#include "engine/screens/menus.h"
#include "game/controls_page.h"
#include "game/options.h"

namespace {

constexpr int32_t keyEscape = 1, keyUp = 72, keyDown = 80, keyLeft = 75, keyRight = 77;

// The panel, in logical units.
constexpr int32_t panelHalfWidth = 150;
// Ten units inside the panel's left edge.
constexpr int32_t labelX = -140;

// Kept between pages; drawOptionPage advances both on each call, and the chosen row's colour
// follows from them.
int32_t pulseAngle = 0;
float pulse = 0;

// A direction held: acts at once, again after 15 frames, then every 5.
struct HeldDirection {
    int32_t frames = 0;
    bool armed = false;  // let go once since the page opened
    // To be called once per frame, also while the direction is not held, since only that call
    // resets the count and arms it. Held from frame 1, it returns 1 at frames 1, 16, 21, 26 and so
    // on, and 0 between.
    int32_t step(bool held)
    {
        if (!held) {
            frames = 0;
            armed = true;
            return 0;
        }
        if (!armed) return 0;
        frames++;
        return frames == 1 || (frames >= 16 && (frames - 16) % 5 == 0) ? 1 : 0;
    }
};

void printRow(const OptionPageView& view, float x, float y, const std::string& text, uint32_t colour, int32_t centred)
{
    ZENT_PRINT(x, y, 0, text, view.textSize, view.textSize, centred, 1, colour, -1, 0, 0);
}

// Turns a table of options into a page with one value column and a "Back" row after the entries.
// The functions hold only the page's number and fetch the entries afresh, so a changed value shows
// at the next drawing.
OptionPageView entriesPage(const std::string& title, OptionPage page)
{
    OptionPageView view;
    view.title = title;
    view.valueColumns = {90};
    view.rows = [page] {
        std::vector<OptionRow> rows;
        for (const OptionEntry& entry : optionEntries(page)) rows.push_back({entry.label, {optionValueLabel(entry)}});
        rows.push_back({"Back", {}});
        return rows;
    };
    view.step = [page](int32_t row, int32_t step, int32_t&) {
        std::vector<OptionEntry>& entries = optionEntries(page);
        // The "Back" row has the index entries.size() and no value to change.
        if (row < static_cast<int32_t>(entries.size())) stepOption(entries[static_cast<size_t>(row)], step);
    };
    view.choose = [page](int32_t row, int32_t) {
        std::vector<OptionEntry>& entries = optionEntries(page);
        // True tells runOptionPage to close the page; the row past the last entry is "Back".
        if (row >= static_cast<int32_t>(entries.size())) return true;
        // Choosing acts like Right: Off turns to On and back, while a volume already at 10 stays
        // there.
        stepOption(entries[static_cast<size_t>(row)], 1);
        return false;
    };
    view.help = "Up/Down: choose   Left/Right: change   Esc: back";
    return view;
}

}  // namespace

// 1 while runOptionPage runs its loop, 0 again once it is left.
int32_t optionPageOpen = 0;
// Drops to 0 while a chosen row is carried out and its key is let go, so it is 1 only when the
// page takes input.
int32_t optionPageReady = 0;
int32_t optionPageRow = 0;
int32_t optionPageWaiting = 0;

// Draws a single frame and asks the view for its rows each time. The height follows the row count:
// six rows of 14 units give 30 + 84 + 14 = 128, from -64 to 64. To be called once per frame, as
// each call moves the pulse on.
void drawOptionPage(const OptionPageView& view, int32_t selection, int32_t column, const std::string& prompt)
{
    advancePulse(pulseAngle, pulse);
    const std::vector<OptionRow> rows = view.rows();
    const int32_t n = static_cast<int32_t>(rows.size());
    const int32_t rowHeight = view.rowHeight;
    const int32_t height = 30 + rowHeight * n + 14;
    // Taking the bottom from the top keeps the full height when it is odd: 129 runs from -64 to
    // 65.
    const int32_t top = -height / 2, bottom = top + height;
    // NOTE: a dark plate under the panel: the page stands over the menus it
    // was opened from, and their items must not show through its rows.
    ZENT_BOX(static_cast<float>(-panelHalfWidth - 4), static_cast<float>(top - 4), static_cast<float>(panelHalfWidth + 4),
             static_cast<float>(bottom + 4), 1, 0, 0, 0, 215, 0, 0, 0, 215, 0, 0, 0, 215, 0, 0, 0, 215);
    ZENT_DRAWBORDER(-panelHalfWidth, top, panelHalfWidth, bottom, menuColour, 0, 1);
    ZENT_PRINT(0, static_cast<float>(top + 6), 0, view.title, 0.8f, 0.8f, 1, 1, 0xFFFFFFFFu, -1, 0, 0);
    for (int32_t i = 0; i < n; i++) {
        const OptionRow& row = rows[static_cast<size_t>(i)];
        const float y = static_cast<float>(top + 28 + rowHeight * i);
        const bool chosen = i == selection;
        const uint32_t colour = chosen ? highlightColour(255, pulse) : 0xFFFFFFFFu;
        printRow(view, static_cast<float>(labelX), y, row.label, colour, 0);
        // Stops at the shorter list, so a value without a column is not drawn, and a row without
        // values, such as "Back", shows its label alone.
        for (size_t c = 0; c < row.values.size() && c < view.valueColumns.size(); c++) {
            const float x = view.valueColumns[c];
            const bool active = chosen && static_cast<int32_t>(c) == column;
            printRow(view, x, y, row.values[c], active ? colour : 0xFFDDDDDDu, 1);
            if (active) {
                // Half the text's width, at 9 units a character, plus a gap of 8: five characters
                // at size 1 put the arrows 30.5 units either side of the value's centre.
                const float half = static_cast<float>(row.values[c].size()) * 4.5f * view.textSize + 8;
                printRow(view, x - half, y, "<", colour, 1);
                printRow(view, x + half, y, ">", colour, 1);
            }
        }
    }
    if (!view.help.empty()) {
        ZENT_PRINT(0, static_cast<float>(bottom - 12), 0, view.help, 0.45f, 0.45f, 1, 1, 0xC0FFFFFFu, -1, 0, 0);
    }
    // Drawn last so that it lies over the rows. The 3.6 is half of a 9 unit character at scale
    // 0.8; ten characters give a box from -46 to 46.
    if (!prompt.empty()) {
        const float half = static_cast<float>(prompt.size()) * 3.6f + 10;
        ZENT_DRAWBORDER(static_cast<int32_t>(-half), -14, static_cast<int32_t>(half), 14, 2, 0, 1);
        ZENT_PRINT(0, -8, 0, prompt, 0.8f, 0.8f, 1, 1, 0xFFFFFFFFu, -1, 0, 0);
    }
}

// Runs a page until it is cancelled or a chosen row asks to leave. The view must have at least one
// row, since the selection is taken modulo the row count.
void runOptionPage(const OptionPageView& view)
{
    ZENT_SYNCBUFFERS();
    ZENT_SUSPENDCAMERA();
    // The picture behind the page, put back before each drawing; without that the half-transparent
    // plate would grow darker from frame to frame and old text would stay.
    ZENT_STOREFRAMEBUFFER(0);
    // The press that opened the page must end first, or it would choose the first row at once.
    ZENT_WAITKEYRELEASE();

    int32_t selection = 0, column = 0;
    HeldDirection up, down, left, right;
    // NOTE: a direction still held from the list before (Down to reach
    // "Controls") must not move on the page: it counts once let go.
    {
        const double vertical = ZENT_AXIS(menuPlayer, 2, 0.5f), horizontal = ZENT_AXIS(menuPlayer, 1, 0.5f);
        up.armed = !(vertical < 0 || windowKeyHeld(keyUp));
        down.armed = !(vertical > 0 || windowKeyHeld(keyDown));
        left.armed = !(horizontal < 0 || windowKeyHeld(keyLeft));
        right.armed = !(horizontal > 0 || windowKeyHeld(keyRight));
    }
    optionPageRow = 0;
    optionPageOpen = 1;
    optionPageReady = 1;
    for (;;) {
        ZENT_SYNC(0);
        ZENT_RESTOREFRAMEBUFFER();
        const int32_t n = static_cast<int32_t>(view.rows().size());
        const double vertical = ZENT_AXIS(menuPlayer, 2, 0.5f), horizontal = ZENT_AXIS(menuPlayer, 1, 0.5f);
        const bool cancelled = ZENT_CANCELBUTTON(menuPlayer) == 1 || windowKeyHeld(keyEscape);
        // Cancelling wins when both come in the same frame, so no row is carried out on the way
        // out.
        const bool chosen = !cancelled && ZENT_BUTTON(menuPlayer, -1) == 1;
        // Down and Up pressed together cancel out to 0.
        int32_t move = down.step(vertical > 0 || windowKeyHeld(keyDown)) - up.step(vertical < 0 || windowKeyHeld(keyUp));
        if (move != 0) {
            // Wraps at both ends: with six rows, Up from row 0 gives -1, which becomes 5.
            selection = ((selection + move) % n + n) % n;
            optionPageRow = selection;
            playMenuSound(menuMoveSound);
        }
        const int32_t change =
            right.step(horizontal > 0 || windowKeyHeld(keyRight)) - left.step(horizontal < 0 || windowKeyHeld(keyLeft));
        // The view gets the column by reference and may move it; the pages of entriesPage leave it
        // at 0, their only value column.
        if (change != 0) view.step(selection, change, column);
        bool leave = cancelled;
        if (chosen && !leave) {
            optionPageReady = 0;
            leave = view.choose(selection, column);
            // Without this wait a key still held would choose the row again on the next pass.
            ZENT_WAITKEYRELEASE();
            optionPageReady = 1;
        }
        if (leave) break;
        drawOptionPage(view, selection, column, "");
        ZENT_DRAWMOUSE(0, 0);
    }
    // The loop is left only by its break, so the flags are cleared and the camera suspended above
    // is restored on each way out.
    optionPageOpen = 0;
    optionPageReady = 0;
    playMenuSound(menuSelectSound);
    // Keeps the Esc or button that closed the page from also acting on the list it returns to.
    ZENT_WAITKEYRELEASE();
    ZENT_SYNCBUFFERS();
    ZENT_RESTORECAMERA();
}

// Takes the screen as it is at construction into a texture that lives as long as the object.
ScreenPicture::ScreenPicture() { ZENT_CAPTURESCREENASTEXTURE(texture, 0); }

ScreenPicture::~ScreenPicture()
{
    // A capture that gave no valid slot leaves nothing to free.
    if (isTextureSlot(texture)) ZENT_DELETETEXTURE(texture);
}

bool ScreenPicture::draw() const
{
    // Returns before the camera is suspended, so the suspend and restore calls stay paired.
    if (!isTextureSlot(texture)) return false;
    int32_t shown = texture;
    ZENT_SUSPENDCAMERA();
    ZENT_RESTORESCREENFROMTEXTURE(shown);
    ZENT_RESTORECAMERA();
    return true;
}

namespace {

// As dark as a page's plate: the list of pages reads over any screen.
constexpr int32_t backdropShade = 215;

// Puts `screen` on show darkened by `shade` (0 to 255; black where there is
// no picture), for the next list to store as its background: the same
// darkness every time, however often a page is left.
void showBackdrop(const ScreenPicture& screen, int32_t shade)
{
    // Without a picture the box becomes fully opaque, even for a shade of 0, so whatever was on
    // screen before does not show through.
    if (!screen.draw()) shade = 255;
    if (shade > 0) {
        const float halfWidth = static_cast<float>(engine.virtualWidth) / 2;
        const float halfHeight = static_cast<float>(engine.virtualHeight) / 2;
        ZENT_SUSPENDCAMERA();
        ZENT_BOX(-halfWidth, -halfHeight, halfWidth, halfHeight, 1, 0, 0, 0, shade, 0, 0, 0, shade, 0, 0, 0, shade, 0,
                 0, 0, shade);
        ZENT_RESTORECAMERA();
    }
    ZENT_SYNC(0);
}

}  // namespace

void runOptions()
{
    // Captured before the first backdrop is drawn, and held until the options are left, so it
    // shows the caller's screen.
    const ScreenPicture screen;
    runOptions(screen);
}

void runOptions(const ScreenPicture& screen)
{
    // Counts from 1 like the menu's answer; only choices 1 to 4 are stored here, so start - 1
    // stays inside the names.
    int32_t start = 1;
    for (;;) {
        showBackdrop(screen, backdropShade);        std::string items = "Picture,Sound,Controls,Game,Back";
        // The page left last stays highlighted.
        static const char* const names[] = {"Picture", "Sound", "Controls", "Game", "Back"};
        const std::string name = names[start - 1];
        // After Controls the list reads "Picture,Sound,_Controls,Game,Back". The names must be
        // spelt as in the items, or find would fail and replace would throw.
        items.replace(items.find(name), name.size(), "_" + name);
        const int32_t choice = ZENT_MENU(0, 0, "OPTIONS", items, -999);
        // Back is 5; it and any answer outside 1 to 4 leave the options.
        if (choice < 1 || choice > 4) {
            // The menu that opened the options comes back over its own screen.
            showBackdrop(screen, 0);
            return;
        }
        start = choice;
        switch (choice) {
            case 1: runOptionPage(entriesPage("PICTURE", OptionPage::Picture)); break;
            case 2: runOptionPage(entriesPage("SOUND", OptionPage::Sound)); break;
            case 3: runControlsPage(); break;
            case 4: runOptionPage(entriesPage("GAME", OptionPage::Game)); break;
        }
    }
}

// text_box.cpp -- ZENT_TEXTBOX and ZENT_TEXTBOXTASK. Builds on the menus'
// panels and settings, text, string wrapping, input queries, the frame sync,
// the camera and the frame-buffer store.
#include "engine/screens/text_box.h"

#include <algorithm>

#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/numbers.h"
#include "engine/core/string_utils.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/screen_capture.h"
#include "engine/graphics/text.h"
#include "engine/input/input_polling.h"
#include "engine/platform/system.h"
#include "engine/platform/window.h"

// Shows a text three wrapped lines at a time in a panel that slides up from the lower edge and
// back down after the last page. Each ZENT_TEXTBOXTASK call advances the state, draws, then takes
// the confirmation, so a page turn shows in the next call. boxReady and boxSlide give the stage: 0
// and 0 closed, 0 and -1 a page turn waiting, boxReady 1 a page on show.
int32_t boxSlide = 0;
int32_t boxClose = 0;
int32_t boxReady = 0;
int32_t boxFlash = 0;
int32_t boxLine = 0;
std::string boxPage;

namespace {

constexpr int32_t keyEscape = 1;
constexpr int32_t wrapWidth = 41;
constexpr int32_t linesPerPage = 3;
constexpr int32_t slideStart = 200;
constexpr int32_t slideStep = 12;
constexpr int32_t flashStart = 45;
constexpr int32_t flashStep = 4;

// The page shown before the current one: the box keeps showing it while it
// closes, once the text has run out.
std::string previousPage;

void buildPage(const std::string& text)
{
    previousPage = boxPage;
    boxPage = textBoxPageOf(text, boxLine);
}

void resetTextBox()
{
    boxSlide = boxClose = boxReady = boxFlash = boxLine = 0;
    boxPage.clear();
    previousPage.clear();
}

}  // namespace

std::string textBoxPageOf(const std::string& text, int32_t first)
{
    std::string lines = text;
    STRINGASCII(lines);
    ZENT_STRINGLINEWRAP(lines, wrapWidth);
    std::string page;
    for (int32_t i = 1; i <= linesPerPage; i++) {
        if (i > 1) page += '\n';
        page += STRINGFROMLIST(lines, first + i, "\n");
    }
    return page;
}

bool textBoxAdvance(const std::string& text)
{
    if (boxReady == 0 && boxSlide == 0) {
        boxReady = 1;
        boxFlash = flashStart;
        boxSlide = slideStart;
        // NOTE: a fresh poll, so that the press that asked for the box is
        // already held, not pressed, in its first frames.
        ZENT_POLLINPUT_KEYBOARD();
        ZENT_POLLINPUT();
        buildPage(text);
    } else if (boxReady == 0 && boxSlide == -1) {
        boxReady = 1;
        buildPage(text);
    }
    // Stops at 1, not 0, because 0 means closed. The slide from 200 takes 17 calls; a page turn's
    // -1 goes straight to 1, so the panel stays put.
    boxSlide = std::max(1, boxSlide - slideStep);
    // Three empty lines mean the text has run out: with five lines, the third page is empty. Three
    // blank lines filling a page inside the text close the box too.
    if (boxPage == "\n\n") {
        boxClose = 1;
        boxPage = previousPage;
        boxFlash = 0;
    }
    if (boxClose != 0) {
        // Grows from 1 by 12 a call and passes 200 in the 17th, which ends the box.
        boxClose += slideStep;
        boxSlide = 1;
    }
    if (boxClose < slideStart) return true;
    resetTextBox();
    return false;
}

void textBoxConfirm(bool confirm)
{
    // Confirmations are ignored while the new text fades in, 12 calls from 45 down to 0, so one
    // press cannot skip several pages.
    if (boxFlash > 0) {
        boxFlash = std::max(0, boxFlash - flashStep);
    } else if (confirm && boxClose == 0) {
        boxReady = 0;
        boxFlash = flashStart;
        boxLine += linesPerPage;
        boxSlide = -1;
        playMenuSound(menuSelectSound);
    }
}

MenuBox textBoxPanel()
{
    const double offset = engine.virtualHeight / 2.0 + boxSlide + boxClose;
    return {roundToInt(20 - engine.virtualWidth / 2.0 + engine.menuMargin), roundToInt(offset - 140),
            roundToInt(engine.virtualWidth / 2.0 - 20 - engine.menuMargin), roundToInt(offset - 10)};
}

float textBoxPanelAlpha() { return static_cast<float>(slideStart - boxSlide - boxClose) / slideStart; }

int32_t textBoxTextAlpha()
{
    // A page turn starts at 255 - 225 - 1 = 29 and settles at 254. While the box slides in the sum
    // can be negative, and unclamped it would wrap round in the colour's alpha byte.
    const int32_t a = 255 - 5 * boxFlash - boxSlide - boxClose;
    return std::clamp(a, 0, 255);
}

int32_t ZENT_TEXTBOXTASK(const std::string& text, int32_t confirm, int32_t style, int32_t, int32_t more)
{
    if (style == -999) style = menuColour;
    if (!textBoxAdvance(text)) return 1;

    const MenuBox box = textBoxPanel();
    ZENT_DRAWBORDER(box.left, box.top, box.right, box.bottom, style, more, textBoxPanelAlpha());
    ZENT_PRINT(static_cast<float>(box.left + 10), static_cast<float>(box.top + 10), 0, boxPage, 1.6f, 1.8f, 0, 1,
               static_cast<uint32_t>(textBoxTextAlpha()) << 24 | 0xFFFFFFu, -1, 0, 0);

    if (confirm == -999) {
        confirm = ZENT_BUTTON(menuPlayer, -1) == 1 || windowKeyHeld(keyEscape) || ZENT_MOUSEBUTTON(-1) != 0 ? 1 : 0;
    }
    textBoxConfirm(confirm != 0);
    return 0;
}

void ZENT_TEXTBOX(const std::string& text, int32_t style, int32_t b)
{
    if (style == -999) style = menuColour;
    ZENT_STOREFRAMEBUFFER(0);
    ZENT_SUSPENDCAMERA();
    int32_t closed = 0;
    do {
        // Wipes the last frame's box, which would otherwise show through the moving, translucent
        // panel.
        ZENT_RESTOREFRAMEBUFFER();
        closed = ZENT_TEXTBOXTASK(text, -999, style, b, 1);
        platformSleep(1);
        ZENT_SYNC(0);
    } while (closed == 0);
    ZENT_RESTORECAMERA();
}

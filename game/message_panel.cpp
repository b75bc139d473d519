// message_panel.cpp -- the panels between the phases of play.
//
// Depends on the engine's fades, boxes, text, input and frame sync, on the
// HUD and on the level's name and hint.
#include "game/message_panel.h"

#include <algorithm>

#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/text.h"
#include "engine/input/input_polling.h"
#include "engine/screens/fades.h"
#include "game/hud.h"
#include "game/screen_text.h"

namespace {

// The panel's text size, and the room kept free at either side of it.
constexpr float panelTextSize = 0.75f;
constexpr float panelSideRoom = 8;

constexpr uint32_t white = 0xFFFFFFFFu;
constexpr uint32_t grey = 0xFFB8B8B8u;
constexpr uint32_t gold = 0xFFFFD860u;

// The hint's lines: 60 characters of scale 0.45 fit the screen with margins.
constexpr size_t hintColumns = 60;
constexpr size_t hintLines = 2;

void blackPanel(const PLAYER& player)
{
    blackScreen();
    drawHud(player);
}

void printCentred(float y, const std::string& text, float scale, uint32_t colour)
{
    ZENT_PRINT(0, y, 0, text, scale, scale, 1, 1, colour, -1, 0, 0);
}

}  // namespace

std::string wrapPanelText(const std::string& text, size_t columns)
{
    // Lines already broken stay so; each is wrapped on its own.
    std::string wrapped;
    const char* separator = "";
    size_t start = 0;
    for (;;) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        for (const std::string& piece : wrapLine(text.substr(start, end - start), columns)) {
            wrapped += separator + piece;
            separator = "\r\n";
        }
        if (end == text.size()) break;
        start = end + 2;
    }
    return wrapped;
}

const char* const goOnPrompt = "Press any key or button to go on";
const char* const playPrompt = "Press any key or button to play";

void drawMessagePanel(const std::string& text, const PLAYER& player, const std::string& prompt)
{
    blackPanel(player);
    // A long line (the reason a save failed, say) is wrapped to the screen's
    // width rather than running off both sides of it.
    const float halfWidth = static_cast<float>(engine.virtualWidth) / 2;
    const double glyphAdvance = 9.0 * panelTextSize;
    const size_t columns = static_cast<size_t>(std::max(1.0, (2.0 * halfWidth - 2.0 * panelSideRoom) / glyphAdvance));
    ZENT_PRINT(0, -10, 0, wrapPanelText(text, columns), panelTextSize, panelTextSize, 1, 1, white, -1, 0, 0);
    if (!prompt.empty()) printCentred(75, prompt, 0.45f, grey);
}

void drawLevelStartPanel(int32_t level, const LevelInfo& info, const PLAYER& player, const std::string& best)
{
    blackPanel(player);
    printCentred(-45, "LEVEL " + std::to_string(level) + " START", 0.75f, white);
    if (!info.name.empty()) printCentred(-15, info.name, 0.6f, gold);
    std::vector<std::string> lines = wrapText(info.hint, hintColumns);
    if (lines.size() > hintLines) lines.resize(hintLines);
    for (size_t i = 0; i < lines.size(); i++) printCentred(20 + 12 * static_cast<float>(i), lines[i], 0.45f, white);
    if (!best.empty()) printCentred(52, best, 0.5f, gold);
    printCentred(75, playPrompt, 0.45f, grey);
}

void MESSAGE(const std::string& text, int32_t waitButton, const PLAYER& player)
{
    ZENT_FADEIN(0, 1);
    // NOTE: a panel that waits goes on only at a press made while it is up:
    // a jump or an arrow still held from the level (or its repeats) would
    // pass it unread. A press during the fade-in counts once it is over.
    bool released = false, pressed = false;
    for (;;) {
        drawMessagePanel(text, player, waitButton != 0 ? goOnPrompt : "");
        ZENT_SYNC(0);
        if (waitButton != 0) {
            const bool down = anyInputDown();
            if (!down) released = true;
            else if (released) pressed = true;
        }
        if (ZENT_FADEIN_COMPLETE() && (waitButton == 0 || pressed)) break;
    }
    if (waitButton != 0) ZENT_FADEOUT(0);
}

void showLevelStartPanel(int32_t level, const LevelInfo& info, const PLAYER& player, const std::string& best)
{
    ZENT_FADEIN(0, 1);
    for (;;) {
        drawLevelStartPanel(level, info, player, best);
        ZENT_SYNC(0);
        if (ZENT_FADEIN_COMPLETE()) break;
    }
}

// message_panel.cpp -- the panels between the phases of play.
//
// Depends on the engine's fades, boxes, text, input and frame sync, and on
// the HUD.
#include "game/message_panel.h"

#include <algorithm>

#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/text.h"
#include "engine/input/input_polling.h"
#include "engine/screens/fades.h"
#include "game/hud.h"

namespace {

// The panel's text size, and the room kept free at either side of it.
constexpr float panelTextSize = 0.75f;
constexpr float panelSideRoom = 8;

}  // namespace

std::string wrapPanelText(const std::string& text, size_t columns)
{
    if (columns < 1) columns = 1;
    std::string wrapped;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Each piece ends at the last blank that lets it fit, or is cut at
        // the width where a word alone is longer than a line.
        while (line.size() > columns) {
            size_t cut = line.rfind(' ', columns);
            size_t next = cut;
            if (cut == std::string::npos || cut == 0) {
                cut = columns;
                next = columns;
            } else {
                next = cut + 1;
            }
            wrapped += line.substr(0, cut) + "\r\n";
            line.erase(0, next);
        }
        wrapped += line;
        if (end == text.size()) break;
        wrapped += "\r\n";
        start = end + 2;
    }
    return wrapped;
}

void drawMessagePanel(const std::string& text, const PLAYER& player)
{
    const float halfWidth = static_cast<float>(engine.virtualWidth) / 2;
    const float halfHeight = static_cast<float>(engine.virtualHeight) / 2;
    ZENT_BOX(-halfWidth, -halfHeight, halfWidth, halfHeight, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255);
    drawHud(player);
    // A long line (the reason a save failed, say) is wrapped to the screen's
    // width rather than running off both sides of it.
    const double glyphAdvance = 9.0 * panelTextSize;
    const size_t columns = static_cast<size_t>(std::max(1.0, (2.0 * halfWidth - 2.0 * panelSideRoom) / glyphAdvance));
    ZENT_PRINT(0, -10, 0, wrapPanelText(text, columns), panelTextSize, panelTextSize, 1, 1, 0xFFFFFFFFu, -1, 0, 0);
}

void MESSAGE(const std::string& text, int32_t waitButton, const PLAYER& player)
{
    ZENT_FADEIN(0, 1);
    for (;;) {
        drawMessagePanel(text, player);
        ZENT_SYNC(0);
        if (ZENT_FADEIN_COMPLETE() && (waitButton == 0 || ZENT_BUTTON(1, -1) != 0)) break;
    }
    if (waitButton != 0) ZENT_FADEOUT(0);
}

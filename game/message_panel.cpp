// message_panel.cpp -- the panels between the phases of play.
//
// Depends on the engine's fades, boxes, text, input and frame sync, and on
// the HUD.
#include "game/message_panel.h"

#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/text.h"
#include "engine/input/input_polling.h"
#include "engine/screens/fades.h"
#include "game/hud.h"

void drawMessagePanel(const std::string& text, const PLAYER& player)
{
    const float halfWidth = static_cast<float>(engine.virtualWidth) / 2;
    const float halfHeight = static_cast<float>(engine.virtualHeight) / 2;
    ZENT_BOX(-halfWidth, -halfHeight, halfWidth, halfHeight, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255);
    drawHud(player);
    ZENT_PRINT(0, -10, 0, text, 0.75f, 0.75f, 1, 1, 0xFFFFFFFFu, -1, 0, 0);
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

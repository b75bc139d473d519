// screen_text.cpp -- the black screen and the text lines of the plain screens.
#include "game/screen_text.h"

#include "engine/core/engine_state.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/text.h"

// Both functions pass straight to the engine's drawing calls, in coordinates whose origin is
// mid-screen: a width of 640 is covered from x -320 to 320.
void blackScreen()
{
    // The cast comes before the division, so an odd size keeps its half unit.
    const float halfWidth = static_cast<float>(engine.virtualWidth) / 2;
    const float halfHeight = static_cast<float>(engine.virtualHeight) / 2;
    ZENT_BOX(-halfWidth, -halfHeight, halfWidth, halfHeight, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255);
}

void printLine(float x, float y, const std::string& text, float scale, int32_t centred, uint32_t colour)
{
    ZENT_PRINT(x, y, 0, text, scale, scale, centred, 1, colour, -1, 0, 0);
}

// screen_note.cpp -- the note at the foot of the screen. Depends on the
// boxes and text of the graphics layer.
#include "engine/core/screen_note.h"

#include <algorithm>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/text.h"

namespace {

std::string noteText;
int32_t noteFramesLeft = 0;
constexpr float noteSize = 0.5f;
// Characters that fit across the logical screen at the note's size.
constexpr size_t noteWidest = 68;

}  // namespace

void ZENT_NOTE(const std::string& text, int32_t frames)
{
    noteText = text.size() > noteWidest ? text.substr(0, noteWidest - 3) + "..." : text;
    noteFramesLeft = std::max(frames, 1);
    logLine("System : " + text);
}

std::string currentNote() { return noteFramesLeft > 0 ? noteText : ""; }

void drawScreenNote()
{
    if (noteFramesLeft <= 0) return;
    noteFramesLeft--;
    if (engine.frameDrawn != 1) return;
    // The last half second fades out.
    const int32_t alpha = std::min(255, noteFramesLeft * 255 / 30);
    const float halfWidth = static_cast<float>(noteText.size()) * 9.0f * noteSize / 2.0f + 4.0f;
    const float bottom = engine.virtualHeight / 2.0f - 2.0f;
    const float top = bottom - 21.0f * noteSize - 4.0f;
    ZENT_BOX(-halfWidth, top, halfWidth, bottom, 1, 0, 0, 0, alpha * 3 / 4, 0, 0, 0, alpha * 3 / 4, 0, 0, 0,
             alpha * 3 / 4, 0, 0, 0, alpha * 3 / 4);
    ZENT_PRINT(0, top + 2.0f, 0, noteText, noteSize, noteSize, 1, 1,
               (static_cast<uint32_t>(alpha) << 24) | 0xFFFF80u, -1, 0, 0);
}

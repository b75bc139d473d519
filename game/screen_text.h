// screen_text.h -- what the game's plain screens (the title, the panels, the
// records, "How to play") are drawn with: a black screen and lines of text.
// Depends on the engine's boxes and text.
#pragma once

#include <cstdint>
#include <string>

// The whole virtual screen covered in opaque black.
void blackScreen();

// One line of text at (x, y) in the plain blend: from its left end, or
// centred on x when `centred` is 1.
void printLine(float x, float y, const std::string& text, float scale, int32_t centred, uint32_t colour);

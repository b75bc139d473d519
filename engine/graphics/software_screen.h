// software_screen.h -- what the software renderer draws with: the window
// layer's work page seen through the engine's view of the logical screen.
//
// The view has its origin at the centre of the page and y growing upwards,
// like OpenGL's frame, so the drawing routines hand it the same negated y
// values as their OpenGL forms and the pictures land in the same places.
#pragma once

#include <cstdint>
#include <string_view>

// Fills the whole work page.
void softwareClear(uint32_t color);
// Fills the rectangle between two corners (view coordinates, corners included).
void softwareFillRect(float x1, float y1, float x2, float y2, uint32_t color);
// Draws text with the window layer's current text font, its top-left corner at (x, y).
void softwareText(float x, float y, std::string_view text, uint32_t color);

// screen_capture.h -- copying the screen into a texture and drawing it back,
// the frame-buffer store that menus, fades and pauses draw over, and drawing
// into a texture.
//
// Main thread only. Draw-to-texture BEGIN and END must be paired and do not nest.
#pragma once

#include <cstdint>
#include <vector>

// Copies the screen (the picture on show when `front` is non-zero) into a
// texture slot; a variable holding 0 gets the first free slot.
void ZENT_CAPTURESCREENASTEXTURE(int32_t& texture, int32_t front);
// Right after a frame of the colour (0, 0, 1) has been shown: finds out
// whether the picture on the screen can be read back, for the captures of
// the front buffer.
void probeFrontBuffer();
// Draws a captured screen back over the whole screen.
void ZENT_RESTORESCREENFROMTEXTURE(int32_t& texture);
void ZENT_STOREFRAMEBUFFER(int32_t front);
void ZENT_RESTOREFRAMEBUFFER();
// Starts drawing into an off-screen area of the logical size (one pixel per
// unit); `store` keeps the back buffer first.
void ZENT_DRAWTOTEXTURE_BEGIN(int32_t store);
// Copies that area into an existing texture slot and returns to the screen;
// `restore` draws the stored back buffer again.
void ZENT_DRAWTOTEXTURE_END(int32_t texture, int32_t restore);

// The whole window (screenWidth x screenHeight) as RGB bytes, bottom row
// first, rows packed without padding.
std::vector<uint8_t> readWindowPixels();
// Draws pixels read by readWindowPixels with their lower-left corner at
// (x, y) of the upward-y drawing space, at the pixel plane.
void drawWindowPixels(const std::vector<uint8_t>& pixels, float x, float y);
// Copies the window's pixels onto themselves, lower-left corner at (x, y) of
// the upward-y drawing space.
void copyWindowPixels(float x, float y);

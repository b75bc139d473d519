// display.h -- the display and OpenGL set-up of ZENT_INIT, and the few
// OpenGL steps of the frame sync and of ZENT_CLEAR.
//
// Turns the settled settings into a window or full screen, works out the
// geometry that maps the logical drawing area onto the pixels, records what
// the OpenGL driver can do and sets vertical sync.
#pragma once

#include <cstdint>

struct InitSettings;

// The display step of ZENT_INIT: geometry, mode choice, the screen itself, the
// OpenGL probe. Ends the program with exit code 1 when no screen can be set.
void setupDisplay(const InitSettings& settings);
// The OpenGL probe: driver strings, limits and extensions, with their effects
// on textureScaler, bgraTextures, textureCompression, textureFormat, arbImaging.
void probeOpenGL();

void ZENT_SETVSYNC(int32_t mode);
int32_t ZENT_SCREENSUPPORTED(int32_t width, int32_t height, int32_t depth);
int32_t ZENT_GETWINDOWXID();

// Frame steps that talk to OpenGL; each does nothing without a screen, and
// the OpenGL ones nothing with the software renderer.
void displayFlush();
void displayClearDepth();
void displayShowFrame();   // buffer swap, or page 1 copied to the visible page 0
// Puts back the OpenGL state saved at the end of the set-up, when it is still saved.
void displayRestoreAttributes();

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

// The sizes the screen takes when the game changes between window and full
// screen while it runs: the window's (the one it started with, or one that
// fits the desktop), and full screen's (the size asked for when the display
// has that mode, otherwise the desktop's).
extern int32_t windowedWidth, windowedHeight;
extern int32_t fullscreenWidth, fullscreenHeight;

// Puts the running game in a window of windowedWidth x windowedHeight or in
// full screen, keeping everything loaded; the logical screen is mapped onto
// the new size at once. False (and the screen as it was) when the window
// system refused.
bool changeScreenMode(int32_t fullscreen);
// The player's switch between window and full screen (Alt+Enter, F11, the
// options): changes the mode and keeps it in the configuration file.
void switchScreenMode();
// Widescreen projection on (1) or off (0) from the next frame on.
void applyWidescreen(int32_t widescreen);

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

// flc.h -- FLI/FLC animations: the frame-by-frame decoder, the loaders that
// lay every frame of a file into one sprite sheet, and the player.
//
// One decoder serves the whole program (main thread only): open a file, take
// frames until none comes, then open the next. The palette is kept from file
// to file.
#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/image.h"

// Switches read when a file is opened or a palette is decoded.
extern int32_t flcOpenglLayout;     // power-of-two frame buffer, palette bytes in R, G, B, A order
extern int32_t flcTransparentZero;  // palette entry 0 fully transparent
extern int32_t flcDepth;            // frame buffer depth; the engine always runs at 32 bits

// Frame sizes the decoder accepts: a header asking for more is refused like a
// wrong magic number, so a damaged file cannot ask for a huge frame buffer.
constexpr int32_t maxFlcSide = 4096;
constexpr int64_t maxFlcFramePixels = int64_t(2048) * 2048;

struct FlcHeader {
    uint16_t magic = 0;
    uint16_t frames = 0;   // not counting the closing ring frame
    uint16_t width = 0;
    uint16_t height = 0;
};

void FLCOPEN(const std::string& file);
// The frame buffer holding the next frame, or null once the animation has
// ended (the decoder is then closed). One opening gives frames + 1 frames, the
// last being the ring frame that turns the last frame back into the first.
Image* FLCRENDERNEXTFRAME();
// Closes the file and releases the frame buffer; the palette stays.
void flcClose();
bool flcIsOpen();
// The header of the file last opened; all 0 after a refused file.
const FlcHeader& flcHeader();
uint32_t flcPaletteEntry(int32_t index);
// Sets the whole palette to 0, as at program start (tests).
void flcResetPalette();

// The automatic sheet size of ZENT_LOADSPRITEFLC: one row of frames + 1
// cells; with `rowsByLimit` (OpenGL mode) rows are doubled and the width
// halved while it exceeds `limit`, then both sides are rounded up to powers
// of two.
void flcSheetSize(int64_t frameWidth, int64_t frameHeight, int64_t frames, int64_t limit, bool rowsByLimit,
                  int64_t& sheetWidth, int64_t& sheetHeight);

void ZENT_LOADSPRITEFLC(int32_t& texture, const std::string& file, int32_t& lastFrame);
void ZENT_LOADSPRITEFLC2(int32_t& texture, const std::string& file, int32_t sheetWidth, int32_t sheetHeight);
// A new picture (owned by the caller) with every frame laid out as in
// ZENT_LOADSPRITEFLC2; null when the sheet size is not a picture the engine
// can make.
Image* FLCLOADSPRITE(const std::string& file, int32_t sheetWidth, int32_t sheetHeight);

// What playback needs from the window and input layers. The display set-up
// fills these when it opens the screen; an empty entry is skipped, so without
// them playback still decodes and paces its frames but shows nothing and
// cannot be interrupted.
struct FlcPlayerHooks {
    void (*present)() = nullptr;                          // buffer flip of the drawn frame
    void (*pollKeyboard)() = nullptr;                     // ZENT_POLLINPUT_KEYBOARD
    void (*pollInput)() = nullptr;                        // ZENT_POLLINPUT
    int32_t (*keyHeld)(int32_t scanCode) = nullptr;       // key state by scan code
    int32_t (*closeWindow)() = nullptr;                   // ZENT_CLOSEWINDOW: -1 on a close request
    int32_t (*button)(int32_t player, int32_t button) = nullptr;  // ZENT_BUTTON
    int32_t (*takeKey)() = nullptr;                       // one key out of the key buffer, 0 when empty
    Image* (*softwareScreen)() = nullptr;                 // the software renderer's page
};
extern FlcPlayerHooks flcPlayerHooks;

// Plays the file `loops` times at (x, y) with the given zoom, `delay`
// milliseconds per frame; with `interruptible`, Escape, Enter, a close request
// or button 1 of any player stops it.
void FLCPLAY(int32_t x, int32_t y, float zoomX, float zoomY, const std::string& file, int32_t loops, double delay,
             int32_t transparent, int32_t interruptible);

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

// Called by FLCPLAY for each frame it shows, once the frame is drawn and just
// before it is presented, with the frame buffer; null normally. Lets a test
// or a recorder follow the playback.
extern void (*flcFrameShown)(const Image* frame);

// Plays the file `loops` times at (x, y) with the given zoom, `delay`
// milliseconds per frame; with `interruptible`, Escape, Enter, a close request
// or button 1 of any player stops it.
void FLCPLAY(int32_t x, int32_t y, float zoomX, float zoomY, const std::string& file, int32_t loops, double delay,
             int32_t transparent, int32_t interruptible);

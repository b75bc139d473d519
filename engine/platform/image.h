// image.h -- the engine's in-memory pictures and the operations on them that
// stand in for the window layer's image buffers: copy, masked copy,
// constant-alpha blend, per-pixel alpha blend, pixel access and rectangle fill.
//
// A picture is width x height 32-bit pixels 0xAARRGGBB, held as native words
// (on the little-endian targets the bytes read B, G, R, A), top row first,
// rows `pitch` bytes apart. The pitch is 4 x width rounded up to a multiple of
// 16 bytes and the pixel area starts on a 16-byte boundary.
#pragma once

#include <cstdint>

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;              // bytes from one row to the next
    uint32_t* pixels = nullptr;     // first pixel of the top row

    uint32_t* row(int32_t y) { return pixels + static_cast<intptr_t>(y) * (pitch / 4); }
    const uint32_t* row(int32_t y) const { return pixels + static_cast<intptr_t>(y) * (pitch / 4); }
};

// Largest picture the engine makes: no side above maxImageSide and no more
// than maxImagePixels pixels (1 GiB would be 2^28; this is a quarter of it).
// Every picture the game uses is far below it, and it keeps a hostile file
// header from asking for an unbounded allocation.
constexpr int64_t maxImageSide = 32768;
constexpr int64_t maxImagePixels = int64_t(1) << 26;

// The colour that masked copies and blends skip: any pixel whose RGB is this.
constexpr uint32_t maskColor = 0xFFFF00FFu;
inline bool isMaskColor(uint32_t pixel) { return (pixel & 0x00FFFFFFu) == 0x00FF00FFu; }

// Whether createImage accepts this size.
bool imageSizeAllowed(int64_t width, int64_t height);
// A new picture filled with 0 (transparent black), or null when the size is
// negative or beyond the limits above. A side of 0 gives a picture without
// pixels. Without `cleared` only the bytes between a row's end and its pitch
// are set to 0: for callers that write every pixel themselves.
Image* createImage(int32_t width, int32_t height, bool cleared = true);
void releaseImage(Image* image);

// Pixel access; reads outside the picture give 0, writes outside are dropped.
uint32_t imagePixel(const Image* image, int32_t x, int32_t y);
void setImagePixel(Image* image, int32_t x, int32_t y, uint32_t color);
// Fills a rectangle, clipped to the picture.
void fillImageRect(Image* image, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color);

// Lays `source` onto `target` with its top-left corner at (x, y); parts that
// fall outside the target are clipped.
// Plain copy, alpha included.
void copyImage(const Image* source, Image* target, int32_t x, int32_t y);
// Copy that leaves the target alone where the source has the mask colour.
void copyImageMasked(const Image* source, Image* target, int32_t x, int32_t y);
// Constant-alpha blend at strength 0..255: each channel of the target, alpha
// included, becomes d + (s - d) * (alpha + 1) / 256, the division truncating
// towards zero; mask-coloured source pixels are skipped. At 255 it is a
// masked copy.
void blendImage(const Image* source, Image* target, int32_t x, int32_t y, int32_t alpha);
// Per-pixel alpha blend: each colour channel of the target becomes
// d + (s - d) * (a + 1) / 256 with a the source pixel's own alpha; the
// target's alpha is kept. Pixels with alpha 0 leave the target alone.
void blendImageByAlpha(const Image* source, Image* target, int32_t x, int32_t y);

// One channel of the constant-alpha blend, for callers that fuse passes.
inline int32_t blendChannel(int32_t d, int32_t s, int32_t factor)
{
    return d + (s - d) * factor / 256;
}

// The constant-alpha blend of a whole pixel, all four channels, with
// factor = alpha + 1.
inline uint32_t blendPixel(uint32_t d, uint32_t s, int32_t factor)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t dc = int32_t((d >> shift) & 0xFF);
        const int32_t sc = int32_t((s >> shift) & 0xFF);
        out |= uint32_t(blendChannel(dc, sc, factor)) << shift;
    }
    return out;
}

// png_decoder.h -- reading PNG files (libpng underneath).
//
// Three questions only: the size a PNG file declares, its picture as an
// engine image, and its picture as plain R, G, B, A bytes ready for OpenGL.
// Any colour type is expanded to 8-bit RGBA, transparency carried into the
// alpha byte. Damaged files, files whose picture would break the engine's
// picture limits (image.h) and anything libpng refuses give no result.
#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/image.h"

// Width and height from the file's header, without decoding; both 0 when the
// file cannot be opened or does not start with the PNG signature.
void pngFileSize(const std::string& path, int32_t& width, int32_t& height);

// The picture as an engine image (top row first), or null.
Image* pngDecodeImage(const std::string& path);
// Releases what pngDecodeImage returned.
void pngReleaseImage(Image* image);

// The picture as width x height pixels of the bytes R, G, B, A, tightly packed,
// the bottom row first.
struct PngPixels {
    int32_t width = 0;
    int32_t height = 0;
    unsigned char* bytes = nullptr;
};
// Fills `pixels`; false (and nothing to release) when the file does not decode.
bool pngDecodeGlPixels(const std::string& path, PngPixels& pixels);
void pngReleaseGlPixels(PngPixels& pixels);

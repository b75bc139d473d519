// png_encoder.h -- writing PNG files (libpng underneath), for the pictures the
// level tool makes and the frames it records.
#pragma once

#include <cstdint>
#include <string>

// Writes width x height pixels 0xAARRGGBB, top row first, `pitch` pixels from
// one row to the next, as an 8-bit RGBA PNG file. False when the file cannot
// be written.
bool pngWriteFile(const std::string& path, int32_t width, int32_t height, const uint32_t* pixels, int32_t pitch);

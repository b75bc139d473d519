// png_encoder.h -- writing PNG files (libpng underneath), for the pictures the
// level tool makes and the frames it records.
#pragma once

#include <cstdint>
#include <string>

// Writes width x height pixels 0xAARRGGBB, top row first, `pitch` pixels from
// one row to the next, as the bytes of an 8-bit RGBA PNG file (for the
// replacing file writer). False when they cannot be encoded.
bool pngEncode(int32_t width, int32_t height, const uint32_t* pixels, int32_t pitch, std::string& bytes);

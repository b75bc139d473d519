// text_font_data.h -- the glyph bitmaps of the built-in text fonts, generated at
// build time by tools/fonts/font_converter from the VGA console fonts.
//
// One byte per glyph row, top row first, bit 7 the leftmost of the 8 pixels;
// glyph c of a font with R rows starts at byte c * R. Code page 437.
#pragma once

#include <cstdint>

extern const uint8_t textFont8[256 * 8];
extern const uint8_t textFont14[256 * 14];
extern const uint8_t textFont16[256 * 16];

// text_font.h -- the window layer's built-in text fonts: 8 pixels wide and 8,
// 14 or 16 rows high, code page 437, drawn into 32-bit pixel areas.
//
// Used by the font atlas builder, the text textures and the software
// renderer's text. Every byte of a text is one glyph, 8 pixels apart; no byte
// is a control code.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int32_t textFontWidth = 8;

// Rows of the font a text row height selects: 8 and 14 select their own
// fonts, anything else the 16-row font.
int32_t textFontRows(int32_t rowHeight);
// The glyph rows of `code` in the font of `rows` rows (as textFontRows gives).
const uint8_t* textFontGlyph(int32_t rows, uint8_t code);

// Draws `text` with its first glyph's top-left corner at (x, y) into a
// pixel area of width x height words, `pitch` words from one row to the next.
// The glyphs' set pixels take `color` as it is (alpha included, no blending);
// their other pixels and everything outside the area stay untouched.
void drawTextFont(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, int32_t x, int32_t y,
                  std::string_view text, uint32_t color, int32_t rows);

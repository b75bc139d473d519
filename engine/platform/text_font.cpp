// text_font.cpp -- drawing the built-in text fonts into pixel areas.
#include "engine/platform/text_font.h"

#include "engine/platform/text_font_data.h"

// Draws 8-pixel-wide bitmap glyphs into a caller's 32-bit pixel area. textFontRows reduces a
// requested height to 8, 14 or 16, and the glyph lookup and the drawing both go through it, so
// table offsets match the chosen font.
int32_t textFontRows(int32_t rowHeight)
{
    return rowHeight == 8 || rowHeight == 14 ? rowHeight : 16;
}

const uint8_t* textFontGlyph(int32_t rows, uint8_t code)
{
    switch (textFontRows(rows)) {
        case 8: return textFont8 + code * 8;
        case 14: return textFont14 + code * 14;
        default: return textFont16 + code * 16;
    }
}

void drawTextFont(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, int32_t x, int32_t y,
                  std::string_view text, uint32_t color, int32_t rows)
{
    if (!pixels || width <= 0 || height <= 0) return;
    rows = textFontRows(rows);
    // Rows outside the area are skipped once for the whole text.
    int64_t top = y;
    // With y = -3 and 8 rows, drawing starts at glyph row 3. The 64-bit top keeps the negation and
    // sums from overflowing.
    int32_t firstRow = top < 0 ? static_cast<int32_t>(-top < rows ? -top : rows) : 0;
    // With height 10, y = 5 and 8 rows this gives 5; text below the area gives zero or less and
    // returns.
    int32_t endRow = top + rows > height ? static_cast<int32_t>(height - top) : rows;
    if (firstRow >= endRow) return;

    int64_t left = x;
    for (unsigned char code : text) {
        // Later glyphs lie further right, so none can be visible.
        if (left >= width) break;
        if (left + textFontWidth > 0) {
            const uint8_t* glyph = textFontGlyph(rows, code);
            for (int32_t row = firstRow; row < endRow; row++) {
                uint8_t bits = glyph[row];
                if (!bits) continue;
                uint32_t* line = pixels + (top + row) * pitch;
                for (int32_t column = 0; column < textFontWidth; column++) {
                    int64_t px = left + column;
                    if ((bits & (0x80 >> column)) && px >= 0 && px < width) line[px] = color;
                }
            }
        }
        left += textFontWidth;
    }
}

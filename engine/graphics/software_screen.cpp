// software_screen.cpp -- the software renderer's clears, rectangles and text
// on the window layer's work page.
#include "engine/graphics/software_screen.h"

#include "engine/core/engine_state.h"
#include "engine/core/numbers.h"
#include "engine/platform/text_font.h"
#include "engine/platform/window.h"

namespace {

// Each drawing routine asks again on every call, so the centre follows the page's current size.
void pageSize(int32_t& width, int32_t& height)
{
    int32_t pitch = 0;
    windowPagePixels(0, width, height, pitch);
}

// On a 640-wide page x = -320 gives column 0 and x = 0 gives column 320; dividing by 2.0 keeps the
// half of an odd width until rounding.
int32_t pageX(float x, int32_t width) { return roundToInt(x + width / 2.0); }
// Subtracting turns upward y into downward rows: with height 480, y = 240 is row 0.
int32_t pageY(float y, int32_t height) { return roundToInt(height / 2.0 - y); }

}  // namespace

void softwareClear(uint32_t color)
{
    int32_t width = 0, height = 0;
    pageSize(width, height);
    // The far corner is itself filled, hence the - 1.
    windowFillRect(0, 0, width - 1, height - 1, color);
}

void softwareFillRect(float x1, float y1, float x2, float y2, uint32_t color)
{
    int32_t width = 0, height = 0;
    pageSize(width, height);
    windowFillRect(pageX(x1, width), pageY(y1, height), pageX(x2, width), pageY(y2, height), color);
}

// Every byte takes one cell on a single line; a newline byte does not start a new row.
void softwareText(float x, float y, std::string_view text, uint32_t color)
{
    int32_t width = 0, height = 0;
    pageSize(width, height);
    const int32_t left = pageX(x, width), top = pageY(y, height);
    const int32_t rows = textFontRows(engine.textRowHeight);
    // NOTE: the work page is reached through rectangle fills only, one run of
    // set pixels of a glyph row at a time.
    for (size_t i = 0; i < text.size(); i++) {
        const uint8_t* glyph = textFontGlyph(rows, static_cast<uint8_t>(text[i]));
        // 64-bit arithmetic keeps a very long text from overflowing before the width test below
        // ends the loop.
        const int64_t glyphLeft = left + static_cast<int64_t>(i) * textFontWidth;
        if (glyphLeft >= width) break;
        for (int32_t row = 0; row < rows; row++) {
            uint8_t bits = glyph[row];
            for (int32_t column = 0; column < textFontWidth;) {
                // Bit 0x80 is the leftmost column: bits 0x6C give two fills, columns 1-2 and 4-5.
                if (!(bits & (0x80 >> column))) {
                    column++;
                    continue;
                }
                int32_t end = column;
                while (end + 1 < textFontWidth && (bits & (0x80 >> (end + 1)))) end++;
                windowFillRect(static_cast<int32_t>(glyphLeft + column), top + row, static_cast<int32_t>(glyphLeft + end),
                               top + row, color);
                column = end + 1;
            }
        }
    }
}

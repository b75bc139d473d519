// The built-in text fonts: the converted glyphs and their drawing into pixel areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/platform/text_font.h"

namespace {

// A glyph is one byte per row, eight pixels wide, so rows must not exceed the height the glyph was
// fetched for.
int setBits(const uint8_t* glyph, int rows)
{
    int bits = 0;
    for (int row = 0; row < rows; row++) bits += __builtin_popcount(glyph[row]);
    return bits;
}

}  // namespace

TEST(TextFont, EveryPrintableCodeHasAGlyphInEverySize)
{
    // Codes 0 and 32 must be blank and 1 to 254 otherwise not; 255 is not checked.
    for (int rows : {8, 14, 16}) {
        EXPECT_EQ(textFontRows(rows), rows);
        EXPECT_EQ(setBits(textFontGlyph(rows, ' '), rows), 0) << rows;
        EXPECT_EQ(setBits(textFontGlyph(rows, 0), rows), 0) << rows;
        for (int code = 1; code < 255; code++) {
            if (code == ' ') continue;
            EXPECT_GT(setBits(textFontGlyph(rows, static_cast<uint8_t>(code)), rows), 0) << "code " << code << ", " << rows;
        }
        // The full block fills its cell; the pointers of codes 16 and 17 mirror each other.
        EXPECT_EQ(setBits(textFontGlyph(rows, 0xDB), rows), 8 * rows);
        for (int row = 0; row < rows; row++) {
            uint8_t right = textFontGlyph(rows, 16)[row], left = textFontGlyph(rows, 17)[row];
            uint8_t mirrored = 0;
            for (int bit = 0; bit < 8; bit++) mirrored |= ((right >> bit) & 1) << (7 - bit);
            // The left pointer is the mirror image moved one column left: a row of 0x80 mirrors to
            // 0x01 and is stored as 0x02. The cast drops a bit shifted out of the byte.
            EXPECT_EQ(left, static_cast<uint8_t>(mirrored << 1)) << rows << " row " << row;
        }
    }
    // A size other than 8, 14 or 16 falls back to 16 rows.
    EXPECT_EQ(textFontRows(0), 16);
    EXPECT_EQ(textFontRows(12), 16);
}

TEST(TextFont, DrawingSetsOnlyTheGlyphPixelsAndClips)
{
    // The pitch exceeds the width, so each row ends in four padding pixels that drawing must leave
    // alone.
    constexpr int width = 20, height = 20, pitch = 24;
    std::vector<uint32_t> area(pitch * height, 0x11111111u);
    drawTextFont(area.data(), width, height, pitch, 2, 1, "\xDB\xDB", 0x80FF0000u, 8);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < pitch; x++) {
            // Two full blocks of 8 by 8 from (2, 1) cover columns 2 to 17 and rows 1 to 8. The
            // colour is stored as given, alpha included, not blended with the background.
            bool inside = x >= 2 && x < 18 && y >= 1 && y < 9;
            EXPECT_EQ(area[y * pitch + x], inside ? 0x80FF0000u : 0x11111111u) << x << "," << y;
        }
    }

    // Glyphs reaching over any edge are cut there; nothing outside is touched.
    const std::pair<int, int> positions[] = {{-5, -5}, {15, 15}, {-100, 0}, {0, 1000}, {-2147483647, -2147483647},
                                             {2147483647, 2147483647}};
    for (auto [x, y] : positions) {
        std::fill(area.begin(), area.end(), 0);
        drawTextFont(area.data(), width, height, pitch, x, y, "\xDB\xDB\xDB", 0xFFFFFFFFu, 16);
        for (int row = 0; row < height; row++) {
            // Clipping must happen at the width, not the pitch.
            for (int column = width; column < pitch; column++) ASSERT_EQ(area[row * pitch + column], 0u);
            for (int column = 0; column < width; column++) {
                // The sums use 64 bits because x + 24 would overflow an int at 2147483647. At (-5,
                // -5) the three glyphs leave columns 0 to 18 and rows 0 to 10 visible.
                bool inside = column >= int64_t(x) && column < int64_t(x) + 24 && row >= int64_t(y) && row < int64_t(y) + 16;
                ASSERT_EQ(area[row * pitch + column], inside ? 0xFFFFFFFFu : 0u) << x << "," << y;
            }
        }
    }
}

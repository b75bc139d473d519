// Rounding, text-to-number and the angle and colour helpers.
#include <gtest/gtest.h>

#include "engine/core/numbers.h"

TEST(Numbers, RoundsHalfToEven)
{
    // Ties go to the even neighbour: 2147483646.5 stays at 2147483646, while -2147483647.5 becomes
    // -2147483648, which still fits. Values beyond the int32_t range stop at its ends instead of
    // wrapping.
    struct { double in; int32_t out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.6, 3},
        {1e20, 2147483647}, {-1e20, -2147483647 - 1}, {2147483646.5, 2147483646}, {-2147483647.5, -2147483647 - 1},
        {-0.4, 0}, {1125899906842623.5, 2147483647}, {-3.5, -4}, {1e-300, 0},
    };
    for (auto c : cases) EXPECT_EQ(roundToInt(c.in), c.out) << c.in;
}

TEST(Numbers, TextToNumberReadsTheLeadingNumber)
{
    // Reading stops at the first character that cannot continue the number, so "0x10" gives 0 and
    // "7e", with no exponent digits, gives 7. A "d" marks an exponent as "e" does: "2d2" is 200.
    struct { const char* in; double out; } cases[] = {
        {"1024", 1024}, {"  768", 768}, {"1024x768", 1024}, {"abc", 0}, {"", 0}, {"-5.5", -5.5},
        {"+3", 3}, {"1e3", 1000}, {"2d2", 200}, {".5", 0.5}, {"1.", 1}, {"inf", 0}, {"0x10", 0},
        {"2.1 Mesa 9.0", 2.1}, {"7e", 7}, {"-", 0},
    };
    for (auto c : cases) EXPECT_DOUBLE_EQ(textToNumber(c.in), c.out) << c.in;
}

TEST(Numbers, Arctan2CoversTheCircle)
{
    // Degrees run from 0 up to 360, so y = -1, x = 1 gives 315, not -45. The origin, which has no
    // direction, gives 270.
    struct { float y, x, out; } cases[] = {
        {0, -1, 180}, {-1, 0, 270}, {1, 1, 45}, {1, 0, 90}, {0, 0, 270}, {0, 1, 0}, {-1, 1, 315}, {1, -1, 135},
    };
    for (auto c : cases) EXPECT_NEAR(ARCTAN2(c.y, c.x), c.out, 1e-4) << c.y << "," << c.x;
}

TEST(Numbers, Colours)
{
    EXPECT_EQ(RGB16(255, 255, 255), 0xFFFF);
    EXPECT_EQ(RGB16(255, 0, 0), 0xF800);
    // Green keeps its top six bits and blue its top five: 4 >> 2 and 8 >> 3 both leave 1.
    EXPECT_EQ(RGB16(0, 4, 8), (1 << 5) | 1);
    // Alpha is the top byte; 0.5 * 255 = 127.5 becomes 128, 0x80.
    EXPECT_EQ(RGBAF(1, 0, 0.5f, 1), 0xFFFF0080u);
    EXPECT_EQ(RGBAF(0, 0, 0, 0), 0u);
    EXPECT_EQ(ZENT_PLAYERCOLOR(3, 0), 0xFF2060FFu);
    EXPECT_EQ(ZENT_PLAYERCOLOR(9, 0), 0xFF404040u);
    EXPECT_EQ(ZENT_PLAYERCOLOR(2, 1), 0xFF00C860u);
    EXPECT_EQ(ZENT_PLAYERCOLOR(5, 1), 0xFF808080u);
}

// numbers.cpp -- rounding, text to number, angle and colour helpers.
#include "engine/core/numbers.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <limits>

int64_t roundToInt64(double value)
{
    if (std::isnan(value)) return 0;
    double r = std::nearbyint(value);
    if (r >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (r <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

int32_t saturatingAdd(int32_t a, int32_t b)
{
    int32_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT32_MAX : INT32_MIN;
}

int64_t saturatingAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT64_MAX : INT64_MIN;
}

int32_t roundToInt(double value)
{
    if (std::isnan(value)) return 0;
    // Adding and taking away 1.5 * 2^52 rounds to the nearest whole number,
    // ties to even, as nearbyint does in the default rounding mode, without
    // the library call: the level frame update rounds every position it
    // looks up, and the level tool's searches run it many million times.
    constexpr double shift = 6755399441055744.0;
    double r = std::fabs(value) < 1125899906842624.0 ? (value + shift) - shift : std::nearbyint(value);
    if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

double textToNumber(std::string_view text)
{
    // Find the longest prefix that reads as a decimal number, then let strtod
    // convert exactly that (it would also take "inf", "nan" and hex, which a
    // setting never means).
    size_t i = 0, n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) i++;
    size_t begin = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) i++;
    size_t digits = 0;
    for (; i < n && isdigit(static_cast<unsigned char>(text[i])); i++) digits++;
    if (i < n && text[i] == '.') {
        for (i++; i < n && isdigit(static_cast<unsigned char>(text[i])); i++) digits++;
    }
    if (digits == 0) return 0;
    std::string number(text.substr(begin, i - begin));
    if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) j++;
        if (j < n && isdigit(static_cast<unsigned char>(text[j]))) {
            while (j < n && isdigit(static_cast<unsigned char>(text[j]))) j++;
            number += 'e';
            number += text.substr(i + 1, j - i - 1);
        }
    }
    double value = strtod(number.c_str(), nullptr);
    if (std::isinf(value)) value = std::copysign(std::numeric_limits<double>::max(), value);
    return value;
}

float ARCTAN2(float y, float x)
{
    if (x == 0) return y > 0 ? 90.0f : 270.0f;
    const float degreesPerRadian = 180.0f / 3.14159265358979f;
    float angle = std::atan(y / x) * degreesPerRadian;
    if (x < 0) angle += 180.0f;
    if (angle < 0) angle += 360.0f;
    return angle;
}

uint16_t RGB16(int32_t r, int32_t g, int32_t b)
{
    return static_cast<uint16_t>(((r & 255) >> 3) << 11 | ((g & 255) >> 2) << 5 | ((b & 255) >> 3));
}

uint32_t RGBAF(float r, float g, float b, float a)
{
    auto channel = [](float v) { return static_cast<uint32_t>(roundToInt(255.0 * v)) & 255u; };
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

uint32_t ZENT_PLAYERCOLOR(int32_t player, int32_t alternate)
{
    if (alternate) {
        switch (player) {
            case 1: return 0xFF00FF00u;
            case 2: return 0xFF00C860u;
            case 3: return 0xFFFF0000u;
            case 4: return 0xFFFF0040u;
            default: return 0xFF808080u;
        }
    }
    switch (player) {
        case 1: return 0xFF00FF00u;
        case 2: return 0xFFFFFF00u;
        case 3: return 0xFF2060FFu;
        case 4: return 0xFFFF0000u;
        case 5: return 0xFFFF00FFu;
        case 6: return 0xFF00FFFFu;
        case 7: return 0xFFFF8E99u;
        case 8: return 0xFFD2691Eu;
        default: return 0xFF404040u;
    }
}

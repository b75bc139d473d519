// numbers.h -- number conversion and colour routines shared by the engine and
// the game.
//
// Every conversion from a floating value to an integer in the engine and the
// game goes through roundToInt: nearest integer, ties to even.
#pragma once

#include <cstdint>
#include <string_view>

// Sums that stop at the ends of their type instead of wrapping: counters fed
// by outside data (the save file) can start anywhere in their range.
int32_t saturatingAdd(int32_t a, int32_t b);
int64_t saturatingAdd(int64_t a, int64_t b);

int32_t roundToInt(double value);   // clamped to the int32 range; NaN gives 0
int64_t roundToInt64(double value);

// The numeric value of the leading number of a text: blanks skipped, an
// optional sign, digits with an optional fraction and exponent. Text that does
// not start with a number gives 0 ("1024x768" gives 1024, "abc" gives 0).
double textToNumber(std::string_view text);

// Direction of (x, y) in degrees, 0 <= result < 360, in single precision.
float ARCTAN2(float y, float x);
uint16_t RGB16(int32_t r, int32_t g, int32_t b);
uint32_t RGBAF(float r, float g, float b, float a);
uint32_t ZENT_PLAYERCOLOR(int32_t player, int32_t alternate);

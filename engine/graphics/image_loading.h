// image_loading.h -- picture files into texture slots or engine pictures:
// two PNG loaders, a BMP loader, exact-colour replacement and duplication.
#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/image.h"

// Full loader: colour key (0 = none; matched exactly, alpha included, and
// made transparent black), load-time doubling when `scale` and the texture
// scaler are on, power-of-two padding and byte order through GLUPLOADTEXTURE.
void ZENT_LOADTEXTUREPNG(int32_t& texture, const std::string& file, int32_t scale, uint32_t colorKey);
// Straight loader: R, G, B, A bytes, bottom row first, so texture coordinate
// v = 0 lies on the picture's bottom row; no padding, keying or scaling.
void ZENT_LOADTEXTUREPNG2(int32_t& texture, const std::string& file);
// A new picture of the size in the BMP header, or null for a missing or
// unreadable file. The caller owns it.
Image* LOADBMP(const std::string& file);
void ZENT_CHANGECOLOR(Image* image, uint32_t from, uint32_t to);
// For pictures whose bytes are R, G, B, A; the colours are given as 0xAARRGGBB.
void ZENT_CHANGECOLOR2(Image* image, uint32_t from, uint32_t to);
Image* ZENT_COPYIMAGE(const Image* image);

// bmp_file.h -- Windows BMP pictures read and written through SDL.
#pragma once

#include <string>

#include "engine/platform/image.h"

// Decodes the bytes of a BMP file and copies its picture into `image` from the
// top-left corner, clipped to whichever of the two is smaller. False when SDL
// cannot read them.
bool bmpDecodeInto(const std::string& bytes, Image* image);
// The picture as the bytes of a 32-bit BMP file with alpha (for the replacing
// file writer). False on failure.
bool bmpEncode(const Image* image, std::string& bytes);

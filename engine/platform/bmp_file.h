// bmp_file.h -- Windows BMP pictures read and written through SDL.
#pragma once

#include <string>

#include "engine/platform/image.h"

// Decodes the BMP file and copies its picture into `image` from the top-left
// corner, clipped to whichever of the two is smaller. False when SDL cannot
// read the file.
bool bmpDecodeInto(const std::string& path, Image* image);
// Writes the picture as a 32-bit BMP with alpha. False on failure.
bool bmpSave(const Image* image, const std::string& path);

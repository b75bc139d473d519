// picture_support.h -- shared set-up for the picture tests: known engine
// settings, pictures from rows of words and back.
#pragma once

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/graphics/texture.h"
#include "engine/platform/image.h"
#include "log_capture.h"

// OpenGL mode, uncompressed RGBA uploads (compression would change the pixels
// read back), BGRA byte order, nearest filtering, no load-time scaling.
inline void resetPictureSettings()
{
    engine.openglRenderer = 1;
    engine.bgraTextures = 1;
    engine.textureFormat = GL_RGBA;
    engine.textureFilter = 0;
    engine.textureScaler = 0;
    engine.maxTextureSize = 2048;
    engine.screenDepth = 32;
    consoleLog = 0;
    debugLog = 0;
}

// A picture from rows of words, top row first.
inline Image* imageFromRows(const std::vector<std::vector<uint32_t>>& rows)
{
    Image* image = createImage(int32_t(rows.empty() ? 0 : rows[0].size()), int32_t(rows.size()));
    for (size_t y = 0; y < rows.size(); y++) {
        for (size_t x = 0; x < rows[y].size(); x++) setImagePixel(image, int32_t(x), int32_t(y), rows[y][x]);
    }
    return image;
}

inline std::vector<uint32_t> imageWords(const Image* image)
{
    std::vector<uint32_t> words;
    for (int32_t y = 0; y < image->height; y++) {
        for (int32_t x = 0; x < image->width; x++) words.push_back(imagePixel(image, x, y));
    }
    return words;
}

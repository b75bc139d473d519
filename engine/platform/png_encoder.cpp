// png_encoder.cpp -- PNG files encoded through libpng's simplified interface.
#include "engine/platform/png_encoder.h"

#include <png.h>

#include <vector>

bool pngEncode(int32_t width, int32_t height, const uint32_t* pixels, int32_t pitch, std::string& bytes)
{
    bytes.clear();
    if (width <= 0 || height <= 0 || pitch < width || !pixels) return false;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint8_t* out = rgba.data();
    for (int32_t y = 0; y < height; y++) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (int32_t x = 0; x < width; x++) {
            *out++ = static_cast<uint8_t>(row[x] >> 16);
            *out++ = static_cast<uint8_t>(row[x] >> 8);
            *out++ = static_cast<uint8_t>(row[x]);
            *out++ = static_cast<uint8_t>(row[x] >> 24);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // NOTE: the file itself is written by the caller's replacing writer:
    // libpng's own file writer removes its target when a write fails, which
    // would take the picture being replaced (or a device of that name) with it.
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    bytes.resize(size);
    const bool encoded = png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    bytes.resize(encoded ? size : 0);
    return encoded;
}

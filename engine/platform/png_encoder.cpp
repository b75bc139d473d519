// png_encoder.cpp -- PNG files written through libpng's simplified interface.
#include "engine/platform/png_encoder.h"

#include <png.h>

#include <vector>

bool pngWriteFile(const std::string& path, int32_t width, int32_t height, const uint32_t* pixels, int32_t pitch)
{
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
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

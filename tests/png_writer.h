// png_writer.h -- PNG fixtures for the tests and the fuzz seeds, written with
// libpng's simplified interface.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

// `pixels` holds width x height words 0xAARRGGBB, top row first. `format` is
// one of libpng's PNG_FORMAT_* values (RGBA, RGB, GRAY, GA, their linear
// 16-bit forms); the words are converted to it first.
inline bool writePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels,
                     uint32_t format = PNG_FORMAT_RGBA)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size() && i * 4 < rgba.size(); i++) {
        rgba[i * 4] = uint8_t(pixels[i] >> 16);
        rgba[i * 4 + 1] = uint8_t(pixels[i] >> 8);
        rgba[i * 4 + 2] = uint8_t(pixels[i]);
        rgba[i * 4 + 3] = uint8_t(pixels[i] >> 24);
    }
    if (format == PNG_FORMAT_RGBA) return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr);

    // Read the RGBA picture back from memory in the wanted format, then write that.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return false;
    std::vector<uint8_t> encoded(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, rgba.data(), 0, nullptr)) return false;
    png_image converted{};
    converted.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&converted, encoded.data(), size)) return false;
    converted.format = format;
    std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(converted));
    std::vector<uint8_t> colormap(PNG_IMAGE_COLORMAP_SIZE(converted));
    void* map = (format & PNG_FORMAT_FLAG_COLORMAP) ? colormap.data() : nullptr;
    if (!png_image_finish_read(&converted, nullptr, buffer.data(), 0, map)) return false;
    return png_image_write_to_file(&converted, path.c_str(), 0, buffer.data(), 0, map);
}

// libpng's own reading of a PNG file as words 0xAARRGGBB, to check the
// engine's decoder against.
inline std::vector<uint32_t> readPngWords(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> words(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, words.data(), 0, nullptr)) return {};
    return words;
}

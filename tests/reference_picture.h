// reference_picture.h -- frames read back from the window, and compared with
// pictures committed under tests/reference (written again with
// VOKRI_UPDATE_REFERENCE=1).
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/graphics/quads.h"

// A buffer of the window (the back buffer unless said), of that size, top
// row first, as words 0xAARRGGBB.
inline std::vector<uint32_t> readWindowPixels(int width, int height, GLenum buffer = GL_BACK)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    flushQuadBatch();
    glFinish();
    glReadBuffer(buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    glReadBuffer(GL_BACK);
    std::vector<uint32_t> topFirst(pixels.size());
    for (int y = 0; y < height; y++) {
        std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(height - 1 - y) * width, width,
                    topFirst.begin() + static_cast<ptrdiff_t>(y) * width);
    }
    return topFirst;
}

// The same as 0xRRGGBB.
inline std::vector<uint32_t> readWindowColours(int width, int height, GLenum buffer = GL_BACK)
{
    std::vector<uint32_t> pixels = readWindowPixels(width, height, buffer);
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFFu;
    return pixels;
}

// A frame as an opaque PNG file.
inline bool writePicture(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels)
{
    std::vector<uint32_t> opaque(pixels);
    for (uint32_t& pixel : opaque) pixel |= 0xFF000000u;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    image.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&image, path.c_str(), 0, opaque.data(), 0, nullptr) != 0;
}

// A PNG file of exactly that size as words 0xRRGGBB; false when it cannot be
// read or has another size.
inline bool readPicture(const std::string& path, int width, int height, std::vector<uint32_t>& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    if (image.width != static_cast<uint32_t>(width) || image.height != static_cast<uint32_t>(height)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFFu;
    return true;
}

// Expects `drawn` to look like the picture at `reference`. Small rounding
// differences between driver builds are allowed: a channel off by at most 8,
// and up to one pixel in 500 off by more. A missing face, a misplaced quad or
// a wrong tint is not; the frame drawn is then left at `failed`.
inline void expectLikeReference(const std::vector<uint32_t>& drawn, int width, int height,
                                const std::string& reference, const std::string& failed)
{
    std::vector<uint32_t> expected;
    ASSERT_TRUE(readPicture(reference, width, height, expected))
        << reference << " is missing; VOKRI_UPDATE_REFERENCE=1 makes it";
    int differing = 0, largest = 0;
    for (size_t i = 0; i < drawn.size(); i++) {
        int worst = 0;
        for (int shift : {0, 8, 16}) {
            worst = std::max(worst, std::abs(int((drawn[i] >> shift) & 0xFF) - int((expected[i] >> shift) & 0xFF)));
        }
        largest = std::max(largest, worst);
        differing += worst > 8;
    }
    const int allowed = static_cast<int>(drawn.size() / 500);
    if (differing > allowed) writePicture(failed, width, height, drawn);
    EXPECT_LE(differing, allowed) << "largest difference " << largest << "; the picture drawn is " << failed;
}

// The frame written as the reference instead, when VOKRI_UPDATE_REFERENCE is
// set: true then, and the caller skips its comparison.
inline bool updatingReference(const std::vector<uint32_t>& drawn, int width, int height, const std::string& reference)
{
    if (!getenv("VOKRI_UPDATE_REFERENCE")) return false;
    EXPECT_TRUE(writePicture(reference, width, height, drawn)) << reference;
    return true;
}

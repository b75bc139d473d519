// png_decoder.cpp -- PNG reading on libpng, with its setjmp error recovery and
// the engine's picture limits as libpng's user limits.
#include "engine/platform/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/system.h"

namespace {

// Everything a decode holds, kept in the caller's frame so that the error path
// (a longjmp out of libpng) finds and frees it.
struct PngDecode {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    Image* image = nullptr;
    unsigned char* bytes = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

[[noreturn]] void pngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void closeDecode(PngDecode& decode)
{
    if (decode.png) png_destroy_read_struct(&decode.png, decode.info ? &decode.info : nullptr, nullptr);
    if (decode.file) fclose(decode.file);
    free(decode.rows);
    decode.png = nullptr;
    decode.info = nullptr;
    decode.file = nullptr;
    decode.rows = nullptr;
}

// Decodes into an engine image (forGl false: B, G, R, A bytes, top row first)
// or into packed R, G, B, A bytes, bottom row first (forGl true).
// NOTE: kept out of line so that `decode` stays in memory the compiler cannot
// see through: after a longjmp the error path must read what was allocated.
[[gnu::noinline]] bool decodePng(const std::string& path, bool forGl, PngDecode& decode)
{
    decode.file = platformOpenFileForReading(path);
    if (!decode.file) return false;
    unsigned char signature[8];
    if (fread(signature, 1, 8, decode.file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        closeDecode(decode);
        return false;
    }
    decode.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (decode.png) decode.info = png_create_info_struct(decode.png);
    if (!decode.png || !decode.info) {
        closeDecode(decode);
        return false;
    }

    if (setjmp(png_jmpbuf(decode.png))) {
        closeDecode(decode);
        releaseImage(decode.image);
        free(decode.bytes);
        decode.image = nullptr;
        decode.bytes = nullptr;
        return false;
    }

    png_init_io(decode.png, decode.file);
    png_set_sig_bytes(decode.png, 8);
    png_set_user_limits(decode.png, uint32_t(maxImageSide), uint32_t(maxImageSide));
    // Text and other side chunks are not used; keep a hostile one from
    // taking memory.
    png_set_chunk_malloc_max(decode.png, 8 * 1024 * 1024);
    png_read_info(decode.png, decode.info);

    png_uint_32 width = png_get_image_width(decode.png, decode.info);
    png_uint_32 height = png_get_image_height(decode.png, decode.info);
    int depth = png_get_bit_depth(decode.png, decode.info);
    int colorType = png_get_color_type(decode.png, decode.info);
    if (!imageSizeAllowed(width, height) || width == 0 || height == 0) png_error(decode.png, "size");

    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(decode.png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(decode.png);
    if (png_get_valid(decode.png, decode.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(decode.png);
    if (depth == 16) png_set_strip_16(decode.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(decode.png);
    png_set_filler(decode.png, 0xFF, PNG_FILLER_AFTER);
    if (!forGl) png_set_bgr(decode.png);
    png_set_interlace_handling(decode.png);
    png_read_update_info(decode.png, decode.info);
    if (png_get_rowbytes(decode.png, decode.info) != size_t(width) * 4) png_error(decode.png, "layout");

    decode.width = int32_t(width);
    decode.height = int32_t(height);
    decode.rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
    if (!decode.rows) png_error(decode.png, "memory");
    if (forGl) {
        decode.bytes = static_cast<unsigned char*>(malloc(size_t(width) * height * 4));
        if (!decode.bytes) png_error(decode.png, "memory");
        for (png_uint_32 y = 0; y < height; y++) decode.rows[y] = decode.bytes + size_t(height - 1 - y) * width * 4;
    } else {
        decode.image = createImage(int32_t(width), int32_t(height));
        if (!decode.image) png_error(decode.png, "memory");
        for (png_uint_32 y = 0; y < height; y++) {
            decode.rows[y] = reinterpret_cast<png_bytep>(decode.image->row(int32_t(y)));
        }
    }
    png_read_image(decode.png, decode.rows);
    closeDecode(decode);
    return true;
}

}  // namespace

void pngFileSize(const std::string& path, int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    FILE* file = platformOpenFileForReading(path);
    if (!file) return;
    unsigned char header[24];
    size_t got = fread(header, 1, sizeof header, file);
    fclose(file);
    if (got != sizeof header || png_sig_cmp(header, 0, 8) != 0 || memcmp(header + 12, "IHDR", 4) != 0) return;
    auto bigEndian = [&](int at) {
        return (uint32_t(header[at]) << 24) | (uint32_t(header[at + 1]) << 16) | (uint32_t(header[at + 2]) << 8) |
               uint32_t(header[at + 3]);
    };
    uint32_t w = bigEndian(16), h = bigEndian(20);
    // PNG sizes are at most 2^31 - 1; anything else is not a PNG header.
    if (w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return;
    width = int32_t(w);
    height = int32_t(h);
}

Image* pngDecodeImage(const std::string& path)
{
    PngDecode decode;
    if (!decodePng(path, false, decode)) return nullptr;
    return decode.image;
}

void pngReleaseImage(Image* image)
{
    releaseImage(image);
}

bool pngDecodeGlPixels(const std::string& path, PngPixels& pixels)
{
    pixels = PngPixels{};
    PngDecode decode;
    if (!decodePng(path, true, decode)) return false;
    pixels.width = decode.width;
    pixels.height = decode.height;
    pixels.bytes = decode.bytes;
    return true;
}

void pngReleaseGlPixels(PngPixels& pixels)
{
    free(pixels.bytes);
    pixels = PngPixels{};
}

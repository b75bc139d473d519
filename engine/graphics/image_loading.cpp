// image_loading.cpp -- PNG and BMP files into texture slots and pictures.
#include "engine/graphics/image_loading.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/config_file.h"
#include "engine/core/engine_state.h"
#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/graphics/scalers.h"
#include "engine/graphics/texture.h"
#include "engine/platform/bmp_file.h"
#include "engine/platform/png_decoder.h"
#include "engine/platform/system.h"
#include "engine/graphics/quads.h"

// Turns PNG and BMP files into texture slots or standalone pictures, and edits or duplicates
// pictures in memory. The two PNG loaders take a slot, empty it, decode the file and end by
// setting a single frame. With the OpenGL renderer the pixels go to a texture object and the
// decoded copy is released; otherwise the slot keeps the picture. The BMP loader touches no slot
// and hands back a new picture. The colour replacers work in place and differ in the byte order
// they expect.
void ZENT_LOADTEXTUREPNG(int32_t& texture, const std::string& file, int32_t scale, uint32_t colorKey)
{
    if (!ZENT_FILEEXIST(file)) {
        logLine("ERROR : could not load file '" + file + "'");
        return;
    }
    logDebug(file + " is " + ZENT_FILETYPE(file));
    // The missing-file return comes before this, so a wrong path leaves the old texture in its
    // slot. From here on the old contents are lost even if decoding fails.
    if (!takeTextureSlot(texture)) return;
    emptyTextureSlot(texture);
    TEXTURE& slot = textures[texture];

    slot.imagedata = pngDecodeImage(file);
    slot.kitImage = 1;
    slot.width = slot.imagedata ? uint32_t(slot.imagedata->width) : 0;
    slot.height = slot.imagedata ? uint32_t(slot.imagedata->height) : 0;
    slot.scale = 1;

    if (scale && engine.textureScaler && slot.imagedata) {
        // Doubling is done only if both sides still fit, computed in 64 bits so that the product
        // cannot wrap. With a limit of 1024, a 600 x 300 picture would become 1200 wide, so it
        // stays at scale 1.
        if (2 * int64_t(slot.width) <= engine.maxTextureSize && 2 * int64_t(slot.height) <= engine.maxTextureSize) {
            IMAGESCALE2XANDEAGLE(slot.imagedata);
            slot.scale = 2;
        }
        if (slot.scale != 2) logDebug("WARNING : Could not scale texture due to max. texture size!");
    }
    // The doubling may have changed the picture, so the size is read again; a 100 x 50 file
    // doubled gives 200 x 100 with scale 2.
    if (slot.imagedata) {
        slot.width = uint32_t(slot.imagedata->width);
        slot.height = uint32_t(slot.imagedata->height);
    }
    // Keying follows the doubling, so the key is compared with the scaled pixels. A null picture
    // passes through unchanged.
    if (colorKey != 0) ZENT_CHANGECOLOR(slot.imagedata, colorKey, 0);

    if (engine.openglRenderer) {
        GLUPLOADTEXTURE(slot.glName, slot.imagedata, 0, engine.bgraTextures, engine.textureFilter);
        pngReleaseImage(slot.imagedata);
        slot.imagedata = nullptr;
    }
    ZENT_SETTEXTUREFRAMES(texture, 1, 1, 1);
}

void ZENT_LOADTEXTUREPNG2(int32_t& texture, const std::string& file)
{
    // Quads already queued are drawn before the slot is emptied and the texture binding changes.
    flushQuadBatch();
    if (!takeTextureSlot(texture)) return;
    engine.boundTexture = 0;
    emptyTextureSlot(texture);
    TEXTURE& slot = textures[texture];

    int32_t width = 0, height = 0;
    // This size is stored before decoding. The OpenGL branch replaces it with the decoded size,
    // while the other branch relies on it.
    pngFileSize(file, width, height);
    slot.width = uint32_t(width);
    slot.height = uint32_t(height);

    if (engine.openglRenderer) {
        PngPixels pixels;
        // Decoding comes before glGenTextures, so a failure here leaves no texture object behind.
        if (!pngDecodeGlPixels(file, pixels)) {
            logLine("PNG : error loading " + file);
            return;
        }
        slot.kitImage = 1;
        slot.width = uint32_t(pixels.width);
        slot.height = uint32_t(pixels.height);
        glEnable(GL_TEXTURE_2D);
        GLuint name = 0;
        glGenTextures(1, &name);
        slot.glName = int32_t(name);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, engine.textureFormat, pixels.width, pixels.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.bytes);
        // The rows are packed 4 bytes a pixel, alpha last.
        bool opaque = exactAlphaFormat(engine.textureFormat);
        // Widened before multiplying: 30000 x 30000 pixels take 3.6 billion bytes, more than a
        // signed 32-bit integer holds.
        const size_t bytes = 4 * static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height);
        // Visits the alpha bytes at 3, 7, 11 and so on, and stops at the first that is not 255. If
        // the format does not keep alpha exactly, the flag starts false and nothing is scanned.
        for (size_t i = 3; opaque && i < bytes; i += 4) opaque = pixels.bytes[i] == 0xFF;
        noteTextureOpacity(slot.glName, opaque);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLfloat(GL_LINEAR));
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLfloat(GL_LINEAR));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // The opacity scan above still needs these bytes, so they are released only now; OpenGL
        // has its own copy since glTexImage2D.
        pngReleaseGlPixels(pixels);
    } else {
        slot.imagedata = pngDecodeImage(file);
        if (!slot.imagedata) {
            logLine("PNG : error loading " + file);
            return;
        }
        slot.kitImage = 1;
    }
    ZENT_SETTEXTUREFRAMES(texture, 1, 1, 1);
}

Image* LOADBMP(const std::string& file)
{
    if (!ZENT_FILEEXIST(file)) return nullptr;
    // One read through the plain-file opener; the header and the picture
    // come from the same bytes.
    std::string bytes;
    // The height field occupies bytes 22 to 25, so 26 bytes are the least that both header reads
    // need.
    if (!platformReadWholeFile(file, maxLoadedFileSize, bytes) || bytes.size() < 26) return nullptr;
    auto littleEndian = [&](int at) {
        // The unsigned cast keeps bytes of 128 and above from being sign-extended. The bytes 80 02
        // 00 00 in hexadecimal give 640.
        auto byte = [&](int i) { return uint32_t(static_cast<unsigned char>(bytes[size_t(at + i)])); };
        return int32_t(byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24));
    };
    // Held in 64 bits so that even the lowest 32-bit height can be negated without overflow.
    int64_t width = littleEndian(18);
    int64_t height = littleEndian(22);
    // A negative height marks a picture stored top row first; its size is
    // the same.
    if (height < 0) height = -height;
    // The limits are checked before the sizes are narrowed to 32 bits and memory is requested.
    if (width <= 0 || height <= 0 || !imageSizeAllowed(width, height)) return nullptr;
    Image* image = createImage(int32_t(width), int32_t(height));
    if (!image) return nullptr;
    if (!bmpDecodeInto(bytes, image)) {
        releaseImage(image);
        return nullptr;
    }
    return image;
}

void ZENT_CHANGECOLOR(Image* image, uint32_t from, uint32_t to)
{
    // Whole 32-bit words are compared, so a pixel with the same colour but another alpha is left
    // alone.
    if (!image || !image->pixels) return;
    for (int32_t y = 0; y < image->height; y++) {
        uint32_t* pixel = image->row(y);
        for (int32_t x = 0; x < image->width; x++) {
            if (pixel[x] == from) pixel[x] = to;
        }
    }
}

void ZENT_CHANGECOLOR2(Image* image, uint32_t from, uint32_t to)
{
    if (!image || !image->pixels) return;
    // The bytes R, G, B, A of a colour word 0xAARRGGBB, as they lie in memory.
    auto bytesOf = [](uint32_t color) {
        unsigned char bytes[4] = {uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color), uint8_t(color >> 24)};
        uint32_t word;
        memcpy(&word, bytes, 4);
        return word;
    };
    // Both colours are rearranged once, so the loop can compare whole words. On a little-endian
    // machine 0xFF102030 becomes 0xFF302010, whose bytes in memory are 10 20 30 FF.
    uint32_t fromWord = bytesOf(from), toWord = bytesOf(to);
    for (int32_t y = 0; y < image->height; y++) {
        uint32_t* pixel = image->row(y);
        for (int32_t x = 0; x < image->width; x++) {
            if (pixel[x] == fromWord) pixel[x] = toWord;
        }
    }
}

Image* ZENT_COPYIMAGE(const Image* image)
{
    // Null in gives null out. Otherwise the result is a separate picture that the caller must
    // release.
    if (!image) return nullptr;
    Image* copy = createImage(image->width, image->height);
    copyImage(image, copy, 0, 0);
    return copy;
}

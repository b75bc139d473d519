// texture.cpp -- the texture table, cell arithmetic, the binding cache and the
// uploads of engine pictures into OpenGL textures.
#include "engine/graphics/texture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/platform/png_decoder.h"
#include "engine/graphics/occluders.h"
#include "engine/graphics/quads.h"

// Keeps a numbered table of texture records and moves pictures into the OpenGL objects those
// records name. A routine that fills a slot first settles the number with takeTextureSlot, then
// clears old contents with emptyTextureSlot, and only then writes the record. Uploads work on an
// OpenGL name rather than a slot: potImage pads the picture if needed and uploadPixels creates or
// updates the object. Queued quads are flushed before texture state changes, and uploads and
// deletions report to noteTextureOpacity so that the opacity set matches the texels.
FixedTable<TEXTURE> textures(textureSlots + 1);
int32_t fontTexture = 0;
int32_t smallFontTexture = 0;

namespace {

// Holds OpenGL names, not slot numbers. A name that is absent counts as not opaque, which is the
// cautious answer for a texture nothing is known about.
std::unordered_set<int32_t> opaqueTextures;

void releaseSlotImage(TEXTURE& slot)
{
    // The picture must go back to the allocator it came from, so kitImage has to be read before
    // the record is reset.
    if (slot.kitImage) pngReleaseImage(slot.imagedata);
    else releaseImage(slot.imagedata);
    slot.imagedata = nullptr;
}

// Empties one slot in the order: picture, second picture, texture object,
// then the record.
void deleteOneTexture(int32_t texture)
{
    // Quads still waiting in the batch may use this texture, so they are drawn before it goes
    // away.
    flushQuadBatch();
    TEXTURE& slot = textures[texture];
    std::string number = std::to_string(texture);
    if (slot.imagedata) {
        releaseSlotImage(slot);
        logDebug("Texture : unloaded " + number + " imagedata (software)");
    }
    if (slot.tmpimage) {
        releaseImage(slot.tmpimage);
        slot.tmpimage = nullptr;
        logDebug("Texture : unloaded " + number + " tmpimage (software)");
    }
    if (engine.openglRenderer && slot.glName >= 0) {
        GLuint name = GLuint(slot.glName);
        glDeleteTextures(1, &name);
        // OpenGL may hand a deleted name out again; a mark left behind would then describe the
        // wrong texture.
        noteTextureOpacity(slot.glName, false);
        logDebug("Texture : unloaded " + number);
    }
    // The default record has glName -1 and no pictures, which is what ZENT_FREETEXTURE takes for a
    // free slot.
    slot = TEXTURE{};
    slot.text.clear();
}

// The picture handed to OpenGL: the image itself when both sides are powers of
// two, otherwise a copy padded with transparent black to the next ones.
Image* potImage(Image* image, bool& padded)
{
    padded = false;
    // A 100 x 64 picture gets a 128 x 64 copy, with the original in the top-left corner.
    uint32_t width = MAKEPOT(uint32_t(image->width)), height = MAKEPOT(uint32_t(image->height));
    if (width == uint32_t(image->width) && height == uint32_t(image->height)) return image;
    Image* copy = createImage(int32_t(width), int32_t(height));
    if (!copy) return nullptr;
    copyImage(image, copy, 0, 0);
    // Tells the caller that the result is a copy it must release; otherwise the result is the
    // caller's own image.
    padded = true;
    return copy;
}

// Steps shared by both uploads once the pixels are in the order OpenGL is
// told: update an existing texture object in place, or make a new one.
void uploadPixels(int32_t& glName, const Image* image, GLenum pixelFormat, GLint internalFormat, int32_t modulate,
                  int32_t linear)
{
    flushQuadBatch();
    glEnable(GL_TEXTURE_2D);
    // NOTE: rows lie `pitch` bytes apart; that is 4 x width except for
    // pictures 1 or 2 pixels wide, whose rows are padded to 16 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // OpenGL counts the row length in pixels, hence the division: a picture 1 pixel wide with a
    // 16-byte pitch gives 4.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, image->pitch / 4);
    // An existing object keeps its size, internal format and filters: on this path linear and
    // modulate have no effect, and the image must fit inside the size the object was made with.
    if (glName >= 0) {
        glBindTexture(GL_TEXTURE_2D, GLuint(glName));
        if (image->pixels) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image->width, image->height, pixelFormat, GL_UNSIGNED_BYTE,
                            image->pixels);
        }
    } else {
        GLuint name = 0;
        glGenTextures(1, &name);
        glName = int32_t(name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, image->width, image->height, 0, pixelFormat,
                     GL_UNSIGNED_BYTE, image->pixels);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLfloat(GL_CLAMP));
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLfloat(GL_CLAMP));
        GLfloat filter = GLfloat(linear ? GL_LINEAR : GL_NEAREST);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        // The environment mode belongs to the texture unit, not to this object, so it stays in
        // force for textures bound later.
        if (modulate) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    // Back to the default, where rows are as long as the picture is wide; other uploads would
    // otherwise read with this image's pitch.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (image->pixels) {
        // The source pixels only tell the stored alpha when the format keeps it exactly. The scan
        // stops at the first row with a translucent pixel.
        bool opaque = exactAlphaFormat(internalFormat);
        for (int32_t y = 0; opaque && y < image->height; y++) {
            opaque = pixelsOpaque(image->row(y), static_cast<size_t>(image->width));
        }
        noteTextureOpacity(glName, opaque);
    } else {
        noteTextureOpacity(glName, false);
    }
}

// A texture object without a picture, for a loader whose file gave none.
void makeEmptyTexture(int32_t& glName, int32_t linear)
{
    flushQuadBatch();
    glEnable(GL_TEXTURE_2D);
    // A new object gets its parameters but no storage. An existing one keeps its texels and only
    // loses its opaque mark.
    if (glName < 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glName = int32_t(name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLfloat(GL_CLAMP));
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLfloat(GL_CLAMP));
        GLfloat filter = GLfloat(linear ? GL_LINEAR : GL_NEAREST);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    }
    noteTextureOpacity(glName, false);
}

// A zero whole gives 0 instead of a division by zero, as for a slot whose size was never set. 100
// of 128 gives 0.78125.
double stepOf(uint32_t part, uint32_t whole)
{
    return whole ? double(part) / double(whole) : 0.0;
}

}  // namespace

bool textureOpaque(int32_t glName) { return opaqueTextures.count(glName) != 0; }

void noteTextureOpacity(int32_t glName, bool opaque)
{
    // Told at every upload and deletion: what was read of the old texels
    // no longer holds.
    forgetCellOpacity(glName);
    if (opaque) opaqueTextures.insert(glName);
    else opaqueTextures.erase(glName);
}

bool pixelsOpaque(const uint32_t* pixels, size_t count)
{
    // The alpha is the top byte in both channel orders. With a count of 0 the answer is true.
    return std::all_of(pixels, pixels + count, [](uint32_t pixel) { return (pixel >> 24) == 0xFFu; });
}

bool exactAlphaFormat(int32_t internalFormat) { return internalFormat == GL_RGBA || internalFormat == GL_RGBA8; }

void createTextureTable()
{
    textures.reset();
}

// Gives the smallest power of two not below n: 100 becomes 128 and 64 stays 64.
uint32_t MAKEPOT(uint32_t n)
{
    if (n == 0) return 0;
    // 64 bits wide so that the doubling can pass 2^31; a 32-bit value would wrap to 0 and the loop
    // would never end for such sizes.
    uint64_t pot = 1;
    while (pot < n) pot <<= 1;
    // Sizes above 2^31 have no power of two in 32 bits.
    return pot > 0xFFFFFFFFu ? 0 : uint32_t(pot);
}

// Searches upwards from slot 1 and returns 0 when none is free. Nothing is reserved: until the
// caller puts an object or picture into the slot, the next call returns the same number.
int32_t ZENT_FREETEXTURE()
{
    for (int32_t texture = 1; texture <= textureSlots; texture++) {
        const TEXTURE& slot = textures[texture];
        // In software mode no texture objects are made, so the picture decides there.
        bool free = engine.openglRenderer ? slot.glName < 0 : slot.imagedata == nullptr;
        if (free) {
            logDebug("Texture : texture " + std::to_string(texture) + " is free");
            return texture;
        }
    }
    return 0;
}

// A positive number deletes that slot, 0 does nothing, and a negative number deletes all slots
// except the font's texture objects.
void ZENT_DELETETEXTURE(int32_t texture)
{
    if (texture == 0) return;
    if (texture > 0) {
        if (isTextureSlot(texture)) deleteOneTexture(texture);
        return;
    }
    // Slots never reached hold nothing to release.
    const int32_t reached = static_cast<int32_t>(std::min<size_t>(textures.reached(), textureSlots + 1));
    for (int32_t slot = 1; slot < reached; slot++) {
        if (slot == fontTexture || slot == smallFontTexture) {
            // The font's texture objects stay; its pictures would be lost
            // with the record below, so they are released.
            releaseSlotImage(textures[slot]);
            releaseImage(textures[slot].tmpimage);
            textures[slot].tmpimage = nullptr;
            continue;
        }
        deleteOneTexture(slot);
    }
    createTextureTable();
    engine.framebufferTexture = 0;
}

bool takeTextureSlot(int32_t& texture)
{
    if (texture == 0) {
        texture = ZENT_FREETEXTURE();
        if (texture == 0) {
            logDebug("Texture : the texture table is full");
            return false;
        }
    }
    return isTextureSlot(texture);
}

// A slot holding neither an object nor a picture is left alone, so its old record, cell sizes
// included, survives this call.
void emptyTextureSlot(int32_t texture)
{
    if (!isTextureSlot(texture)) return;
    const TEXTURE& slot = textures[texture];
    // NOTE: in software mode a slot in use has no texture object; its pictures
    // are released here too, so that reloading a slot never leaks them.
    if (slot.glName >= 0 || slot.imagedata || slot.tmpimage) ZENT_DELETETEXTURE(texture);
}

void ZENT_CREATETEXTURE(int32_t& texture, int32_t width, int32_t height)
{
    flushQuadBatch();
    // The binding below does not go through ZENT_BINDTEXTURE, so the remembered name is dropped.
    engine.boundTexture = 0;
    if (!takeTextureSlot(texture)) return;
    emptyTextureSlot(texture);
    TEXTURE& slot = textures[texture];
    uint32_t w = uint32_t(std::max(width, 0)), h = uint32_t(std::max(height, 0));
    if (engine.openglRenderer) {
        slot.width = MAKEPOT(w);
        slot.height = MAKEPOT(h);
        glEnable(GL_TEXTURE_2D);
        GLuint name = 0;
        glGenTextures(1, &name);
        slot.glName = int32_t(name);
        glBindTexture(GL_TEXTURE_2D, name);
        // The null pointer reserves storage without filling it; the texels are undefined until
        // something is drawn or copied in.
        glTexImage2D(GL_TEXTURE_2D, 0, engine.textureFormat, GLsizei(slot.width), GLsizei(slot.height), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        noteTextureOpacity(slot.glName, false);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLfloat(GL_CLAMP));
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLfloat(GL_CLAMP));
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLfloat(GL_LINEAR));
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLfloat(GL_LINEAR));
    }
    slot.kitImage = 0;
    slot.lastFrame = 1;
    slot.columns = 2;
    slot.rows = 1;
    slot.frameWidth = w;
    slot.frameHeight = h;
    // The frame keeps the requested size while the texture is rounded up: 640 x 480 lies in 1024 x
    // 512, so the steps are 0.625 and 0.9375 and a cell ends where the requested area ends.
    slot.uStep = stepOf(w, slot.width);
    slot.vStep = stepOf(h, slot.height);
}

void ZENT_BINDTEXTURE(int32_t glName)
{
    flushQuadBatch();
    GLint bound = 0;
    // Asks OpenGL itself rather than trusting engine.boundTexture, because several routines here
    // bind textures directly.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (bound == glName) return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GLuint(glName));
    engine.boundTexture = glName;
}

// For a number outside the table the three variables keep the values the caller gave them.
void ZENT_TEXTUREINFO(int32_t texture, int32_t& frameWidth, int32_t& frameHeight, int32_t& lastFrame)
{
    if (!isTextureSlot(texture)) return;
    const TEXTURE& slot = textures[texture];
    frameWidth = int32_t(slot.frameWidth);
    frameHeight = int32_t(slot.frameHeight);
    lastFrame = slot.lastFrame;
}

void ZENT_SETTEXTUREFRAMESIZE(int32_t texture, uint32_t cellWidth, uint32_t cellHeight, int32_t frames)
{
    if (!isTextureSlot(texture)) return;
    TEXTURE& slot = textures[texture];
    // A cell of 0 pixels would divide by zero; it is taken as 1.
    cellWidth = std::max(cellWidth, 1u);
    cellHeight = std::max(cellHeight, 1u);
    slot.frameWidth = cellWidth;
    slot.frameHeight = cellHeight;
    // Only whole cells count: a width of 256 with cells of 60 gives 4 columns and leaves 16 pixels
    // over. A cell wider than the picture gives 0 columns.
    slot.columns = slot.width / cellWidth;
    slot.rows = slot.height / cellHeight;
    slot.uStep = stepOf(slot.frameWidth, slot.width);
    slot.vStep = stepOf(slot.frameHeight, slot.height);
    // -999 asks for as many frames as there are cells; 4 columns by 2 rows give 8.
    slot.lastFrame = frames != -999 ? frames : int32_t(slot.columns * slot.rows);
}

void ZENT_SETTEXTUREFRAMES(int32_t texture, uint32_t columns, uint32_t rows, int32_t frames)
{
    if (!isTextureSlot(texture)) return;
    TEXTURE& slot = textures[texture];
    slot.columns = std::max(columns, 1u);
    slot.rows = std::max(rows, 1u);
    // The reverse of ZENT_SETTEXTUREFRAMESIZE: counts are given and the cell size is rounded. A
    // width of 100 in 3 columns gives 33 pixels and a step of 0.33, not a third. Here frames is
    // stored as it comes, -999 included.
    slot.frameWidth = uint32_t(roundToInt64(double(slot.width) / slot.columns));
    slot.frameHeight = uint32_t(roundToInt64(double(slot.height) / slot.rows));
    slot.uStep = stepOf(slot.frameWidth, slot.width);
    slot.vStep = stepOf(slot.frameHeight, slot.height);
    slot.lastFrame = frames;
}

void GLUPLOADTEXTURE(int32_t& glName, Image* image, int32_t modulate, int32_t, int32_t linear)
{
    engine.boundTexture = 0;
    if (!image) {
        makeEmptyTexture(glName, linear);
        return;
    }
    bool padded = false;
    Image* upload = potImage(image, padded);
    if (!upload) return;
    // The swap works in place: on the padded copy if there is one, otherwise on the caller's own
    // image, which stays swapped after the upload.
    if (engine.bgraTextures == 0) ZENT_IMAGERGBA2BGRA(upload);
    GLenum format = engine.bgraTextures ? GL_BGRA : GL_RGBA;
    uploadPixels(glName, upload, format, engine.textureFormat, modulate, linear);
    if (padded) releaseImage(upload);
}

void GLUPLOADBGRATEXTURE(int32_t& glName, Image* image, int32_t modulate, int32_t linear, int32_t format)
{
    engine.boundTexture = 0;
    if (!image) {
        makeEmptyTexture(glName, linear);
        return;
    }
    bool padded = false;
    Image* upload = potImage(image, padded);
    if (!upload) return;
    // The pixels go up in the order they have, without a swap. A format of 0 selects the engine's
    // usual internal format.
    uploadPixels(glName, upload, GL_RGBA, format ? format : engine.textureFormat, modulate, linear);
    if (padded) releaseImage(upload);
}

void ZENT_IMAGERGBA2BGRA(Image* image)
{
    if (!image || !image->pixels) return;
    for (int32_t y = 0; y < image->height; y++) {
        uint32_t* pixel = image->row(y);
        for (int32_t x = 0; x < image->width; x++) {
            uint32_t p = pixel[x];
            // Alpha and green stay while the outer two channels trade places: 0x80112233 becomes
            // 0x80332211. A second run restores the picture.
            pixel[x] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        }
    }
}

// Changes the canvas, not the scale: the old picture is copied unscaled to the top-left corner.
// The old image is released, so other pointers to it become invalid; if the new one cannot be
// made, the caller keeps the old.
void IMAGERESIZE(Image*& image, int32_t width, int32_t height)
{
    Image* larger = createImage(width, height);
    if (!larger) return;
    copyImage(image, larger, 0, 0);
    releaseImage(image);
    image = larger;
}

// screen_capture.cpp -- screen captures, the frame-buffer store and drawing
// into textures. Builds on the texture table, ZENT_QUAD and the camera.
#include "engine/graphics/screen_capture.h"

#include <GL/gl.h>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/texture.h"
#include "engine/platform/window.h"

namespace {

// Height of the lower fake-widescreen band and of the picture between the bands.
int32_t lowerBand() { return roundToInt(static_cast<double>(engine.screenWidth) * engine.fakeWidescreen * 0.0625); }
int32_t pictureHeight()
{
    return roundToInt(engine.screenHeight - static_cast<double>(engine.screenWidth) * engine.fakeWidescreen * 0.125);
}

void bindTextureSlot(const TEXTURE& slot)
{
    if (slot.glName >= 0 && slot.glName != engine.boundTexture) ZENT_BINDTEXTURE(slot.glName);
}

}  // namespace

void probeFrontBuffer()
{
    flushQuadBatch();
    if (!windowIsOpen() || engine.openglRenderer != 1) return;
    GLubyte pixel[4] = {};
    glFinish();
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(engine.screenWidth / 2, engine.screenHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    engine.frontBufferReadable = pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 1 ? 1 : 0;
}

void ZENT_CAPTURESCREENASTEXTURE(int32_t& texture, int32_t front)
{
    flushQuadBatch();
    // NOTE: some drivers (the software rasterizers among them) give black
    // for the front buffer; they keep the shown picture in the back buffer
    // after the swap, so that is read instead.
    front = front && engine.frontBufferReadable;
    if (front) glReadBuffer(GL_FRONT);
    if (texture == 0) texture = ZENT_FREETEXTURE();
    // NOTE: with the texture table full there is no slot to capture into;
    // the capture is dropped and the caller's variable keeps 0.
    if (!isTextureSlot(texture)) {
        logDebug("Texture : no free texture for the screen capture");
        if (front) glReadBuffer(GL_BACK);
        return;
    }
    if (textures[texture].glName >= 0) ZENT_DELETETEXTURE(texture);
    ZENT_CREATETEXTURE(texture, engine.screenWidth, pictureHeight());
    TEXTURE& slot = textures[texture];
    bindTextureSlot(slot);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, lowerBand(), static_cast<GLsizei>(slot.width),
                     static_cast<GLsizei>(slot.height), 0);
    noteTextureOpacity(slot.glName, false);
    slot.kitImage = 0;
    if (front) glReadBuffer(GL_BACK);
}

void ZENT_RESTORESCREENFROMTEXTURE(int32_t& texture)
{
    const float halfWidth = engine.virtualWidth / 2.0f, halfHeight = engine.virtualHeight / 2.0f;
    const float margin = static_cast<float>(engine.sideMarginScaled);
    ZENT_QUAD(-halfWidth + margin, halfHeight, halfWidth - margin, -halfHeight, 0, texture, 0, 0, 0, 1, 1, 0, 0, 7, 0,
              0xFFFFFFFFu);
}

void ZENT_STOREFRAMEBUFFER(int32_t front)
{
    if (engine.framebufferTexture == 0) {
        ZENT_CREATETEXTURE(engine.framebufferTexture, engine.screenWidth, engine.screenHeight);
    }
    ZENT_CAPTURESCREENASTEXTURE(engine.framebufferTexture, front);
}

void ZENT_RESTOREFRAMEBUFFER()
{
    ZENT_SUSPENDCAMERA();
    ZENT_RESTORESCREENFROMTEXTURE(engine.framebufferTexture);
    ZENT_RESTORECAMERA();
}

void ZENT_DRAWTOTEXTURE_BEGIN(int32_t store)
{
    flushQuadBatch();
    if (store) ZENT_STOREFRAMEBUFFER(0);
    ZENT_SUSPENDCAMERA();
    engine.drawToTexture = 1;
    glViewport(0, 0, engine.virtualWidth, engine.virtualHeight);
    ZENT_CLS(0, 0, 0, 255);
}

void ZENT_DRAWTOTEXTURE_END(int32_t texture, int32_t restore)
{
    flushQuadBatch();
    GLsizei width = 0, height = 0;
    if (isTextureSlot(texture)) {
        const TEXTURE& slot = textures[texture];
        bindTextureSlot(slot);
        width = static_cast<GLsizei>(slot.width);
        height = static_cast<GLsizei>(slot.height);
    }
    const int32_t x0 = roundToInt(engine.virtualWidth / 2.0 - width / 2.0);
    const int32_t y0 = roundToInt(engine.virtualHeight / 2.0 - height / 2.0);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, x0, y0, width, height, 0);
    if (isTextureSlot(texture)) noteTextureOpacity(textures[texture].glName, false);

    engine.drawToTexture = 0;
    glViewport(0, lowerBand(), engine.screenWidth, pictureHeight());
    if (restore) ZENT_RESTOREFRAMEBUFFER();
    ZENT_RESTORECAMERA();
}

namespace {

// The raster position at the pixel plane, independent of the camera: the
// modelview matrix is set aside for the one call.
void rasterAt(float x, float y)
{
    flushQuadBatch();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRasterPos3f(x, y, engine.cameraZ);
    glPopMatrix();
}

}  // namespace

std::vector<uint8_t> readWindowPixels()
{
    flushQuadBatch();
    std::vector<uint8_t> pixels;
    if (!engine.openglRenderer || engine.screenWidth <= 0 || engine.screenHeight <= 0) return pixels;
    pixels.resize(static_cast<size_t>(engine.screenWidth) * static_cast<size_t>(engine.screenHeight) * 3);
    // NOTE: rows of 3-byte pixels are not a multiple of 4 bytes long on most
    // widths; OpenGL's default row alignment would write past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, engine.screenWidth, engine.screenHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

void drawWindowPixels(const std::vector<uint8_t>& pixels, float x, float y)
{
    flushQuadBatch();
    const size_t needed = static_cast<size_t>(engine.screenWidth) * static_cast<size_t>(engine.screenHeight) * 3;
    if (!engine.openglRenderer || needed == 0 || pixels.size() < needed) return;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    rasterAt(x, y);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(engine.screenWidth, engine.screenHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glEnable(GL_TEXTURE_2D);
    // The blend state was changed behind the cache's back.
    const int32_t mode = engine.blendMode;
    engine.blendMode = -1;
    ZENT_SETBLENDMODE(mode);
}

void copyWindowPixels(float x, float y)
{
    flushQuadBatch();
    if (!engine.openglRenderer || engine.screenWidth <= 0 || engine.screenHeight <= 0) return;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    rasterAt(x, y);
    glCopyPixels(0, 0, engine.screenWidth, engine.screenHeight, GL_COLOR);
    glEnable(GL_TEXTURE_2D);
    const int32_t mode = engine.blendMode;
    engine.blendMode = -1;
    ZENT_SETBLENDMODE(mode);
}

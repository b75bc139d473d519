// flc_play.cpp -- FLCPLAY: an animation played on the screen at its own pace,
// optionally stopped by the player.
#include <GL/gl.h>

#include "engine/core/display.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/log.h"
#include "engine/graphics/flc.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/texture.h"
#include "engine/input/input_polling.h"
#include "engine/platform/system.h"
#include "engine/platform/window.h"

void (*flcFrameShown)(const Image* frame) = nullptr;

namespace {

constexpr int32_t scanEscape = 1;
constexpr int32_t scanEnter = 28;

// The texture number is passed by reference so that one set at the first upload is used again for
// later frames and is still known to FLCPLAY when it deletes the texture.
void showFrameOpengl(Image* frame, int32_t& playbackTexture, int32_t x, int32_t y, float zoomX, float zoomY,
                     int32_t transparent)
{
    // Quads still waiting in the batch belong to the earlier state, so they go out before
    // blending, texture and matrices change.
    flushQuadBatch();
    if (transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        // An opaque frame starts from a cleared screen; a transparent one is blended over what the
        // buffer already holds.
        glDisable(GL_BLEND);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    GLUPLOADBGRATEXTURE(playbackTexture, frame, 0, engine.textureFilter, 0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // With the bottom at screenHeight and the top at 0, y runs downwards and one unit is one
    // pixel, so x and y place the frame's top left corner.
    glOrtho(0, engine.screenWidth, engine.screenHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GLuint(playbackTexture));
    glTranslatef(float(x), float(y), 0);
    glScalef(zoomX, zoomY, 0);
    glColor4ub(255, 255, 255, 255);

    const float width = flcHeader().width, height = flcHeader().height;
    // In the OpenGL layout the frame buffer is rounded up to powers of two, so only part of the
    // texture holds the picture. A 320 x 200 file in a 512 x 256 buffer gives u = 0.625 and v =
    // 0.78125.
    const double u = frame->width ? width / frame->width : 0.0;
    const double v = frame->height ? height / frame->height : 0.0;
    GLQUAD3D(0, 0, 0, 0, height, 0, width, 0, 0, width, height, 0, 0, 0, 0, v, u, 0, u, v);
    glFlush();
    if (flcFrameShown) flcFrameShown(frame);
    windowSwapBuffers();
}

// The software renderer draws on page 1 and shows it by copying it to the
// visible page 0.
void showFrameSoftware(Image* frame, int32_t x, int32_t y, int32_t transparent)
{
    int32_t width = 0, height = 0, pitch = 0;
    uint32_t* pixels = windowPagePixels(windowPageCount() > 1 ? 1 : 0, width, height, pitch);
    if (pixels) {
        Image page;
        page.width = width;
        page.height = height;
        // `page` is only a view of the window's own pixels, so the copies below write straight
        // into them. The pitch is turned from 32-bit pixels into bytes.
        page.pitch = pitch * 4;
        page.pixels = pixels;
        if (!transparent) copyImage(frame, &page, x, y);
        else if (engine.screenDepth >= 24) blendImageByAlpha(frame, &page, x, y);
        else copyImageMasked(frame, &page, x, y);
    }
    if (flcFrameShown) flcFrameShown(frame);
    displayShowFrame();
}

bool stopRequested()
{
    // NOTE: the window layer learns of keys and close requests only when it
    // processes its events; playback runs outside the frame sync that
    // otherwise does it, so it does it here.
    windowProcessEvents();
    ZENT_POLLINPUT_KEYBOARD();
    ZENT_POLLINPUT();
    if (windowKeyHeld(scanEscape) || windowKeyHeld(scanEnter)) return true;
    if (ZENT_CLOSEWINDOW() != 0) return true;
    return ZENT_BUTTON(1, -1) != 0;
}

}  // namespace

// Each round reopens the file, and its first frame is decoded but not shown, because the closing
// ring frame brings that picture back. A file of 10 frames delivers 11 and shows 10, so repeated
// rounds join up without a doubled picture. The zoom reaches only the OpenGL path.
void FLCPLAY(int32_t x, int32_t y, float zoomX, float zoomY, const std::string& file, int32_t loops, double delay,
             int32_t transparent, int32_t interruptible)
{
    flushQuadBatch();
    // These switches must be set before FLCOPEN, which sizes the frame buffer by the layout;
    // palette decoding reads them too.
    flcTransparentZero = transparent;
    flcDepth = engine.screenDepth;
    flcOpenglLayout = engine.openglRenderer ? 1 : 0;
    int32_t playbackTexture = -1;

    bool stopped = false;
    for (int32_t round = 0; round < loops && !stopped; round++) {
        FLCOPEN(file);
        bool firstFrame = true;
        for (;;) {
            // Taken before decoding, so the time spent decoding and drawing counts towards the
            // delay instead of adding to it.
            double deadline = platformTimer() + delay / 1000.0;
            Image* frame = FLCRENDERNEXTFRAME();
            logDebug("FLC res:" + std::to_string(flcHeader().width) + "X" + std::to_string(flcHeader().height));
            if (frame && !firstFrame) {
                if (flcOpenglLayout) showFrameOpengl(frame, playbackTexture, x, y, zoomX, zoomY, transparent);
                else showFrameSoftware(frame, x, y, transparent);
            }
            firstFrame = false;
            if (delay > 0) {
                while (platformTimer() <= deadline) platformSleep(1);
            }
            if (interruptible && stopRequested()) {
                flcClose();
                stopped = true;
                break;
            }
            if (!frame) break;
        }
    }

    // OpenGL unbinds a texture when it is deleted and may hand out its number again, so the
    // opacity note and the remembered binding are reset along with it.
    if (engine.openglRenderer && playbackTexture >= 0) {
        GLuint name = GLuint(playbackTexture);
        glDeleteTextures(1, &name);
        noteTextureOpacity(playbackTexture, false);
        engine.boundTexture = 0;
    }
    flcClose();
    // Empties the key queue, so that a key pressed during playback, such as the one that stopped
    // it, is not read by whatever runs next. The body runs once before the test to let pending
    // events arrive.
    do {
        platformSleep(1);
        windowProcessEvents();
    } while (!windowReadKey().empty());
}

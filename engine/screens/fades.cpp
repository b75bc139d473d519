// fades.cpp -- fade-in overlay, fade-outs and buffer synchronisation.
// Builds on the frame sync, primitives, quads, the camera and screen capture.
#include "engine/screens/fades.h"

#include <algorithm>
#include <vector>

#include "engine/core/display.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/screen_capture.h"
#include "engine/graphics/texture.h"
#include "engine/platform/system.h"

namespace {

// The whole logical screen, untextured, blend mode 1, at the pixel plane.
void fullScreenQuad(int32_t r, int32_t g, int32_t b, int32_t alpha)
{
    // Logical coordinates have their origin at the screen centre, so a virtual width of 640 runs
    // from -320 to 320.
    const float halfWidth = engine.virtualWidth / 2.0f, halfHeight = engine.virtualHeight / 2.0f;
    ZENT_BOX(-halfWidth, -halfHeight, halfWidth, halfHeight, 1, r, g, b, alpha, r, g, b, alpha, r, g, b, alpha, r, g, b,
             alpha);
    enableTexturing();
}

// A captured screen drawn centred, upside down as captured, with the fade's
// turn, zoom and colour.
void capturedPicture(int32_t texture, float angle, float zoomX, float zoomY, uint32_t color)
{
    ZENT_RENDER(0, 0, 0, 0, 0, texture, 0, angle, zoomX, zoomY, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0, color, 1);
}

// Logical units per real pixel: 800 virtual on 1600 real gives 0.5. The cast avoids integer
// division, and a screen without a width yields 1 instead of dividing by zero.
float widthRatio() { return engine.screenWidth != 0 ? static_cast<float>(engine.virtualWidth) / engine.screenWidth : 1; }
float heightRatio()
{
    return engine.screenHeight != 0 ? static_cast<float>(engine.virtualHeight) / engine.screenHeight : 1;
}

}  // namespace

// Black runs half as fast again as the level and is capped: level 100 gives 150, and from 170 on
// it stays at 255.
int32_t blackFadeAlpha(int32_t level) { return std::min(255, roundToInt(1.5 * level)); }

std::vector<int32_t> zoomFadeLevels()
{
    std::vector<int32_t> levels;
    // Each step grows by about a tenth: 0, 1, 2, 3, 4, 5, 7, 9, 11, and later 100 would lead to
    // 111. The + 1 is essential, since level 0 would otherwise stay 0 and the loop would never
    // end.
    for (int32_t level = 0; level < 256; level = roundToInt(level + level / 10.0) + 1) levels.push_back(level);
    return levels;
}

// Only arms the fade and draws nothing itself; level 255 is full cover, and a fade already running
// is replaced.
void ZENT_FADEIN(int32_t kind, float speed)
{
    engine.fadeSpeed = speed;
    engine.fadeKind = kind;
    engine.fadeLevel = 255;
}

int32_t ZENT_FADEIN_COMPLETE() { return engine.fadeLevel <= 0 ? 1 : 0; }

void ZENT_FADEINDRAW(int32_t kind, int32_t level)
{
    if (level == 0 || engine.openglRenderer == 0) return;
    // NOTE: the frame sync draws this inside menus and pauses that have the
    // camera suspended themselves; suspends do not nest, so their saved
    // camera is kept across this one.
    float saved[6];
    std::copy(engine.savedCamera, engine.savedCamera + 6, saved);
    ZENT_SUSPENDCAMERA();
    const int32_t shade = kind == 1 ? 255 : 0;
    fullScreenQuad(shade, shade, shade, level & 0xFF);
    ZENT_RESTORECAMERA();
    // Has to follow ZENT_RESTORECAMERA, which still needs the camera stored by the suspend above.
    std::copy(saved, saved + 6, engine.savedCamera);
}

void ZENT_FADEOUT(int32_t kind)
{
    // Cancels a running fade-in first, so that the syncs below don't lay its overlay over the
    // fade-out.
    engine.fadeLevel = 0;
    // The loops below never redraw the scene, so the buffers must hold the same picture before the
    // first quad goes over it.
    ZENT_SYNCBUFFERS();
    if (engine.openglRenderer == 0) return;

    ZENT_SUSPENDCAMERA();
    ZENT_SETBLENDMODE(1);
    switch (kind) {
        case 1:
        case 2:
            // Kind 1 fades to white, kind 2 to red.
            for (int32_t level = 0; level <= fadeOutLast; level += fadeOutStep) {
                fullScreenQuad(255, kind == 1 ? 255 : 0, kind == 1 ? 255 : 0, level);
                ZENT_SYNC(0);
            }
            break;
        case 3: {
            int32_t texture = 0;
            ZENT_CAPTURESCREENASTEXTURE(texture, 1);
            for (int32_t level = 0; level <= fadeOutLast; level += fadeOutStep) {
                // At level 51 the zoom has grown by 0.6, the angle is 10.2 and the grey is 204
                // (0xCC), while the top byte stays 0x69.
                const float zoom = widthRatio() + 3.0f * level / 255.0f;
                capturedPicture(texture, level / 5.0f, zoom, zoom,
                                0x69000000u + static_cast<uint32_t>(255 - level) * 0x010101u);
                ZENT_SYNC(0);
            }
            ZENT_DELETETEXTURE(texture);
            break;
        }
        case 4: {
            int32_t texture = 0;
            ZENT_CAPTURESCREENASTEXTURE(texture, 1);
            for (int32_t level : zoomFadeLevels()) {
                // Falls from 200 at level 0 to 150 at level 100; levels stay below 256, so the
                // result never goes negative and the mask cuts nothing off.
                const uint32_t alpha = static_cast<uint32_t>(roundToInt(200 - level / 2.0)) & 0xFFu;
                capturedPicture(texture, level / 6.0f, widthRatio() + 4.0f * level / 255.0f,
                                heightRatio() + 4.0f * level / 255.0f, alpha << 24 | 0xFFFFFFu);
                fullScreenQuad(255, 255, 255, level);
                ZENT_SYNC(0);
            }
            // Second stage: the screen is nearly white by now, and black is drawn over it.
            for (int32_t level = 0; level <= fadeOutLast; level += fadeOutStep) {
                fullScreenQuad(0, 0, 0, level);
                ZENT_SYNC(0);
            }
            ZENT_DELETETEXTURE(texture);
            break;
        }
        case 5: {
            int32_t texture = 0;
            ZENT_CAPTURESCREENASTEXTURE(texture, 1);
            for (int32_t level = 0; level <= fadeOutLast; level += fadeOutStep) {
                const float shrink = 1.0f - level / 255.0f;
                // Partly transparent, and drawn before the smaller picture, so the larger copies
                // from earlier frames dim gradually instead of vanishing at once.
                fullScreenQuad(0, 0, 0, 155);
                capturedPicture(texture, 0, widthRatio() * shrink, heightRatio() * shrink, 0xFFFFFFFFu);
                ZENT_SYNC(0);
            }
            ZENT_DELETETEXTURE(texture);
            break;
        }
        default:
            for (int32_t level = 0; level <= fadeOutLast; level += fadeOutStep) {
                fullScreenQuad(0, 0, 0, blackFadeAlpha(level));
                ZENT_SYNC(0);
            }
            break;
    }
    // Pairs with the suspend above for every kind; the early return without OpenGL leaves before
    // the camera is suspended.
    ZENT_RESTORECAMERA();
}

void ZENT_SYNCBUFFERS()
{
    // Stored once, then put back before each sync, so three successive frames carry the same
    // picture, enough for double or triple buffering.
    ZENT_STOREFRAMEBUFFER(1);
    for (int32_t i = 0; i < 3; i++) {
        ZENT_RESTOREFRAMEBUFFER();
        ZENT_SYNC(0);
    }
}

void ZENT_SYNCBUFFERS2()
{
    logDebug("Screen : Syncing buffers...");
    // Read before the first frame is shown, because OpenGL leaves the back buffer undefined after
    // a swap.
    std::vector<uint8_t> pixels = readWindowPixels();
    for (int32_t i = 0; i < 3; i++) {
        drawWindowPixels(pixels, -engine.virtualWidth / 2.0f, -engine.virtualHeight / 2.0f + 0.0001f);
        displayShowFrame();
        platformSleep(1);
    }
    engine.slowSeconds = 0;
}

void ZENT_SYNCBUFFERS__()
{
    for (int32_t i = 0; i < 3; i++) {
        // Copies afresh on each pass, without holding the pixels in a vector as ZENT_SYNCBUFFERS2
        // does.
        copyWindowPixels(-engine.virtualWidth / 2.0f, -engine.virtualHeight / 2.0f + 0.0001f);
        displayShowFrame();
        platformSleep(1);
    }
    engine.slowSeconds = 0;
}

void ZENT_SYNCBUFFERS_() {}

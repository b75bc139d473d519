// draw_support.h -- a real window with an OpenGL context for the drawing
// tests, sized like the logical screen (one pixel per engine unit), the engine
// settings that go with it, sprite sheets made from pixel functions, and the
// pixels read back.
#pragma once

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/numbers.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/texture.h"
#include "engine/platform/image.h"
#include "reference_picture.h"

// The engine's display geometry for a screen of the given size showing a
// logical screen of the given size, as the display set-up works it out.
inline void setScreenGeometry(int32_t virtualWidth, int32_t virtualHeight, int32_t screenWidth, int32_t screenHeight)
{
    engine.virtualWidth = virtualWidth;
    engine.virtualHeight = virtualHeight;
    engine.screenWidth = screenWidth;
    engine.screenHeight = screenHeight;
    engine.widescreen = 1;
    engine.fakeWidescreen = 0;
    engine.sideMargin = 0;
    engine.sideMarginScaled = 0;
    engine.aspectRatio = static_cast<float>(virtualWidth) / static_cast<float>(virtualHeight);
    engine.fieldOfView = 45;
    engine.fovFactor = static_cast<float>(1.0 / (2.0 * std::tan(22.5 * M_PI / 180.0)));
    engine.cameraZ = -virtualHeight * engine.fovFactor;
    engine.nearPlane = 10;
    engine.farPlane = roundToInt(5000 - engine.cameraZ);
    engine.scaleX = static_cast<float>(screenWidth) / static_cast<float>(virtualWidth);
    engine.scaleY = static_cast<float>(screenHeight) / static_cast<float>(virtualHeight);
}

// A box of engine units: left, top, right and bottom edges (right and bottom
// exclusive).
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Box&) const = default;
};

inline void PrintTo(const Box& box, std::ostream* out)
{
    *out << "x " << box.left << ".." << box.right << ", y " << box.top << ".." << box.bottom;
}

// A sprite sheet of columns x rows cells of cellWidth x cellHeight
// pixels, pixel (x, y) of the whole sheet given by `pixel` (0xAARRGGBB),
// with cells 0 .. columns * rows - 1.
inline int32_t makeSheet(int32_t cellWidth, int32_t cellHeight, int32_t columns, int32_t rows,
                         const std::function<uint32_t(int32_t x, int32_t y)>& pixel)
{
    int32_t texture = ZENT_FREETEXTURE();
    Image* image = createImage(cellWidth * columns, cellHeight * rows);
    for (int32_t y = 0; y < image->height; y++) {
        for (int32_t x = 0; x < image->width; x++) setImagePixel(image, x, y, pixel(x, y));
    }
    TEXTURE& slot = textures[texture];
    GLUPLOADTEXTURE(slot.glName, image, 0, engine.bgraTextures, 0);
    slot.width = static_cast<uint32_t>(image->width);
    slot.height = static_cast<uint32_t>(image->height);
    releaseImage(image);
    ZENT_SETTEXTUREFRAMESIZE(texture, static_cast<uint32_t>(cellWidth), static_cast<uint32_t>(cellHeight),
                             columns * rows - 1);
    return texture;
}
inline int32_t makeSolid(int32_t width, int32_t height, uint32_t color)
{
    return makeSheet(width, height, 1, 1, [color](int32_t, int32_t) { return color; });
}

// Tests drawing into a hidden 320 x 200 window: engine (x, y) covers the
// window pixel (x + 160, y + 100) counted from the top-left.
class DrawTest : public ::testing::Test {
protected:
    static constexpr int windowWidth = 320;
    static constexpr int windowHeight = 200;
    static inline SDL_Window* window = nullptr;
    static inline SDL_GLContext context = nullptr;

    static void SetUpTestSuite()
    {
        if (context) return;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        window = SDL_CreateWindow("vokri test", 0, 0, windowWidth, windowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
        if (context) SDL_GL_MakeCurrent(window, context);
    }
    // NOTE: the window and its context live until the program ends and serve
    // every suite: closing the context unloads the OpenGL driver, which leaves
    // a few blocks behind that the leak checker would report.
    static void TearDownTestSuite() {}

    void SetUp() override
    {
        if (!context) GTEST_SKIP() << "no display for an OpenGL context";
        engine.openglRenderer = 1;
        engine.bgraTextures = 1;
        engine.textureFormat = GL_RGBA;
        engine.textureFilter = 0;
        engine.textureScaler = 0;
        engine.stereo3d = 0;
        engine.drawToTexture = 0;
        engine.coordScale3d = 8;
        engine.arbImaging = 1;
        engine.frameDrawn = 0;
        engine.depthDirty = 0;
        consoleLog = 0;
        debugLog = 0;
        setScreenGeometry(windowWidth, windowHeight, windowWidth, windowHeight);
        ZENT_DELETETEXTURE(-1);
        engine.boundTexture = 0;
        ZENT_CAMERA(0, 0, 0, 0, 0, 0, 0);
        ZENT_SET3DSCREEN();
        ZENT_SETBLENDMODE(0);
        glDisable(GL_DEPTH_TEST);
        clearScreen(0xFF000000u);
    }

    static void clearScreen(uint32_t color)
    {
        flushQuadBatch();
        glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                     (color >> 24) / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
    }

    // The window's back buffer, top row first, as words 0xAARRGGBB.
    static std::vector<uint32_t> readScreen() { return readWindowPixels(windowWidth, windowHeight); }
    // The colour (0xRRGGBB) of the pixel at engine (x, y).
    static uint32_t rgbAt(int x, int y)
    {
        uint32_t pixel = 0;
        flushQuadBatch();
        glFinish();
        glReadBuffer(GL_BACK);
        glReadPixels(x + windowWidth / 2, windowHeight / 2 - 1 - y, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);
        return pixel & 0xFFFFFFu;
    }
    // The box around the pixels that are not `background`.
    static Box coveredBox(uint32_t background = 0)
    {
        std::vector<uint32_t> pixels = readScreen();
        Box box{windowWidth, windowHeight, -1, -1};
        for (int y = 0; y < windowHeight; y++) {
            for (int x = 0; x < windowWidth; x++) {
                if ((pixels[static_cast<size_t>(y) * windowWidth + x] & 0xFFFFFFu) == background) continue;
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
        return {box.left - windowWidth / 2, box.top - windowHeight / 2, box.right - windowWidth / 2,
                box.bottom - windowHeight / 2};
    }
};

// Draws a whole cell centred at (x, y) with the common defaults.
inline void renderCell(float x, float y, int32_t texture, int32_t frame, int32_t blend = 1, uint32_t color = 0xFFFFFFFFu,
                       float anchorX = 0, float anchorY = 0, int32_t mirrorX = 0, int32_t mirrorY = 0)
{
    ZENT_RENDER(x, y, anchorX, anchorY, 0, texture, frame, 0, 1, 1, 0, 0, 1, 1, mirrorX, mirrorY, 1, 1, 0, 0, blend, 0,
                color, 0);
}

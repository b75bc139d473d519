// A test scene drawn through the engine and compared with the committed
// reference picture tests/reference/drawing_scene.png: quads in every blend
// mode over a striped strip, text in the four font styles, a four-colour
// gradient box, a sprite row in key order and a burst of particles, at
// 640 x 400 (two pixels per engine unit).
//
// VOKRI_UPDATE_REFERENCE=1 writes the picture instead of comparing with it.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "draw_support.h"
#include "reference_picture.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/text.h"
#include "engine/graphics/quads.h"

namespace {

constexpr int sceneWidth = 640, sceneHeight = 400;
const std::string referencePath = std::string(VOKRI_SOURCE_DIR) + "/tests/reference/drawing_scene.png";

// A ball with a soft rim, lit from the top-left.
uint32_t ball(int32_t x, int32_t y, uint32_t color)
{
    double dx = (x + 0.5 - 16) / 16, dy = (y + 0.5 - 16) / 16, d = std::sqrt(dx * dx + dy * dy);
    if (d >= 1) return 0;
    double light = 0.55 + 0.45 * std::max(0.0, 1 - std::hypot(dx + 0.35, dy + 0.35));
    auto channel = [&](int shift) { return static_cast<uint32_t>(((color >> shift) & 0xFF) * light) << shift; };
    uint32_t alpha = d > 0.8 ? static_cast<uint32_t>(255 * (1 - d) / 0.2) : 255;
    return alpha << 24 | channel(16) | channel(8) | channel(0);
}

void drawScene()
{
    ZENT_CLS(0, 0, 0, 255);
    // Background: a vertical gradient over the whole screen.
    ZENT_BOX(-160, -100, 160, 100, 7, 24, 28, 60, 255, 24, 28, 60, 255, 60, 20, 50, 255, 60, 20, 50, 255);

    // Every blend mode: a white-striped strip behind a row of tinted balls.
    const int32_t modes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -1, 99};
    for (int i = 0; i < 8; i++) {
        ZENT_BOX(-160 + 40 * i, -92, -140 + 40 * i, -52, 7, 200, 200, 200, 255, 200, 200, 200, 255, 120, 160, 200, 255,
                 120, 160, 200, 255);
    }
    const int32_t sheet = makeSheet(32, 32, 2, 1, [](int32_t x, int32_t y) {
        return ball(x % 32, y, x < 32 ? 0xFFFF8040u : 0xFF40C0FFu);
    });
    for (int i = 0; i < 17; i++) {
        const float x = -150 + 18.5f * i;
        ZENT_RENDER(x, -72, 0, 0, 0, sheet, i % 2, 0, 0.55f, 0.55f, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, modes[i], 0,
                    i % 3 == 0 ? 0xC0FFFFFFu : 0xFFFFFFFFu, 0);
        ZENT_PRINT(x, -58, 0, std::to_string(modes[i]), 0.5f, 0.5f, 1, 1, 0xFFFFFFFFu, 0, 0, 0);
    }

    // The four font styles, each prepared afresh, on a light panel that shows
    // their shadows and outlines.
    ZENT_BOX(-156, -46, 16, 26, 7, 215, 215, 205, 255, 215, 215, 205, 255, 170, 175, 185, 255, 170, 175, 185, 255);
    const char* const names[] = {"1 Hard: \xC1gua a\xE7\xE3o", "2 Soft: Vokri 123", "3 Outline: ZENT!",
                                 "4 Shaded: LEVEL 7"};
    for (int32_t style = 1; style <= 4; style++) {
        if (fontTexture) ZENT_DELETETEXTURE(fontTexture);
        if (smallFontTexture) ZENT_DELETETEXTURE(smallFontTexture);
        fontTexture = 0;
        smallFontTexture = 0;
        ZENT_PREPAREFONT(style, 0);
        ZENT_PRINT(-150, -42 + 17 * (style - 1), 0, names[style - 1], 1, 1, 0, 1, 0xFFFFFFFFu, 0, 0, 0);
    }
    ZENT_PRINT(100, -42, 0, "Centred\r\ntwo lines", 1.25f, 1.25f, 1, 1, 0xFFFFE080u, -1, 0, 0);

    // A gradient box with four corner colours.
    ZENT_BOX(48, 12, 152, 92, 1, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 160);

    // Sprites queued out of order, drawn in key order.
    createSpriteTable();
    for (int i = 0; i < 5; i++) {
        ZENT_SPRITE(-140 + 14 * i, 60, 0, sheet, i % 2, 10 - i, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0xFFFFFFFFu, 0);
    }
    ZENT_DRAWSPRITES(0, 0);

    // A burst of particles, a few steps into its life, with a falling text.
    for (PARTICLE& p : particles) p = PARTICLE();
    particleTop = -1;
    const int32_t spark = makeSheet(8, 8, 1, 1, [](int32_t x, int32_t y) {
        double d = std::hypot(x + 0.5 - 4, y + 0.5 - 4) / 4;
        return d >= 1 ? 0u : static_cast<uint32_t>(255 * (1 - d)) << 24 | 0xFFE080u;
    });
    for (int i = 0; i < 24; i++) {
        const double angle = i * M_PI / 12;
        ZENT_PARTICLE(-5, 60, 0, spark, 1.5f, 1.5f, -0.05f, -0.05f, 0, 0, 60, static_cast<float>(std::cos(angle) * 3),
                      static_cast<float>(std::sin(angle) * 3), 0, 0.2f, 92, 0, 0, 0, 0, 3, 255, 200 + i * 2, 120, 255, 6,
                      "");
    }
    ZENT_PARTICLE(-5, 36, 0, 0, 1, 1, 0, 0, 0, 0, 60, 0, -1, 0, 0, noGround, 0, 0, 0, 0, 1, 255, 255, 255, 255, 0,
                  "+100");
    for (int step = 0; step < 6; step++) ZENT_DRAWPARTICLES(0, 0);
    glFinish();
}

class ReferenceScene : public ::testing::Test {
protected:
    static inline SDL_Window* window = nullptr;
    static inline SDL_GLContext context = nullptr;

    static void SetUpTestSuite()
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("vokri scene", 0, 0, sceneWidth, sceneHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
        if (context) SDL_GL_MakeCurrent(window, context);
    }
    // NOTE: the context lives until the program ends: closing it unloads the
    // OpenGL driver, which leaves a few blocks behind for the leak checker.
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
        consoleLog = 0;
        debugLog = 0;
        setScreenGeometry(320, 200, sceneWidth, sceneHeight);
        ZENT_DELETETEXTURE(-1);
        fontTexture = 0;
        smallFontTexture = 0;
        engine.boundTexture = 0;
        ZENT_CAMERA(0, 0, 0, 0, 0, 0, 0);
        ZENT_SET3DSCREEN();
        ZENT_SETBLENDMODE(0);
    }
};

}  // namespace

TEST_F(ReferenceScene, MatchesTheReferencePicture)
{
    drawScene();
    const std::vector<uint32_t> drawn = readWindowPixels(sceneWidth, sceneHeight);
    if (updatingReference(drawn, sceneWidth, sceneHeight, referencePath)) GTEST_SKIP() << "wrote " << referencePath;
    expectLikeReference(drawn, sceneWidth, sceneHeight, referencePath,
                        std::string(VOKRI_BUILD_DIR) + "/drawing_scene_failed.png");
}

// The quad batch: a mixed scene drawn with quads queued and drawn together
// gives the same pixels as with each quad drawn as it comes, and the OpenGL
// state after a flush is the one a quad at a time leaves.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "draw_support.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/screen_capture.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/text.h"
#include "engine/graphics/texture.h"

namespace {

// Cells of 16 x 16 in eight colours with a half-transparent rim, so that
// blending and the alpha test decide pixels at the cells' edges.
uint32_t rimmedCells(int32_t x, int32_t y)
{
    const int32_t cell = (y / 16) * 4 + x / 16, cx = x % 16, cy = y % 16;
    const int32_t edge = std::min(std::min(cx, 15 - cx), std::min(cy, 15 - cy));
    const uint32_t alpha = edge == 0 ? 0x00u : edge == 1 ? 0x80u : 0xFFu;
    return alpha << 24 | static_cast<uint32_t>((cell * 67) & 255) << 16 | static_cast<uint32_t>((cell * 29 + cx * 8) & 255)
                                                                              << 8 |
           static_cast<uint32_t>((cell * 41 + cy * 8) & 255);
}

// A 32 x 32 picture of diagonal stripes, opaque and transparent.
uint32_t stripes(int32_t x, int32_t y)
{
    return ((x + y) / 4) % 2 ? 0xFFE0A040u : 0x4020C0E0u;
}

struct Scene {
    int32_t cells = 0, lines = 0, capture = 0;
};

// Quads of two textures in three blend modes (blended, additive, opaque),
// with and without the depth test, on the plane and leaning in space; text,
// particles and a sprite between them; the screen captured half way and
// drawn back small; then more quads over it.
void drawScene(Scene& scene)
{
    ZENT_CLS(0x10, 0x20, 0x30, 255);
    ZENT_CAMERA(0, 0, 10, -30, 0, 0, 0);
    const int32_t blends[3] = {1, 13, 7};
    for (int32_t row = 0; row < 6; row++) {
        for (int32_t column = 0; column < 10; column++) {
            const float x = column * 30.0f - 150, y = row * 30.0f - 90;
            const int32_t blend = blends[(row + column) % 3];
            const bool sheet = (column / 2 + row) % 2 == 0;
            const uint32_t color = 0xFF000000u | static_cast<uint32_t>(0x10305 * (row * 10 + column + 1) & 0xFFFFFF);
            ZENT_3DQUAD(x - 14, y - 14, 40 + row, x + 14, y - 14, 40, x + 14, y + 14, 20, x - 14, y + 14, 20 + column,
                        sheet ? scene.cells : scene.lines, row * 10 + column, column % 2, row % 2, 1, 1, 0, 0, blend,
                        row % 2, color);
        }
    }
    ZENT_QUAD(-60, -40, 60, 40, 10, scene.lines, 0, 1, 0, 3, 2, 0.25f, 0.5f, 3, 0, 0xC0FFFFFFu);
    ZENT_QUAD(-100, 20, -20, 80, -5, scene.cells, 5, 0, 1, 1, 1, 0, 0, 1, 1, 0x80FFFFFFu);
    ZENT_QUAD(-150, -95, 150, 95, 20, scene.lines, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0x00FFFFFFu);
    ZENT_PRINT(-140, -80, 0, "BATCH 123\r\nquads", 1, 1, 0, 1, 0xFFFFFF80u, -1, 0, 0);

    // Sprites turned every way between quads, under a camera that moves in
    // between: each keeps the matrix it was placed with. A sprite sets its
    // alpha test's reference from its colour only while the blend mode stays
    // the same (mode 9 keeps 0.7 otherwise), and leaves 0 behind for the
    // quads after it.
    const int32_t facings[5] = {0, 1, -1, 2, 4};
    const int32_t spriteBlends[4] = {9, 9, 1, 13};
    for (int32_t i = 0; i < 8; i++) {
        ZENT_CAMERA(static_cast<float>(i * 3), 0, 10, -30 + static_cast<float>(i * 4), 0, 0, static_cast<float>(i));
        ZENT_RENDER(static_cast<float>(i * 35 - 130), static_cast<float>(40 - i * 9), 0.5f, -0.5f,
                    static_cast<float>(i * 5), scene.cells, i, static_cast<float>(i * 40), 1.5f, 1.2f, 2, -3, 1, 1,
                    i % 2, i / 4, 1, 1, 0, 0, spriteBlends[i % 4], i % 3 == 0, 0xA0FFFFFFu - 0x10000000u * i,
                    facings[i % 5]);
        ZENT_QUAD(static_cast<float>(i * 35 - 120), 50, static_cast<float>(i * 35 - 100), 75, 0, scene.cells, i + 1,
                  0, 0, 1, 1, 0, 0, 9, 0, 0xB0FFFFFFu);
        // Text of every facing and odd sizes, one line a run: each glyph
        // moved along its line must land where a translation per glyph put it.
        ZENT_PRINT(static_cast<float>(i * 20 - 150), static_cast<float>(i * 11 - 60), static_cast<float>(i * 7),
                   "Wq,7\r\n\r\n|Az", 0.37f + 0.11f * i, 0.9f - 0.07f * i, i % 2, spriteBlends[i % 4],
                   0xFF40C0FFu - 0x01000000u * i * 20, facings[i % 5], 0, 0);
    }
    // The grid glyph sets on a sheet of the scene: characters that have no
    // glyph in a set draw nothing and leave the next one where it was.
    ZENT_PRINT(-150, 0, 0, "AB\x01\xC8" "CD\x9E", 0.8f, 0.6f, 0, 1, 0xFFFFFFFFu, 0, scene.cells, 1);
    ZENT_PRINT(-150, 20, 5, "AB\x01\xC8" "CD\x9E", 0.8f, 0.6f, 0, 13, 0xC0FFFFFFu, 0, scene.cells, 2);
    ZENT_PRINT(-150, 40, 0, " !\"#abc", 1.3f, 0.5f, 1, 1, 0xFFFF8080u, 0, scene.lines, 3);

    ZENT_CLEARPARTICLES();
    for (int i = 0; i < 40; i++) {
        const double angle = i * 2.399;
        ZENT_PARTICLE(static_cast<float>((i % 5) * 40 - 80), static_cast<float>((i % 4) * 30 - 45), 0, scene.cells, 0.5f,
                      0.5f, 0, 0, i % 8, i % 8, 1000, static_cast<float>(std::cos(angle) * 3),
                      static_cast<float>(std::sin(angle) * 3), 0, 0, noGround, static_cast<float>(i * 13), 5, 0, 0,
                      i % 2 ? 13 : 1, 255, 200, 120, 255, 0, "");
    }
    ZENT_DRAWPARTICLES(0, 0);
    ZENT_DRAWPARTICLES(0, 0);

    ZENT_CAPTURESCREENASTEXTURE(scene.capture, 0);
    ZENT_CAMERA(0, 0, 0, 0, 0, 0, 0);
    ZENT_QUAD(40, -90, 150, -20, 0, scene.capture, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0xFFFFFFFFu);
    ZENT_SPRITE(-120, 60, 0, scene.cells, 3, 1, 30, 2, 2, 1, 1, 0, 0, 0, 0, 1, 0, 0xFFFFFFFFu, 0);
    ZENT_DRAWSPRITES(0, 0);
    for (int32_t i = 0; i < 12; i++) {
        const float x = i * 20.0f - 120;
        ZENT_QUAD(x, 70, x + 18, 95, 0, i % 3 ? scene.cells : scene.lines, i, 0, 0, 1, 1, 0, 0, blends[i % 3], 0,
                  0xFFFFFFFFu - static_cast<uint32_t>(i) * 0x00101010u);
    }
    ZENT_PRINT(0, 80, 0, "END", 0.5f, 0.5f, 1, 3, 0xFFFFFFFFu, -1, 0, 0);
    // Lines mostly of spaces, whose blank glyphs the batch leaves out, in
    // the blend modes that treat a glyph's transparent texels differently
    // (the texture blended into the colour, the inverted factors) and in
    // mode 7, which has no alpha test and draws even a blank glyph.
    const int32_t spacedBlends[4] = {-1, 10, 11, 7};
    for (int32_t i = 0; i < 4; i++) {
        ZENT_PRINT(-150 + 10.0f * i, -95 + 12.0f * i, 0, "  a   b \r\n     ", 0.6f, 0.6f, 0, spacedBlends[i],
                   0xC080FF40u, -1, 0, 0);
    }
}

}  // namespace

using QuadBatchTest = DrawTest;

TEST_F(QuadBatchTest, MixedSceneIsTheSameWithAFlushAfterEveryQuad)
{
    Scene scene;
    scene.cells = makeSheet(16, 16, 4, 2, rimmedCells);
    scene.lines = makeSheet(32, 32, 1, 1, stripes);

    quadBatching = false;
    drawScene(scene);
    const std::vector<uint32_t> oneByOne = readScreen();
    quadBatching = true;
    drawScene(scene);
    const std::vector<uint32_t> batched = readScreen();

    ASSERT_EQ(batched.size(), oneByOne.size());
    size_t differing = 0, first = batched.size();
    for (size_t i = 0; i < batched.size(); i++) {
        if (batched[i] == oneByOne[i]) continue;
        if (differing++ == 0) first = i;
    }
    EXPECT_EQ(differing, 0u) << "first at x " << first % windowWidth << ", y " << first / windowWidth;
    // The scene is not empty: most of the window is drawn over.
    size_t background = 0;
    for (uint32_t pixel : batched) background += (pixel & 0xFFFFFFu) == 0x102030u;
    EXPECT_LT(background, batched.size() / 2);
}

TEST_F(QuadBatchTest, FlushLeavesTheStateOfTheLastQuad)
{
    const int32_t texture = makeSolid(16, 16, 0xFFFFFFFFu);
    ZENT_QUAD(-10, -10, 10, 10, 0, texture, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0xFF102030u);
    ZENT_QUAD(20, -10, 40, 10, 0, texture, 0, 0, 0, 2, 1, 0, 0, 1, 1, 0x80405060u);
    // The camera moves before the flush: the quads keep the matrix they were
    // queued under, and OpenGL gets the camera's back.
    ZENT_CAMERA(5, 0, 0, 10, 0, 0, 0);
    GLfloat camera[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, camera);
    glMatrixMode(GL_PROJECTION);
    // The engine's caches say what OpenGL will hold once the batch is drawn.
    EXPECT_EQ(engine.blendMode, 1);
    EXPECT_EQ(engine.boundTexture, textures[texture].glName);
    flushQuadBatch();
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    glMatrixMode(GL_MODELVIEW);
    GLfloat after[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; i++) EXPECT_EQ(after[i], camera[i]) << i;
    ZENT_CAMERA(0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, textures[texture].glName);
    GLfloat color[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_FLOAT_EQ(color[0], 0x40 / 255.0f);
    EXPECT_FLOAT_EQ(color[1], 0x50 / 255.0f);
    EXPECT_FLOAT_EQ(color[2], 0x60 / 255.0f);
    EXPECT_FLOAT_EQ(color[3], 0x80 / 255.0f);
    for (GLenum array : {GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY}) {
        EXPECT_FALSE(glIsEnabled(array)) << array;
    }
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);
    EXPECT_EQ(rgbAt(0, 0), 0x102030u);
    glDisable(GL_DEPTH_TEST);
}

TEST_F(QuadBatchTest, FullyTransparentQuadsLeaveNoPixelExceptWithoutAlphaTest)
{
    const int32_t texture = makeSheet(16, 16, 1, 1, stripes);
    for (int32_t blend : {0, 1, 3, 9, 13, -1, 7}) {
        clearScreen(0xFF204060u);
        const std::vector<uint32_t> before = readScreen();
        // Through OpenGL as one quad at a time, and through the batch.
        ZENT_RENDER(-40, 0, 0, 0, 0, texture, 0, 0, 2, 2, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, blend, 0, 0x00FFFFFFu, 0);
        ZENT_QUAD(20, -20, 60, 20, 0, texture, 0, 0, 0, 1, 1, 0, 0, blend, 0, 0x00FFFFFFu);
        const std::vector<uint32_t> after = readScreen();
        const bool left = after[100 * windowWidth + 120] != before[100 * windowWidth + 120];
        const bool right = after[100 * windowWidth + 200] != before[100 * windowWidth + 200];
        EXPECT_EQ(left, blend == 7) << "blend " << blend;
        EXPECT_EQ(right, blend == 7) << "blend " << blend;
    }
    ZENT_SETBLENDMODE(0);
}

TEST_F(QuadBatchTest, SpritesKeepTheirAlphaTestWhereTheBlendModeStays)
{
    // A soft disc: alpha falls from 255 in the middle to 0 at the rim.
    const int32_t disc = makeSheet(32, 32, 1, 1, [](int32_t x, int32_t y) {
        const double d = std::hypot(x + 0.5 - 16, y + 0.5 - 16) / 16;
        return static_cast<uint32_t>(d >= 1 ? 0 : 255 * (1 - d)) << 24 | 0xFFFFFFu;
    });
    auto draw = [&] {
        clearScreen(0xFF203040u);
        for (int32_t blend : {9, 9, 1, 1, 13}) {
            ZENT_SETBLENDMODE(blend);
            // Its colour's alpha over 450 cuts the disc's edge while the mode
            // stays; the quad after it is drawn with the mode's own test.
            ZENT_RENDER(static_cast<float>(blend * 10 - 80), -20, 0, 0, 0, disc, 0, 0, 3, 3, 0, 0, 1, 1, 0, 0, 1, 1, 0,
                        0, blend, 0, 0x90FFFFFFu, 0);
            ZENT_QUAD(static_cast<float>(blend * 10 - 100), 30, static_cast<float>(blend * 10 - 60), 70, 0, disc, 0,
                      0, 0, 1, 1, 0, 0, blend, 0, 0x90FFFFFFu);
        }
        return readScreen();
    };
    quadBatching = false;
    const std::vector<uint32_t> oneByOne = draw();
    quadBatching = true;
    const std::vector<uint32_t> batched = draw();
    size_t differing = 0;
    for (size_t i = 0; i < batched.size(); i++) differing += batched[i] != oneByOne[i];
    EXPECT_EQ(differing, 0u);
    ZENT_SETBLENDMODE(0);
}

TEST_F(QuadBatchTest, OpaqueRepeatedLayersGiveTheSamePixelsWithoutTheAlphaTest)
{
    // An opaque texture, repeated: a layer of it under a colour whose alpha
    // passes the blend mode's alpha test is drawn without the test.
    const int32_t layer = makeSheet(16, 16, 1, 1, [](int32_t x, int32_t y) {
        return 0xFF000040u | static_cast<uint32_t>(x * 16) << 16 | static_cast<uint32_t>(y * 16) << 8;
    });
    auto draw = [&] {
        clearScreen(0xFF203040u);
        // Mode 9's reference is 0.7: 0xB0 is under it, 0xC0 over.
        const std::pair<int32_t, uint32_t> layers[] = {{0, 0x80}, {13, 0x40}, {9, 0xB0}, {9, 0xC0}, {1, 0x01}, {7, 0xFF}};
        float x = -150;
        for (const auto& [blend, alpha] : layers) {
            ZENT_3DQUAD(x, -90, 10, x + 70, -90, 0, x + 60, 90, 30, x - 10, 90, 20, layer, 0, 0, 0, 2.5f, 3, 0.3f, 0.1f,
                        blend, blend % 2, alpha << 24 | 0xFFE0C0u);
            x += 50;
        }
        // Over them, clamped at the texture's edge: the test stays.
        ZENT_QUAD(-100, -30, 100, 30, 0, layer, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0xFFFFFFFFu);
        ZENT_QUAD(-20, -60, 20, 60, 0, layer, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0x80FFFFFFu);
        return readScreen();
    };
    auto sameEitherWay = [&](const char* what) {
        quadBatching = false;
        const std::vector<uint32_t> oneByOne = draw();
        EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
        quadBatching = true;
        const std::vector<uint32_t> batched = draw();
        // The flush leaves the test on, as the blend mode set it.
        EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST)) << what;
        size_t differing = 0;
        for (size_t i = 0; i < batched.size(); i++) differing += batched[i] != oneByOne[i];
        EXPECT_EQ(differing, 0u) << what;
    };
    sameEitherWay("opaque");
    // The same texture object given transparent texels is no longer opaque.
    Image* stripesImage = createImage(16, 16);
    for (int32_t y = 0; y < 16; y++) {
        for (int32_t x = 0; x < 16; x++) setImagePixel(stripesImage, x, y, stripes(x, y) & (x % 4 ? ~0u : 0xFFFFFFu));
    }
    GLUPLOADTEXTURE(textures[layer].glName, stripesImage, 0, engine.bgraTextures, 0);
    releaseImage(stripesImage);
    sameEitherWay("transparent");
    ZENT_SETBLENDMODE(0);
}

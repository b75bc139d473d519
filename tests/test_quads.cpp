// Textured quads and blend modes, drawn into a real window and read back.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "draw_support.h"
#include "log_capture.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/texture.h"

namespace {

// One colour per cell of an 8-cell sheet.
const uint32_t cellColors[8] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u,
                                0xFF00FFFFu, 0xFFFF00FFu, 0xFF808080u, 0xFFFFFFFFu};

// A 32 x 32 cell in quarters: red top-left, green top-right, blue bottom-left, white bottom-right.
uint32_t quarters(int32_t x, int32_t y)
{
    if (y < 16) return x < 16 ? 0xFFFF0000u : 0xFF00FF00u;
    return x < 16 ? 0xFF0000FFu : 0xFFFFFFFFu;
}

}  // namespace

using QuadTest = DrawTest;

TEST_F(QuadTest, RenderPlacesTheCellByItsAnchors)
{
    struct Case {
        float anchorX, anchorY;
        Box expected;
    };
    const Case cases[] = {
        {0, 0, {84, 34, 116, 66}},
        {-1, 1, {100, 50, 132, 82}},
        {1, -1, {68, 18, 100, 50}},
        {0.5f, 0, {76, 34, 108, 66}},
    };
    int32_t texture = makeSolid(32, 32, 0xFFFFFFFFu);
    for (const Case& c : cases) {
        clearScreen(0xFF000000u);
        renderCell(100, 50, texture, 0, 7, 0xFFFFFFFFu, c.anchorX, c.anchorY);
        EXPECT_EQ(coveredBox(), c.expected) << "anchors " << c.anchorX << ", " << c.anchorY;
    }
    EXPECT_EQ(engine.frameDrawn, 1);
}

TEST_F(QuadTest, RenderDividesADoubledPictureByItsScale)
{
    int32_t texture = makeSolid(64, 64, 0xFFFFFFFFu);
    textures[texture].scale = 2;
    renderCell(0, 0, texture, 0, 7);
    EXPECT_EQ(coveredBox(), (Box{-16, -16, 16, 16}));
}

TEST_F(QuadTest, RenderWrapsTheFrameNumberIntoTheSheet)
{
    int32_t texture = makeSheet(8, 8, 4, 2, [](int32_t x, int32_t y) { return cellColors[y / 8 * 4 + x / 8]; });
    ASSERT_EQ(textures[texture].lastFrame, 7);
    const std::pair<int32_t, int32_t> frames[] = {{0, 0}, {5, 5}, {10, 2}, {-1, 7}, {-9, 7}, {8000003, 3}};
    for (auto [frame, cell] : frames) {
        clearScreen(0xFF000000u);
        renderCell(0, 0, texture, frame, 7);
        EXPECT_EQ(rgbAt(0, 0), cellColors[cell] & 0xFFFFFFu) << "frame " << frame;
    }
}

TEST_F(QuadTest, RenderMirrorsTheCell)
{
    int32_t texture = makeSheet(32, 32, 1, 1, quarters);
    struct Case {
        int32_t mirrorX, mirrorY;
        uint32_t topLeft, bottomRight;
    };
    const Case cases[] = {
        {0, 0, 0xFF0000u, 0xFFFFFFu},
        {1, 0, 0x00FF00u, 0x0000FFu},
        {0, 1, 0x0000FFu, 0x00FF00u},
        {1, 1, 0xFFFFFFu, 0xFF0000u},
    };
    for (const Case& c : cases) {
        clearScreen(0xFF000000u);
        renderCell(0, 0, texture, 0, 7, 0xFFFFFFFFu, 0, 0, c.mirrorX, c.mirrorY);
        EXPECT_EQ(rgbAt(-10, -10), c.topLeft) << c.mirrorX << c.mirrorY;
        EXPECT_EQ(rgbAt(10, 10), c.bottomRight) << c.mirrorX << c.mirrorY;
    }
}

TEST_F(QuadTest, RenderRotatesClockwiseAndFacesTheViewer)
{
    int32_t texture = makeSheet(32, 32, 1, 1, quarters);
    // 90 degrees clockwise brings the red top-left quarter to the top-right.
    ZENT_RENDER(0, 0, 0, 0, 0, texture, 0, 90, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 7, 0, 0xFFFFFFFFu, 0);
    EXPECT_EQ(rgbAt(10, -10), 0xFF0000u);

    // A rolled camera turns a quad in the plane, but not one that faces the viewer.
    ZENT_CAMERA(0, 0, 0, 0, 0, 0, 180);
    clearScreen(0xFF000000u);
    renderCell(0, 0, texture, 0, 7);
    EXPECT_EQ(rgbAt(-10, -10), 0xFFFFFFu);
    clearScreen(0xFF000000u);
    ZENT_RENDER(0, 0, 0, 0, 0, texture, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 7, 0, 0xFFFFFFFFu, -1);
    EXPECT_EQ(rgbAt(-10, -10), 0xFF0000u);
}

TEST_F(QuadTest, RenderTakesTheAlphaReferenceFromTheColourUnlessTheBlendModeChanges)
{
    // Texel alphas 140 and 150 under a colour of alpha 128 give 0.275 and
    // 0.295: only the second passes a reference of 128 / 450 = 0.284.
    int32_t texture = makeSheet(32, 32, 1, 1, [](int32_t x, int32_t) { return x < 16 ? 0x8CFFFFFFu : 0x96FFFFFFu; });
    ZENT_SETBLENDMODE(1);
    renderCell(0, 0, texture, 0, 1, 0x80FFFFFFu);
    EXPECT_EQ(rgbAt(-8, 0), 0u);
    EXPECT_NE(rgbAt(8, 0), 0u);

    clearScreen(0xFF000000u);
    ZENT_SETBLENDMODE(0);
    renderCell(0, 0, texture, 0, 1, 0x80FFFFFFu);
    EXPECT_NE(rgbAt(-8, 0), 0u);
    EXPECT_NE(rgbAt(8, 0), 0u);
}

TEST_F(QuadTest, BlendModesOnAKnownBackground)
{
    // Background grey 100; texel (100, 50, 20) with alpha 128, untinted.
    const double a = 128 / 255.0;
    struct Case {
        int32_t mode;
        double r, g, b;
    };
    const Case cases[] = {
        {0, 100, 50, 20},                                                     // no blending, alpha test on
        {1, 100 * a + 100 * (1 - a), 50 * a + 100 * (1 - a), 20 * a + 100 * (1 - a)},
        {3, 100 + 100 * a, 100 + 50 * a, 100 + 20 * a},                       // additive by source alpha
        {7, 100, 50, 20},                                                     // opaque
        {13, 200, 150, 120},                                                  // one plus one
        {10, 100 * (1 - a), 100 * (1 - a), 100 * (1 - a)},                    // darkens by source alpha
        // A blended copy with the blend texture environment (1 - texel),
        // then the texel added on top.
        {99, 155 * a + 100 * (1 - a) + 100, 205 * a + 100 * (1 - a) + 50, 235 * a + 100 * (1 - a) + 20},
    };
    int32_t texture = makeSolid(32, 32, 0x80643214u);
    for (const Case& c : cases) {
        // Every draw switches the mode, so the mode's own alpha test applies.
        ZENT_SETBLENDMODE(12345);
        clearScreen(0xFF646464u);
        renderCell(0, 0, texture, 0, c.mode);
        uint32_t rgb = rgbAt(0, 0);
        EXPECT_NEAR(double((rgb >> 16) & 0xFF), std::min(c.r, 255.0), 2.0) << "mode " << c.mode;
        EXPECT_NEAR(double((rgb >> 8) & 0xFF), std::min(c.g, 255.0), 2.0) << "mode " << c.mode;
        EXPECT_NEAR(double(rgb & 0xFF), std::min(c.b, 255.0), 2.0) << "mode " << c.mode;
        EXPECT_EQ(rgbAt(40, 0), 0x646464u) << "mode " << c.mode;
    }
    EXPECT_EQ(engine.blendMode, 13);
}

TEST_F(QuadTest, BlendModeSevenDrawsEvenTransparentTexelsAndModeZeroKeepsTheAlphaTest)
{
    int32_t texture = makeSolid(32, 32, 0x00FFFFFFu);
    renderCell(0, 0, texture, 0, 0);
    EXPECT_EQ(rgbAt(0, 0), 0u);
    renderCell(0, 0, texture, 0, 7);
    EXPECT_EQ(rgbAt(0, 0), 0xFFFFFFu);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    ZENT_SETBLENDMODE(0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
}

TEST_F(QuadTest, QuadScrollsAndRepeatsASingleColumnTexture)
{
    // Left half red, right half green; u runs from 0.5 to 2.5 over 64 units.
    int32_t texture = makeSheet(32, 32, 1, 1, [](int32_t x, int32_t) { return x < 16 ? 0xFFFF0000u : 0xFF00FF00u; });
    ZENT_QUAD(0, -16, 64, 16, 0, texture, 0, 0, 0, 2, 1, 0.5f, 0, 7, 0, 0xFFFFFFFFu);
    EXPECT_EQ(rgbAt(8, 0), 0x00FF00u);
    EXPECT_EQ(rgbAt(24, 0), 0xFF0000u);
    EXPECT_EQ(rgbAt(40, 0), 0x00FF00u);
    EXPECT_EQ(rgbAt(56, 0), 0xFF0000u);
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP);
}

TEST_F(QuadTest, QuadOnACreatedTextureDrawsOnlyTheCreatedArea)
{
    int32_t texture = 0;
    ZENT_CREATETEXTURE(texture, 48, 32);
    ASSERT_EQ(textures[texture].width, 64u);
    // The created 48 columns red, the padding green.
    std::vector<uint32_t> pixels(64 * 32, 0xFF00FF00u);
    for (int y = 0; y < 32; y++) std::fill_n(pixels.begin() + y * 64, 48, 0xFFFF0000u);
    glBindTexture(GL_TEXTURE_2D, GLuint(textures[texture].glName));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 64, 32, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    engine.boundTexture = 0;

    ZENT_QUAD(-32, -16, 32, 16, 0, texture, 0, 0, 0, 1, 1, 0, 0, 7, 0, 0xFFFFFFFFu);
    for (int x : {-30, 0, 30}) EXPECT_EQ(rgbAt(x, 0), 0xFF0000u) << x;
}

TEST_F(QuadTest, QuadAndThreeDQuadMirrorTheCell)
{
    int32_t texture = makeSheet(32, 32, 2, 1, quarters);  // two columns: the cell rule applies
    ZENT_QUAD(-16, -16, 16, 16, 0, texture, 0, 1, 0, 1, 1, 0, 0, 7, 0, 0xFFFFFFFFu);
    EXPECT_EQ(rgbAt(-10, -10), 0x00FF00u);
    clearScreen(0xFF000000u);
    // Corners clockwise from the top-left; mirrored top to bottom.
    ZENT_3DQUAD(-16, -16, 0, 16, -16, 0, 16, 16, 0, -16, 16, 0, texture, 0, 0, 1, 1, 1, 0, 0, 7, 0, 0xFFFFFFFFu);
    EXPECT_EQ(rgbAt(-10, -10), 0x0000FFu);
    EXPECT_EQ(rgbAt(10, 10), 0x00FF00u);
    clearScreen(0xFF000000u);
    ZENT_3DQUAD(-16, -16, 0, 16, -16, 0, 16, 16, 0, -16, 16, 0, texture, 0, 0, 0, 1, 1, 0, 0, 7, 0, 0xFFFFFFFFu);
    EXPECT_EQ(coveredBox(), (Box{-16, -16, 16, 16}));
    EXPECT_EQ(rgbAt(-10, -10), 0xFF0000u);
    EXPECT_EQ(rgbAt(10, 10), 0xFFFFFFu);
}

TEST_F(QuadTest, ThreeDQuadWithAnUnknownTextureDrawsNothingAndSaysSo)
{
    for (int32_t texture : {0, 65026, -3}) {
        LogCapture log(true);
        engine.frameDrawn = 0;
        ZENT_3DQUAD(-16, -16, 0, 16, -16, 0, 16, 16, 0, -16, 16, 0, texture, 0, 0, 0, 1, 1, 0, 0, 7, 0, 0xFFFFFFFFu);
        EXPECT_EQ(log.text(), "DEBUG:        ERROR : Texture " + std::to_string(texture) + " not loaded.\n");
        EXPECT_EQ(engine.frameDrawn, 0);
    }
    EXPECT_EQ(rgbAt(0, 0), 0u);
}

TEST_F(QuadTest, RenderWithTextureZeroDrawsNothing)
{
    renderCell(0, 0, 0, 0, 7);
    EXPECT_EQ(engine.frameDrawn, 0);
}

TEST_F(QuadTest, DepthTestMarksTheDepthBufferDirty)
{
    int32_t texture = makeSolid(32, 32, 0xFFFFFFFFu);
    ZENT_RENDER(0, 0, 0, 0, 0, texture, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 7, 1, 0xFFFFFFFFu, 0);
    EXPECT_EQ(engine.depthDirty, 1);
    // Queued: OpenGL gets the sprite's state when the batch is drawn.
    flushQuadBatch();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // A second quad behind the first is hidden; the pixel stays white.
    int32_t red = makeSolid(32, 32, 0xFFFF0000u);
    ZENT_RENDER(0, 0, 0, 0, 20, red, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 7, 1, 0xFFFFFFFFu, 0);
    EXPECT_EQ(rgbAt(0, 0), 0xFFFFFFu);
}

TEST_F(QuadTest, StereoDrawsRedForTheLeftEyeAndGreenBlueForTheRight)
{
    engine.stereo3d = 1;
    ZENT_SET3DSCREEN();
    int32_t texture = makeSolid(32, 32, 0xFFFFFFFFu);
    renderCell(0, 0, texture, 0, 7);
    // Eye 0 sees the scene 8 units to the right, eye 1 8 units to the left.
    EXPECT_EQ(rgbAt(20, 0), 0xFF0000u);
    EXPECT_EQ(rgbAt(-20, 0), 0x00FFFFu);
    EXPECT_EQ(rgbAt(0, 0), 0xFFFFFFu);
    GLboolean masks[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, masks);
    EXPECT_TRUE(masks[0] && masks[1] && masks[2] && masks[3]);

    // Drawing into a texture is never in stereo.
    clearScreen(0xFF000000u);
    engine.drawToTexture = 1;
    ZENT_SET3DCOORDS(0);
    renderCell(0, 0, texture, 0, 7);
    EXPECT_EQ(coveredBox(), (Box{-16, -16, 16, 16}));
    engine.drawToTexture = 0;
    engine.stereo3d = 0;
}

// Clears, boxes, gradients, gauges, lines, overlap tests, screen captures and
// drawing into textures, in a real window.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "draw_support.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/screen_capture.h"

namespace {

int red(uint32_t rgb) { return (rgb >> 16) & 0xFF; }
int blue(uint32_t rgb) { return rgb & 0xFF; }

}  // namespace

// Rectangles are given as left, right, top, bottom with inclusive edges: ranges 0 to 10 and 10 to
// 20 share the value 10 and overlap, while 10 against 11 does not.
TEST(Overlap, TouchingEdgesCount)
{
    struct Case {
        int32_t l1, r1, t1, b1, l2, r2, t2, b2, expected;
    };
    const Case cases[] = {
        {0, 10, 0, 10, 10, 20, 10, 20, 1},   // corners touch
        {0, 10, 0, 10, 11, 20, 0, 10, 0},    // one unit apart in x
        {0, 10, 0, 10, 2, 3, 2, 3, 1},       // inside
        {0, 10, 0, 10, 0, 10, 11, 12, 0},    // below
        {5, 6, 5, 6, -100, 100, -100, 100, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZENT_SQUARECOLLISION(c.l1, c.r1, c.t1, c.b1, c.l2, c.r2, c.t2, c.b2), c.expected);
        // The same pair with the rectangles swapped: the answer must not depend on which one comes
        // first.
        EXPECT_EQ(ZENT_SQUARECOLLISION(c.l2, c.r2, c.t2, c.b2, c.l1, c.r1, c.t1, c.b1), c.expected);
    }
    // Centred rectangles: z takes no part.
    EXPECT_EQ(ZENT_COLLISION(0, 0, 0, 5, 5, 10, 10, 99, 5, 5, 0, 0, 0), 1);
    // The sizes are half extents. The first rectangle ends at 0 + 5 = 5 and the second starts at
    // 11 - 5 = 6, so they miss by one unit; with the centre at 10 both edges fall on 5 and touch.
    EXPECT_EQ(ZENT_COLLISION(0, 0, 0, 5, 5, 11, 0, 0, 5, 5, 0, 0, 0), 0);
    EXPECT_EQ(ZENT_COLLISION(0, 0, 0, 5, 5, 0, -10, 0, 5, 4, 0, 0, 0), 0);
    // Both centres sit at the largest int32, where centre plus half width no longer fits in 32
    // bits; the overlap must still be reported.
    EXPECT_EQ(ZENT_COLLISION(2147483647, 0, 0, 10, 1, 2147483647, 0, 0, 1, 1, 0, 0, 0), 1);
}

TEST(ColourScaling, ComponentsAreRoundedAndWrap)
{
    // Alpha is scaled along with the colours: 0xFF becomes 127.5, which rounds to 128, or 0x80.
    EXPECT_EQ(scaleColor(0xFF804020u, 0.5f), 0x80402010u);
    EXPECT_EQ(scaleColor(0xFFFFFFFFu, 0), 0u);
    EXPECT_EQ(scaleColor(0x80808080u, 2), 0u);          // 256 keeps its low 8 bits
    // The halves are 0.5, 1.5, 2.5 and 3.5, which give 0, 2, 2 and 4; rounding halves up would
    // give 1, 2, 3 and 4.
    EXPECT_EQ(scaleColor(0x01030507u, 0.5f), 0x00020204u);  // halves to even
}

using PrimitiveTest = DrawTest;

TEST_F(PrimitiveTest, ClearTakesComponentsModuloAndLeavesTheClearColourBlack)
{
    // 300 modulo 256 is 44, or 0x2C; clamping would have given 0xFF.
    ZENT_CLS(300, 10, 20, 255);
    EXPECT_EQ(rgbAt(0, 0), 0x2C0A14u);
    EXPECT_EQ(engine.frameDrawn, 1);
    float clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    for (float component : clear) EXPECT_EQ(component, 0);
    ZENT_CLS(0, 0, 0, 255);
    EXPECT_EQ(rgbAt(-160, 99), 0u);
}

TEST_F(PrimitiveTest, BoxGradientRunsFromTheTopColoursToTheBottomColours)
{
    ZENT_BOX(-160, -100, 160, 100, 1, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255);
    EXPECT_EQ(engine.frameDrawn, 1);
    // Starts above the largest component, so that the first row passes the comparison whatever its
    // value.
    int previous = 256;
    for (int y = -100; y < 100; y += 10) {
        int value = red(rgbAt(0, y));
        EXPECT_LE(value, previous) << y;
        // The half is the distance to the pixel's centre: at y = 0 the expected value is 255 *
        // 99.5 / 200, about 127.
        EXPECT_NEAR(value, 255 * (100 - y - 0.5) / 200, 2) << y;
        EXPECT_EQ(rgbAt(-150, y), rgbAt(150, y)) << y;
        previous = value;
    }
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(engine.blendMode, 1);

    // Corner colours: left red, right blue.
    clearScreen(0xFF000000u);
    // Corner colours go round the box from the top left: red, blue on the right twice, then red at
    // the bottom left.
    ZENT_BOX(-50, -50, 50, 50, 7, 255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255);
    EXPECT_GT(red(rgbAt(-45, 0)), 200);
    EXPECT_GT(blue(rgbAt(45, 0)), 200);
    EXPECT_EQ(rgbAt(-55, 0), 0u);
}

TEST_F(PrimitiveTest, FakeFogCoversTheFullHeightFromTransparentToTheColour)
{
    // An offset camera, so that a box drawn through it instead of flat would show up shifted.
    ZENT_CAMERA(40, 0, 0, 40, 0, 0, 0);
    ZENT_FAKEFOG(-9999, -9999, 0, 1, 1, 0xFFFFFFFFu);
    // The box runs from -200 (transparent black) to 200 (opaque white), drawn
    // flat whatever the camera: colour and alpha both grow down the screen.
    for (int y : {-100, -50, 0, 50, 99}) {
        // The colour grows with t and is blended by an alpha that also grows with t, hence t
        // squared over black: at y = 0, t is about 0.5 and red about 64.
        double t = (y + 200.5) / 400;
        EXPECT_NEAR(red(rgbAt(-150, y)), 255 * t * t, 2) << y;
        EXPECT_EQ(rgbAt(-150, y), rgbAt(150, y)) << y;
    }
    EXPECT_FLOAT_EQ(engine.cameraPosX, 40);
}

TEST_F(PrimitiveTest, EnergyBarFillsToItsLevel)
{
    struct Case {
        float level;
        int32_t reversed;
        bool redLeft, redRight, blueLeft, blueRight;
    };
    // The samples at -30 and 30 lie on either side of the half-level boundary at 0. Levels of 1.5
    // and -1 must look like a full and an empty bar.
    const Case cases[] = {
        {0.5f, 0, true, false, false, true},
        {0.5f, 1, false, true, true, false},
        {1.5f, 0, true, true, false, false},
        {-1, 0, false, false, true, true},
    };
    for (const Case& c : cases) {
        clearScreen(0xFF000000u);
        ZENT_ENERGYBAR(-50, -10, 50, 10, c.level, c.reversed, 255, 255, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255);
        for (int x : {-30, 30}) {
            uint32_t rgb = rgbAt(x, 0);
            // The bar is shaded, so the test asks for a clear hue and not for an exact colour.
            bool isRed = red(rgb) > 100 && blue(rgb) == 0, isBlue = blue(rgb) > 100 && red(rgb) == 0;
            EXPECT_EQ(isRed, x < 0 ? c.redLeft : c.redRight) << c.level << " " << c.reversed << " at " << x;
            EXPECT_EQ(isBlue, x < 0 ? c.blueLeft : c.blueRight) << c.level << " " << c.reversed << " at " << x;
        }
    }
    // The full colour is dimmed towards the bottom of the bar.
    clearScreen(0xFF000000u);
    ZENT_ENERGYBAR(-50, -10, 50, 10, 1, 0, 255, 255, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255);
    EXPECT_GT(red(rgbAt(0, -8)), red(rgbAt(0, 8)));
    EXPECT_NEAR(red(rgbAt(0, 8)), 140, 15);
}

TEST_F(PrimitiveTest, LinesAndCollisionOutlinesAreDrawn)
{
    // A y of 0.5 runs through the centres of pixel row 0, so which row is lit does not hang on
    // rounding.
    ZENT_LINE(-50, 0.5f, 0, 50, 0.5f, 0, 7, 0xFFFF0000u);
    EXPECT_EQ(rgbAt(0, 0), 0xFF0000u);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1);

    clearScreen(0xFF000000u);
    // The last argument asks for the outlines to be drawn. The rectangles end at 20 and start at
    // 25, so the result is 0 all the same.
    EXPECT_EQ(ZENT_COLLISION(0, 0, 0, 20, 20, 30, 0, 0, 5, 5, 0, 0, 1), 0);
    std::vector<uint32_t> pixels = readScreen();
    int redPixels = 0, bluePixels = 0;
    for (int y = 0; y < windowHeight; y++) {
        for (int x = 0; x < windowWidth; x++) {
            uint32_t rgb = pixels[y * windowWidth + x] & 0xFFFFFFu;
            int ex = x - windowWidth / 2, ey = y - windowHeight / 2;
            if (rgb == 0xFF0000u) {
                redPixels++;
                // One pixel of slack around the half extent of 20, since line rasterisation may
                // land on either side of an edge.
                EXPECT_TRUE(ex >= -21 && ex <= 21 && ey >= -21 && ey <= 21) << ex << "," << ey;
            } else if (rgb == 0x0000FFu) {
                bluePixels++;
                EXPECT_TRUE(ex >= 24 && ex <= 36 && ey >= -6 && ey <= 6) << ex << "," << ey;
            }
        }
    }
    EXPECT_GT(redPixels, 100);
    EXPECT_GT(bluePixels, 20);
    // The centre of the first rectangle stays black: outlines only, no fill.
    EXPECT_EQ(rgbAt(0, 0), 0u);
}

TEST_F(PrimitiveTest, AStoredScreenIsDrawnBackUpright)
{
    ZENT_BOX(-160, -100, 0, 0, 7, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255);
    ZENT_BOX(0, 0, 160, 100, 7, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255);
    ZENT_STOREFRAMEBUFFER(0);
    ASSERT_NE(engine.framebufferTexture, 0);
    const TEXTURE& slot = textures[engine.framebufferTexture];
    // The 320 x 200 picture sits in a texture with sides rounded up to powers of two; frameWidth
    // keeps the used width.
    EXPECT_EQ(slot.width, 512u);
    EXPECT_EQ(slot.height, 256u);
    EXPECT_EQ(slot.frameWidth, 320u);

    // Green is not in the captured picture, so the black corners checked below can only come from
    // the restore.
    clearScreen(0xFF00FF00u);
    // The restore must ignore this camera when drawing and still leave it in place afterwards.
    ZENT_CAMERA(25, 10, 0, 25, 10, 0, 0);
    ZENT_RESTOREFRAMEBUFFER();
    EXPECT_EQ(rgbAt(-100, -50), 0xFF0000u);
    EXPECT_EQ(rgbAt(100, 50), 0x0000FFu);
    EXPECT_EQ(rgbAt(100, -50), 0u);
    EXPECT_EQ(rgbAt(-160, 99), 0u);
    EXPECT_EQ(rgbAt(159, -100), 0u);
    EXPECT_FLOAT_EQ(engine.cameraPosX, 25);

    // Each capture replaces the slot's texture object.
    int32_t name = textures[engine.framebufferTexture].glName;
    ZENT_STOREFRAMEBUFFER(0);
    EXPECT_TRUE(glIsTexture(GLuint(textures[engine.framebufferTexture].glName)));
    // OpenGL may hand out the freed name again, so the old name is required to be dead only when
    // the new one differs.
    EXPECT_FALSE(textures[engine.framebufferTexture].glName != name && glIsTexture(GLuint(name)));
}

TEST_F(PrimitiveTest, DrawingIntoATextureKeepsTheScreen)
{
    ZENT_BOX(-160, -100, 160, 100, 7, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255);
    int32_t texture = 0;
    ZENT_CREATETEXTURE(texture, 128, 64);
    ZENT_DRAWTOTEXTURE_BEGIN(1);
    EXPECT_EQ(engine.drawToTexture, 1);
    int32_t white = makeSolid(16, 16, 0xFFFFFFFFu);
    renderCell(0, 0, white, 0, 7);
    ZENT_DRAWTOTEXTURE_END(texture, 1);
    EXPECT_EQ(engine.drawToTexture, 0);

    // The screen is back; the texture holds the centre of the logical area.
    EXPECT_EQ(rgbAt(0, 0), 0x00FF00u);
    std::vector<uint32_t> texels(128 * 64);
    glBindTexture(GL_TEXTURE_2D, GLuint(textures[texture].glName));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    // The bind above went round the engine's record of the bound texture; resetting it keeps a
    // later bind from being skipped as already done.
    engine.boundTexture = 0;
    EXPECT_EQ(texels[32 * 128 + 64] & 0xFFFFFFu, 0xFFFFFFu);
    // Column 40 is 24 texels left of the centre, well outside the 16 wide white square; black here
    // also shows that the green screen did not leak into the texture.
    EXPECT_EQ(texels[32 * 128 + 40] & 0xFFFFFFu, 0u);
    EXPECT_EQ(texels[5 * 128 + 5] & 0xFFFFFFu, 0u);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], windowWidth);
    EXPECT_EQ(viewport[3], windowHeight);
}

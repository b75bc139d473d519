// The software renderer's clears, boxes, gauges, text and particles on the
// window layer's work page, where they land as their OpenGL forms do: engine
// (x, y) is page pixel (x + 160, y + 100) on a 320 x 200 page.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/random.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/text.h"
#include "engine/graphics/texture.h"
#include "engine/platform/text_font.h"
#include "engine/platform/window.h"

namespace {

constexpr int pageWidth = 320, pageHeight = 200;

// One window serves the whole suite, while the engine settings and a black work page are set up
// anew before each test.
class SoftwareDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Page 1 becomes the work page and page 0 the visible one. Without a display, or if
        // opening fails, no window is open and `SetUp` skips each test.
        if (getenv("DISPLAY") && windowOpen(pageWidth, pageHeight, 32, 2, 0, 0)) windowSetPages(1, 0);
    }
    static void TearDownTestSuite() { windowReturnToDesktop(); }

    void SetUp() override
    {
        if (!windowIsOpen()) GTEST_SKIP() << "no display for the window";
        engine.openglRenderer = 0;
        engine.virtualWidth = pageWidth;
        engine.virtualHeight = pageHeight;
        engine.textRowHeight = 16;
        ZENT_CLS(0, 0, 0, 255);
    }
    // Only the renderer choice is put back; the virtual size and text row height keep the values
    // of the last test.
    void TearDown() override { engine.openglRenderer = 1; }

    // The work page's pixel at engine (x, y).
    static uint32_t at(int x, int y)
    {
        int32_t width = 0, height = 0, pitch = 0;
        const uint32_t* pixels = windowPagePixels(1, width, height, pitch);
        // The pitch counts pixels, not bytes, as it indexes 32-bit words. Engine (-160, -100)
        // gives index 0.
        return pixels[(y + height / 2) * pitch + x + width / 2];
    }
    static int litPixels()
    {
        int32_t width = 0, height = 0, pitch = 0;
        const uint32_t* pixels = windowPagePixels(1, width, height, pitch);
        int lit = 0;
        for (int y = 0; y < height; y++) {
            // Lit means different from the opaque black that `SetUp` clears to, so anything drawn
            // in exactly that colour is not counted.
            for (int x = 0; x < width; x++) lit += pixels[y * pitch + x] != 0xFF000000u;
        }
        return lit;
    }
};

}  // namespace

TEST_F(SoftwareDrawing, ClearFillsTheWorkPage)
{
    // The blue value 286 is one byte's range too high and must wrap to 30, the 0x1E in the
    // expected pixel.
    ZENT_CLS(10, 20, 30 + 256, 255);
    EXPECT_EQ(at(-160, -100), 0xFF0A141Eu);
    EXPECT_EQ(at(159, 99), 0xFF0A141Eu);
    int32_t width = 0, height = 0, pitch = 0;
    EXPECT_EQ(windowPagePixels(0, width, height, pitch)[0], 0u) << "the visible page is not drawn on";
}

TEST_F(SoftwareDrawing, BoxIsTwoHalvesInTheFirstAndLastCornerColours)
{
    engine.frameDrawn = 0;
    // Both corners are inclusive, so the box is 21 x 21 pixels: rows -10 to -1 take the first
    // corner's red, rows 0 to 10 the last corner's blue. The green of the two middle corners must
    // not show at the tested points.
    ZENT_BOX(-10, -10, 10, 10, 1, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255);
    EXPECT_EQ(engine.frameDrawn, 1);
    EXPECT_EQ(at(-10, -10), 0xFFFF0000u);
    EXPECT_EQ(at(10, -1), 0xFFFF0000u);
    EXPECT_EQ(at(0, 0), 0xFF0000FFu);
    EXPECT_EQ(at(10, 10), 0xFF0000FFu);
    EXPECT_EQ(at(0, -11), 0xFF000000u);
    EXPECT_EQ(at(11, 0), 0xFF000000u);
    EXPECT_EQ(at(0, 11), 0xFF000000u);
}

TEST_F(SoftwareDrawing, EnergyBarFillsInsideItsFrame)
{
    struct Case {
        float level;
        int32_t reversed;
        uint32_t left, right;
    };
    // The probes at x = -30 and x = 30 lie on either side of the middle. At level 0.5 they differ,
    // and reversing the bar swaps them; at 1 both are filled red and at 0 both show the blue
    // background.
    const Case cases[] = {
        {0.5f, 0, 0xFFFF0000u, 0xFF0000FFu},
        {0.5f, 1, 0xFF0000FFu, 0xFFFF0000u},
        {1, 0, 0xFFFF0000u, 0xFFFF0000u},
        {0, 0, 0xFF0000FFu, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        ZENT_CLS(0, 0, 0, 255);
        ZENT_ENERGYBAR(-50, -10, 50, 10, c.level, c.reversed, 255, 255, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255);
        EXPECT_EQ(at(-30, 0), c.left) << c.level << " " << c.reversed;
        EXPECT_EQ(at(30, 0), c.right) << c.level << " " << c.reversed;
        // A frame 2 units wide all round, and nothing outside it.
        for (auto [x, y] : {std::pair{-50, 0}, {-49, 5}, {50, 0}, {49, -5}, {0, -10}, {0, -9}, {0, 10}, {0, 9}}) {
            EXPECT_EQ(at(x, y), 0xFFFFFFFFu) << x << "," << y << " at level " << c.level;
        }
        for (auto [x, y] : {std::pair{-51, 0}, {51, 0}, {0, -11}, {0, 11}, {52, 0}}) {
            EXPECT_EQ(at(x, y), 0xFF000000u) << x << "," << y << " at level " << c.level;
        }
    }
}

TEST_F(SoftwareDrawing, TextIsDrawnFromItsTopLeftCorner)
{
    ZENT_PRINT(-20, 30, 0, "\xDB", 1, 1, 0, 1, 0xFF00FF00u, 0, 0, 0);
    EXPECT_EQ(at(-20, 30), 0xFF00FF00u);
    // The glyph fills its whole 8 x 16 cell, so its last pixel is (-20 + 7, 30 + 15) = (-13, 45).
    EXPECT_EQ(at(-13, 45), 0xFF00FF00u);
    EXPECT_EQ(at(-21, 30), 0xFF000000u);
    EXPECT_EQ(at(-12, 30), 0xFF000000u);
    EXPECT_EQ(at(-20, 46), 0xFF000000u);
    EXPECT_EQ(litPixels(), 8 * 16);
    EXPECT_EQ(fontTexture, 0) << "the software renderer needs no font atlas";

    // The 8-row font when the text rows are 8 high.
    ZENT_CLS(0, 0, 0, 255);
    engine.textRowHeight = 8;
    ZENT_PRINT(0, 0, 0, "\xDB\xDB", 1, 1, 0, 1, 0xFFFFFFFFu, 0, 0, 0);
    EXPECT_EQ(litPixels(), 2 * 8 * 8);
}

TEST_F(SoftwareDrawing, AboutHalfOfTheParticlesAreDrawnEachStep)
{
    for (PARTICLE& p : particles) p = PARTICLE();
    particleTop = -1;
    // A fixed seed makes the choice of drawn particles the same in each run.
    seedEffectRandom(12345);
    // The 40 particles stand in 8 columns and 5 rows, 30 units apart. Glyphs of 8 x 16 therefore
    // neither overlap nor leave the page, and the lit pixels can be turned into a count of
    // particles.
    for (int i = 0; i < 40; i++) {
        ZENT_PARTICLE(static_cast<float>((i % 8) * 30 - 120), static_cast<float>((i / 8) * 30 - 80), 0, 0, 1, 1, 0, 0, 0,
                      0, 100, 0, 0, 0, 0, noGround, 0, 0, 0, 0, 1, 255, 255, 255, 255, 0, "\xDB");
    }
    ZENT_DRAWPARTICLES(0, 0);
    const int drawn = litPixels() / (8 * 16);
    // A remainder would mean a glyph was drawn in part, and the count above could not be relied
    // on.
    EXPECT_EQ(litPixels() % (8 * 16), 0);
    // Half of 40 is 20; the wide bounds, 9 to 31, allow for chance but rule out drawing none or
    // all of them.
    EXPECT_GT(drawn, 8);
    EXPECT_LT(drawn, 32);
    ZENT_CLEARPARTICLES();
}

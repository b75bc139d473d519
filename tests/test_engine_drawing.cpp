// The drawing parts of a whole engine start, the frame sync and the clear: the
// engine is brought up in this process with a 640 x 400 window (two pixels per
// engine unit), as the game does.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/shutdown.h"
#include "engine/core/startup.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/text.h"
#include "engine/graphics/texture.h"
#include "engine/platform/window.h"
#include "engine/graphics/quads.h"
#include "engine_window.h"
#include "reference_picture.h"

namespace {

constexpr int screenWidth = 640, screenHeight = 400;

// Window pixels of a buffer, top row first, as 0xRRGGBB.
std::vector<uint32_t> readBuffer(GLenum buffer) { return readWindowColours(screenWidth, screenHeight, buffer); }

class EngineDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!startDrawingEngine("test_engine_drawing", screenWidth, screenHeight)) {
            GTEST_SKIP() << "no display for the engine's window";
        }
        engine.debugFps = 0;
        engine.frameInterval = 0;
    }
};

}  // namespace

TEST_F(EngineDrawing, StartSetsUpTheThreeDScreenAndTheStoreTexture)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], screenWidth);
    EXPECT_EQ(viewport[3], screenHeight);
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_FLOAT_EQ(projection[11], -1);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));

    ASSERT_NE(engine.framebufferTexture, 0);
    const TEXTURE& slot = textures[engine.framebufferTexture];
    EXPECT_GE(slot.glName, 0);
    EXPECT_EQ(slot.frameWidth, static_cast<uint32_t>(screenWidth));
    EXPECT_EQ(slot.width, 1024u);

    // A quad drawn now lands where the engine's units say: two pixels per unit.
    ZENT_CLS(0, 0, 0, 255);
    ZENT_BOX(-10, -10, 10, 10, 7, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255);
    std::vector<uint32_t> pixels = readBuffer(GL_BACK);
    EXPECT_EQ(pixels[200 * screenWidth + 320], 0xFFFFFFu);
    EXPECT_EQ(pixels[179 * screenWidth + 320], 0u);
    EXPECT_EQ(pixels[180 * screenWidth + 300], 0xFFFFFFu);
    EXPECT_EQ(pixels[220 * screenWidth + 341], 0u);
}

TEST_F(EngineDrawing, FrameSyncPrintsTheFrameRateWhenAsked)
{
    // Top-left corner of the screen, where the counter goes.
    auto counterPixels = [](const std::vector<uint32_t>& pixels) {
        int lit = 0;
        for (int y = 0; y < 80; y++) {
            for (int x = 0; x < 120; x++) lit += pixels[y * screenWidth + x] != 0;
        }
        return lit;
    };
    // NOTE: the software OpenGL driver shows a frame by copying the back
    // buffer, which keeps it: what it holds after the sync is what was shown.
    ZENT_CLS(0, 0, 0, 255);
    ZENT_SYNC(0);
    EXPECT_EQ(counterPixels(readBuffer(GL_BACK)), 0);

    // A window manager or a mode change of another program on the shared
    // display can hand the window a fresh back buffer between frames; the
    // counter has to show in one of a few frames.
    engine.debugFps = 1;
    std::vector<uint32_t> shown;
    for (int attempt = 0; attempt < 5; attempt++) {
        ZENT_CLS(0, 0, 0, 255);
        ZENT_SYNC(0);
        shown = readBuffer(GL_BACK);
        if (counterPixels(shown) > 30) break;
    }
    EXPECT_GT(counterPixels(shown), 30);
    int litElsewhere = 0;
    for (int y = 100; y < screenHeight; y++) {
        for (int x = 0; x < screenWidth; x++) litElsewhere += shown[y * screenWidth + x] != 0;
    }
    EXPECT_EQ(litElsewhere, 0);
    EXPECT_NE(fontTexture, 0);

    // Nothing drawn, nothing shown: the counter alone does not make a frame.
    engine.frameDrawn = 0;
    ZENT_SYNC(0);
    EXPECT_EQ(engine.frameDrawn, 0);
}

// Menus draw each frame over a stored picture of an earlier one, counter
// included: the new digits must not let the old ones show through.
TEST_F(EngineDrawing, FrameRateCounterHidesTheDigitsUnderIt)
{
    auto counterArea = [](const std::vector<uint32_t>& pixels) {
        std::vector<uint32_t> area;
        for (int y = 0; y < 80; y++) area.insert(area.end(), &pixels[y * screenWidth], &pixels[y * screenWidth + 160]);
        return area;
    };
    engine.debugFps = 1;
    engine.frameskipActive = 0;
    // The rate stays as set: the next second's count is far away.
    engine.fpsTimer = 1e12;
    auto syncWithRate = [](int32_t rate, bool clear) {
        if (clear) ZENT_CLS(0, 0, 0, 255);
        engine.currentFps = rate;
        engine.frameDrawn = 1;
        ZENT_SYNC(0);
    };
    std::vector<uint32_t> clean, over;
    for (int attempt = 0; attempt < 5; attempt++) {
        syncWithRate(11, true);
        clean = counterArea(readBuffer(GL_BACK));
        syncWithRate(888, true);
        // The shown frame stays in the back buffer: drawn over, as a menu does.
        syncWithRate(11, false);
        over = counterArea(readBuffer(GL_BACK));
        if (over == clean) break;
    }
    EXPECT_EQ(over, clean);
    int lit = 0;
    for (uint32_t pixel : clean) lit += pixel != 0;
    EXPECT_GT(lit, 30);
    engine.fpsTimer = 0;
    engine.debugFps = 0;
}

TEST_F(EngineDrawing, ClearResetsCameraParticlesSpritesLightAndFog)
{
    ZENT_CAMERA(5, 6, 7, 30, 20, 0, 45);
    ZENT_PARTICLE(0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 100, 0, 0, 0, 0, noGround, 0, 0, 0, 0, 1, 255, 255, 255, 255, 0, "");
    ZENT_SPRITE(0, 0, 0, 1, 0, 5, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0xFFFFFFFFu, 0);
    ZENT_FOG(1, 0.5f, 255, 255, 255);
    ZENT_LIGHT(1, 0, 0, 0, 1, 255, 0, 0, 255);
    ZENT_BOX(-160, -100, 160, 100, 7, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255);

    ZENT_CLEAR();
    EXPECT_FLOAT_EQ(engine.cameraPosX, 0);
    EXPECT_FLOAT_EQ(engine.cameraYaw, 0);
    EXPECT_FLOAT_EQ(engine.cameraRoll, 0);
    EXPECT_EQ(particleTop, -1);
    EXPECT_EQ(particles[0].active, 0);
    EXPECT_EQ(spriteCount, 0);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    EXPECT_FLOAT_EQ(lightDiffuse[0], 1);
    EXPECT_FLOAT_EQ(lightPosition[0], -100);
    std::vector<uint32_t> pixels = readBuffer(GL_BACK);
    EXPECT_EQ(pixels[200 * screenWidth + 320], 0u);
    float clearColor[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    EXPECT_EQ(clearColor[3], 0);
}

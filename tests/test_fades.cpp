// The fade-in overlay run by the frame sync, the fade-outs and the buffer
// synchronisation, in a real window (the frame sync's buffer swap needs an
// opened screen, so every frame accumulates in the back buffer here).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "draw_support.h"
#include "engine/core/frame_pacing.h"
#include "engine/graphics/primitives.h"
#include "engine/screens/fades.h"
#include "log_capture.h"

namespace {

// The tests start fades, run frames with ZENT_SYNC and read pixels back from the window to compare
// colours. engine.fadeLevel is the state they share: ZENT_FADEIN sets it, each sync draws the
// overlay from it, and ZENT_FADEIN_COMPLETE answers 1 once the fade is over or a fade-out has
// cancelled it. It is cleared before and after each test so that no fade runs on into the next
// one. The frame interval is set to 0 for the many syncs these tests run.
class FadeTest : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        engine.fadeLevel = 0;
        engine.frameInterval = 0;
    }
    void TearDown() override { engine.fadeLevel = 0; }
};

// Compares red, green and blue one by one and ignores the top byte. The casts to int matter: an
// unsigned difference such as 0x7F - 0x80 would wrap round to a huge number instead of -1.
bool near(uint32_t rgb, uint32_t expected, int tolerance = 2)
{
    for (int shift : {16, 8, 0}) {
        if (std::abs(static_cast<int>((rgb >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > tolerance)
            return false;
    }
    return true;
}

}  // namespace

TEST_F(FadeTest, FadeInCompletesAfterItsFramesAndFadeOutStopsIt)
{
    ZENT_FADEIN(0, 1);
    int frames = 0;
    // The limit of 1000 ends the loop if the fade never completes, so the test fails on the count
    // instead of hanging.
    while (ZENT_FADEIN_COMPLETE() == 0 && frames < 1000) {
        ZENT_SYNC(0);
        frames++;
    }
    EXPECT_EQ(frames, 64);

    // Speed 0 never completes; a fade-out ends it at once.
    ZENT_FADEIN(1, 0);
    for (int i = 0; i < 100; i++) ZENT_SYNC(0);
    EXPECT_EQ(engine.fadeLevel, 255);
    EXPECT_EQ(ZENT_FADEIN_COMPLETE(), 0);
    ZENT_FADEOUT(0);
    EXPECT_EQ(ZENT_FADEIN_COMPLETE(), 1);
}

TEST_F(FadeTest, FadeInOverlayCoversTheFrameAtItsLevel)
{
    // At level 127 black covers 127/255 of the picture, so white drops to 255 - 127 = 128, or
    // 0x80. Level 256 + 127 = 383 has the same low byte and must look the same.
    struct { uint32_t background; int32_t kind, level, renderer; uint32_t expected; } cases[] = {
        {0x808080, 1, 255, 1, 0xFFFFFF},   // white
        {0x808080, 0, 255, 1, 0x000000},   // black
        {0x808080, 5, 255, 1, 0x000000},   // any other kind is black
        {0xFFFFFF, 0, 127, 1, 0x808080},   // half darkened
        {0xFFFFFF, 0, 256 + 127, 1, 0x808080},   // only the low 8 bits count
        {0x808080, 1, 0, 1, 0x808080},     // level 0 draws nothing
        {0x808080, 1, 255, 0, 0x808080},   // nor does the software renderer
    };
    for (auto c : cases) {
        clearScreen(0xFF000000u | c.background);
        engine.openglRenderer = c.renderer;
        // Cleared first so that the check at the end of the pass shows whether this one call drew
        // anything.
        engine.frameDrawn = 0;
        ZENT_FADEINDRAW(c.kind, c.level);
        // The renderer is switched only around the overlay call; the read-back and the next case
        // run with OpenGL on again.
        engine.openglRenderer = 1;
        for (auto [x, y] : {std::pair{-160, -100}, {0, 0}, {159, 99}}) {
            EXPECT_TRUE(near(rgbAt(x, y), c.expected)) << std::hex << rgbAt(x, y) << " kind " << c.kind << " level "
                                                       << std::dec << c.level << " at " << x << "," << y;
        }
        EXPECT_EQ(engine.frameDrawn, c.expected != c.background ? 1 : 0) << c.kind << " " << c.level;
    }
}

TEST_F(FadeTest, FadeInKeepsTheCameraSavedByAnOuterSuspend)
{
    ZENT_CAMERA(30, 40, 0, 30, 40, 100, 0);
    // The overlay is drawn while this suspend is still open. If it saved its own camera in the
    // same place, the restore below would bring back the wrong one instead of x 30 and target z
    // 100.
    ZENT_SUSPENDCAMERA();
    ZENT_FADEIN(0, 1);
    ZENT_SYNC(0);
    ZENT_RESTORECAMERA();
    EXPECT_FLOAT_EQ(engine.cameraPosX, 30);
    EXPECT_FLOAT_EQ(engine.cameraTargetZ, 100);
}

TEST_F(FadeTest, FadeOutsRunTheirFramesAndEndOnTheirColour)
{
    const int zoomFrames = static_cast<int>(zoomFadeLevels().size());
    // The centre value 0xFFFFFFFF is larger than any RGB colour and means that the colour is not
    // checked. Kinds -1, 5 and 7 end black like kind 0, and kind 4 runs the zoom levels on top of
    // the common frames.
    struct { int32_t kind; int frames; uint32_t centre; } cases[] = {
        {0, 3 + 52, 0x000000}, {1, 3 + 52, 0xFFFFFF}, {2, 3 + 52, 0xFF0000}, {7, 3 + 52, 0x000000},
        {-1, 3 + 52, 0x000000}, {3, 3 + 52, 0xFFFFFFFF}, {4, 3 + zoomFrames + 52, 0x000000},
        {5, 3 + 52, 0x000000},
    };
    for (auto c : cases) {
        clearScreen(0xFF4080C0u);
        // A fade-in is left running on purpose: the fade-out has to cancel it and leave fadeLevel
        // at 0.
        ZENT_FADEIN(0, 0.5f);
        const uint64_t before = engine.totalFrames;
        ZENT_FADEOUT(c.kind);
        EXPECT_EQ(engine.totalFrames - before, static_cast<uint64_t>(c.frames)) << c.kind;
        EXPECT_EQ(engine.fadeLevel, 0) << c.kind;
        // Kind 3 ends on a faint spinning picture: no plain colour to check.
        if (c.centre <= 0xFFFFFF) {
            EXPECT_TRUE(near(rgbAt(0, 0), c.centre, 8)) << c.kind << " " << std::hex << rgbAt(0, 0);
        }
        // The captured picture is released again.
        EXPECT_EQ(ZENT_FREETEXTURE(), engine.framebufferTexture + 1) << c.kind;
    }
    // The zoom fade's first phase grows by a tenth and one each frame.
    std::vector<int32_t> levels = zoomFadeLevels();
    EXPECT_EQ((std::vector<int32_t>(levels.begin(), levels.begin() + 5)), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_LT(levels.back(), 256);
    // The list stops at the last level below 256. From 231 the next would be 254 + 1 = 255 and
    // still belong to it; from 232 it is 255 + 1 = 256, so the last level is at least 232.
    EXPECT_GE(roundToInt(levels.back() * 1.1) + 1, 256);
    // The alpha runs ahead of the level but has a ceiling: one and a half times 255 would be 382,
    // yet the result stays at 255.
    EXPECT_EQ(blackFadeAlpha(100), 150);
    EXPECT_EQ(blackFadeAlpha(255), 255);
}

TEST_F(FadeTest, BufferSynchronisationKeepsThePictureInPlace)
{
    // Red fills the top left quarter and green a smaller block at the bottom right, on blue. The
    // picture is lopsided, so a flip or a shift by one pixel changes a colour at the edges read
    // below.
    auto paint = [] {
        clearScreen(0xFF0000FFu);
        ZENT_BOX(-160, -100, 0, 0, 7, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255);
        ZENT_BOX(100, 50, 160, 100, 7, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255);
        enableTexturing();
    };
    struct { const char* name; void (*sync)(); } variants[] = {
        {"SYNCBUFFERS2", ZENT_SYNCBUFFERS2}, {"SYNCBUFFERS__", ZENT_SYNCBUFFERS__}, {"SYNCBUFFERS_", ZENT_SYNCBUFFERS_},
    };
    for (auto v : variants) {
        paint();
        // A value other than 0 shows which variants reset the counter: ZENT_SYNCBUFFERS_ must
        // leave it at 3, the other two must clear it.
        engine.slowSeconds = 3;
        // A new capture for each variant keeps the message of ZENT_SYNCBUFFERS2, the only one
        // expected to log it, out of the other variants' text.
        LogCapture log(true);
        v.sync();
        EXPECT_EQ(rgbAt(-160, -100), 0xFF0000u) << v.name;
        EXPECT_EQ(rgbAt(-1, -1), 0xFF0000u) << v.name;
        EXPECT_EQ(rgbAt(0, 0), 0x0000FFu) << v.name;
        EXPECT_EQ(rgbAt(100, 50), 0x00FF00u) << v.name;
        EXPECT_EQ(rgbAt(159, 99), 0x00FF00u) << v.name;
        EXPECT_EQ(rgbAt(99, 49), 0x0000FFu) << v.name;
        const bool logged = log.text().find("Screen : Syncing buffers...") != std::string::npos;
        EXPECT_EQ(logged, v.sync == ZENT_SYNCBUFFERS2) << v.name;
        EXPECT_EQ(engine.slowSeconds, v.sync == ZENT_SYNCBUFFERS_ ? 3 : 0) << v.name;
    }
}

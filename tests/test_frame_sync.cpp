// The frame sync on a real window under the X display: pacing to the target
// rate, automatic and forced frame skipping, the waiting routines, window
// events, and keys and the pointer sent to the window through XTEST.
//
// The window lives on an X server of its own (Xvfb on a free display number),
// so that windows of tests running beside these cannot take the keys and the
// pointer sent to it.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/shutdown.h"
#include "engine/core/startup.h"
#include "engine/input/input_polling.h"
#include "engine/platform/system.h"
#include "engine/platform/window.h"
#include "log_capture.h"
#include "private_display.h"
#include "test_support.h"
#include "engine_window.h"

namespace {

// The engine in this process: a 640 x 400 window (scale 2) on a private display.
bool startEngine()
{
    static bool started = false;
    if (started) return true;
    if (!startPrivateDisplay()) return false;
    openEngineWindow({"test_frame_sync", "-quiet", "-window", "-res", "640", "400"});
    started = true;
    return true;
}

class FrameSync : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startEngine()) << "these tests need Xvfb";
        engine.frameskipMode = -1;
        engine.frameskipActive = 0;
        engine.skipThisFrame = 0;
        engine.slowSeconds = 0;
    }
};

void drawnFrame()
{
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    engine.frameDrawn = 1;
    ZENT_SYNC(0);
}

bool xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv, {}, 20).exitCode == 0;
}

std::string windowId() { return std::to_string(static_cast<uint32_t>(engine.windowXid)); }

// Runs frames until `done` holds, at most `limit` of them; returns whether it did.
bool framesUntil(const std::function<bool()>& done, int limit = 120)
{
    for (int i = 0; i < limit; i++) {
        ZENT_SYNC(0);
        if (done()) return true;
    }
    return false;
}

void drainWindowEvents()
{
    ZENT_SYNC(0);
    while (windowTakeEvent() != WindowEvent::Empty) {
    }
    while (!windowReadKey().empty()) {
    }
}

}  // namespace

TEST_F(FrameSync, FramesArePacedNearTheTargetRate)
{
    EXPECT_EQ(engine.targetFps, 60);
    drawnFrame();
    const int frames = 90;
    double begin = platformTimer();
    for (int i = 0; i < frames; i++) drawnFrame();
    double elapsed = platformTimer() - begin;
    // Never faster than the target; slower only by what a loaded machine costs.
    EXPECT_GE(elapsed, frames / 60.0 - 0.01);
    EXPECT_LT(elapsed, frames / 60.0 * 3);
    EXPECT_GE(ZENT_FPS(), 20);
    EXPECT_LE(ZENT_FPS(), 62);

    // The retrace wait and the interval thread pace the same way.
    for (int32_t method : {1, 2}) {
        engine.altSync = method;
        drawnFrame();
        begin = platformTimer();
        for (int i = 0; i < 30; i++) drawnFrame();
        elapsed = platformTimer() - begin;
        EXPECT_GE(elapsed, 29 / 60.0 - 0.01) << method;
        EXPECT_LT(elapsed, 30 / 60.0 * 3) << method;
    }
    engine.altSync = 0;

    // Without a limit the frames run as fast as they can.
    engine.frameInterval = 0;
    begin = platformTimer();
    for (int i = 0; i < frames; i++) ZENT_SYNC(0);
    EXPECT_LT(platformTimer() - begin, frames / 60.0 / 2);
    engine.frameInterval = 1.0 / 60;
}

TEST_F(FrameSync, AutomaticFrameSkipAfterFiveSlowSeconds)
{
    // Each step makes ZENT_SYNC close a second in which `counted` frames were counted.
    auto second = [](int counted) {
        engine.fpsTimer = platformTimer() - 1.5;
        engine.framesThisSecond = counted - 1;
        ZENT_SYNC(0);
    };
    engine.frameskipMode = 0;
    LogCapture log(true);
    for (int i = 0; i < 4; i++) second(47);
    EXPECT_EQ(engine.slowSeconds, 4);
    EXPECT_EQ(engine.frameskipActive, 0);
    second(48);   // 48 of 60 is fast enough and starts the count again
    EXPECT_EQ(engine.slowSeconds, 0);
    EXPECT_EQ(engine.currentFps, 48);
    for (int i = 0; i < 4; i++) second(30);
    EXPECT_EQ(engine.frameskipActive, 0);
    second(30);
    EXPECT_EQ(engine.frameskipActive, 1);
    EXPECT_EQ(engine.slowSeconds, 0);
    EXPECT_NE(log.text().find("DEBUG:        Screen : Too slow : Frameskip enabled!\n"), std::string::npos);
    second(60);   // never switched off again
    EXPECT_EQ(engine.frameskipActive, 1);
    EXPECT_EQ(ZENT_FPS(), 30);

    // Only the automatic mode counts slow seconds.
    engine.frameskipActive = 0;
    for (int mode : {-1, 1}) {
        engine.frameskipMode = mode;
        for (int i = 0; i < 6; i++) second(10);
        EXPECT_EQ(engine.frameskipActive, 0) << mode;
        EXPECT_EQ(engine.slowSeconds, 0) << mode;
    }
}

TEST_F(FrameSync, SkippedFramesAlternateAndForceShowsOne)
{
    engine.frameskipActive = 1;
    struct { int force; int skipAfter; int drawnAfter; } steps[] = {
        {0, 1, 1},   // hidden: the drawing waits
        {0, 0, 0},   // shown
        {0, 1, 1},
        {1, 0, 0},   // would be hidden, forced visible
        {0, 1, 1},   // and the alternation restarts from there
        {0, 0, 0},
    };
    for (auto step : steps) {
        engine.frameDrawn = 1;
        ZENT_SYNC(step.force);
        EXPECT_EQ(engine.skipThisFrame, step.skipAfter);
        EXPECT_EQ(engine.frameDrawn, step.drawnAfter);
    }
    struct { int counted; int shown; } rates[] = {{59, 30}, {61, 30}, {63, 32}, {0, 0}};
    for (auto rate : rates) {
        engine.currentFps = rate.counted;
        EXPECT_EQ(ZENT_FPS(), rate.shown) << rate.counted;
    }
}

TEST_F(FrameSync, DelayRunsFramesAndForgetsSlowness)
{
    uint64_t before = engine.totalFrames;
    engine.slowSeconds = 3;
    ZENT_DELAY(0);
    EXPECT_EQ(engine.totalFrames, before);
    EXPECT_EQ(engine.slowSeconds, 0);
    engine.slowSeconds = 2;
    ZENT_DELAY(3);
    EXPECT_EQ(engine.totalFrames, before + 3);
    EXPECT_EQ(engine.slowSeconds, 0);
}

TEST(FrameTimes, FramesToMinutes)
{
    struct { int32_t fps; int32_t frames; const char* text; } cases[] = {
        {60, 3725, "1:02.08"}, {60, 59, "0:00.98"}, {60, 0, "0:00.00"}, {60, 216000, "60:00.00"},
        {0, 3725, "1:02.08"},   // no target rate counts as 60
        {50, 3725, "1:14.50"}, {30, 1, "0:00.03"},
    };
    for (auto c : cases) {
        engine.targetFps = c.fps;
        EXPECT_EQ(ZENT_FRAMES2MINUTES(c.frames), c.text) << c.fps << " " << c.frames;
    }
    engine.targetFps = 60;
    engine.totalFrames = (1ull << 32) + 3725;   // the low 32 bits of the run's count
    EXPECT_EQ(ZENT_FRAMES2MINUTES(-999), "1:02.08");
    engine.totalFrames = 0;
}

// NOTE: the engine ends the program on a close request from ZENT_INIT on; the
// event queue holds one only while no one has taken that over, as here.
TEST_F(FrameSync, CloseWindowTakesOneEventAtATime)
{
    windowSetCloseHandler(nullptr);
    ASSERT_TRUE(xdotool({"mousemove", "--window", windowId(), "20", "20"}));
    drainWindowEvents();
    EXPECT_EQ(ZENT_CLOSEWINDOW(), 0);   // nothing pending

    ASSERT_TRUE(xdotool({"key", "x"}));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // The key press is queued before the close request arrives.
    ASSERT_TRUE(framesUntil([] { return true; }, 1));
    for (int i = 0; i < 20; i++) ZENT_SYNC(0);
    SDL_PushEvent(&quit);
    ZENT_SYNC(0);
    int closes = 0, others = 0;
    for (int i = 0; i < 50; i++) {
        int32_t result = ZENT_CLOSEWINDOW();
        if (result == -1) {
            closes++;
            break;
        }
        others++;
    }
    EXPECT_EQ(closes, 1);
    EXPECT_GE(others, 1);   // the key's press and release were taken first
    EXPECT_EQ(ZENT_CLOSEWINDOW(), 0);
    windowSetCloseHandler(endOnCloseButton);
}

TEST_F(FrameSync, KeysReachButtonsAsPressedHeldReleased)
{
    ASSERT_TRUE(xdotool({"mousemove", "--window", windowId(), "20", "20"}));
    drainWindowEvents();
    struct { const char* key; int32_t button; } cases[] = {
        {"comma", 1},    // player 1's bound key for button 1
        {"Return", 1},   // Enter backs up button 1
        {"l", 4},
    };
    for (auto c : cases) {
        ASSERT_TRUE(framesUntil([] { return ZENT_BUTTON(1, -1) == 0; }));
        ASSERT_TRUE(xdotool({"keydown", c.key}));
        std::vector<int32_t> states;
        ASSERT_TRUE(framesUntil([&] { states.push_back(ZENT_BUTTON(1, c.button)); return states.back() != 0; }))
            << c.key;
        ZENT_SYNC(0);
        states.push_back(ZENT_BUTTON(1, c.button));
        ZENT_SYNC(0);
        states.push_back(ZENT_BUTTON(1, c.button));
        ASSERT_TRUE(xdotool({"keyup", c.key}));
        ASSERT_TRUE(framesUntil([&] { return ZENT_BUTTON(1, c.button) == 0; })) << c.key;
        // The first state seen after the press is 1, the later ones 2.
        ASSERT_GE(states.size(), 3u);
        EXPECT_EQ(states[states.size() - 3], 1) << c.key;
        EXPECT_EQ(states[states.size() - 2], 2) << c.key;
        EXPECT_EQ(states[states.size() - 1], 2) << c.key;
    }

    // The arrows feed player 1's first axis; the keypad reads the same code.
    ASSERT_TRUE(xdotool({"keydown", "Left"}));
    EXPECT_TRUE(framesUntil([] { return ZENT_AXIS(1, 1, 0.5f) == -1.0; }));
    EXPECT_EQ(ZENT_AXISDIR(1, 0.5f), 7);
    ASSERT_TRUE(xdotool({"keyup", "Left"}));
    EXPECT_TRUE(framesUntil([] { return ZENT_AXIS(1, 1, 0.5f) == 0.0; }));
}

TEST_F(FrameSync, WaitKeyReleaseAndKeyPause)
{
    ASSERT_TRUE(xdotool({"mousemove", "--window", windowId(), "20", "20"}));
    drainWindowEvents();
    uint64_t before = engine.totalFrames;
    ZENT_WAITKEYRELEASE();   // nothing held: one frame
    EXPECT_EQ(engine.totalFrames, before + 1);

    // Waiting keys cost one frame however many there are: the first frame
    // empties the buffer, the next finds it empty. (Taking one a frame, the
    // keys a stretch of play leaves there held a pause menu back for seconds.)
    ASSERT_TRUE(xdotool({"type", "abcdefghijklmnopqrstuvwxyz"}));
    ASSERT_TRUE(framesUntil([] { return engine.mouseButtons == 0; }, 10));
    for (int i = 0; i < 10; i++) ZENT_SYNC(0);
    before = engine.totalFrames;
    ZENT_WAITKEYRELEASE();
    EXPECT_EQ(engine.totalFrames, before + 2);

    // ZENT_KEYPAUSE returns once a key came and went again.
    ASSERT_EQ(system(("(sleep 0.5; /usr/bin/xdotool key space) >/dev/null 2>&1 &")), 0);
    double begin = platformTimer();
    engine.slowSeconds = 2;
    ZENT_KEYPAUSE();
    EXPECT_GT(platformTimer() - begin, 0.3);
    EXPECT_EQ(engine.slowSeconds, 0);
    EXPECT_EQ(ZENT_BUTTON(1, 3), 0);
}

TEST_F(FrameSync, PointerPositionClicksAndIdleHiding)
{
    ASSERT_TRUE(xdotool({"mousemove", "--window", windowId(), "480", "100"}));
    // Window pixels become virtual units around the centre, y growing up.
    EXPECT_TRUE(framesUntil([] { return ZENT_MOUSEX() == 80 && ZENT_MOUSEY() == -50; }));
    EXPECT_EQ(engine.mouseY, 50);
    EXPECT_EQ(engine.mouseRawX, 480);
    EXPECT_EQ(engine.mouseHidden, 0);

    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    EXPECT_TRUE(framesUntil([] { return engine.mouseButtons == 1; }));
    EXPECT_EQ(ZENT_MOUSEBUTTON(0), 1);
    EXPECT_EQ(ZENT_MOUSEBUTTON(0), 2);
    EXPECT_EQ(ZENT_MOUSEBUTTON(-1), 1);
    ZENT_SYNC(0);
    EXPECT_EQ(ZENT_MOUSEBUTTON(0), 2);   // the latch holds while the button is down
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    EXPECT_TRUE(framesUntil([] { return engine.mouseButtons == 0; }));
    EXPECT_EQ(ZENT_MOUSEBUTTON(0), 0);
    EXPECT_EQ(engine.mouseClick(0), 0);

    // A still pointer hides after 240 idle frames; moving it shows it again.
    engine.mouseIdle = 238;
    ZENT_SYNC(0);
    EXPECT_EQ(engine.mouseHidden, 0);
    ZENT_SYNC(0);
    EXPECT_EQ(engine.mouseIdle, 240);
    EXPECT_EQ(engine.mouseHidden, 1);
    EXPECT_EQ(ZENT_MOUSECLIP(), 1);
    ASSERT_TRUE(xdotool({"mousemove", "--window", windowId(), "300", "200"}));
    EXPECT_TRUE(framesUntil([] { return engine.mouseHidden == 0; }));
    EXPECT_EQ(engine.mouseIdle, 0);
    EXPECT_EQ(ZENT_MOUSEX(), -10);
    EXPECT_EQ(ZENT_MOUSEY(), 0);

    // Touch-screen mode counts idle frames by ten while no button is held.
    ZENT_MOUSETOUCHSCREEN(1);
    ZENT_SYNC(0);
    ZENT_SYNC(0);
    EXPECT_EQ(engine.mouseIdle, 20);
    ZENT_MOUSETOUCHSCREEN(0);
}

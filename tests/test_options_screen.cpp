// The options screen on the engine's own window, driven by keys sent through
// XTEST from a helper thread that watches the page's state: each option's
// effect on the running game and on the configuration file's bytes, the
// switch between window and full screen, rebinding a key with its swap and
// rolling the ball with the new key, and a file that cannot be written.
// Needs Xvfb and xdotool.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "engine/audio/audio_device.h"
#include "engine/core/config_file.h"
#include "engine/core/display.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/screen_note.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/primitives.h"
#include "engine/input/input_devices.h"
#include "engine/input/input_polling.h"
#include "engine/input/rebinding.h"
#include "engine/platform/window.h"
#include "engine/screens/menus.h"
#include "game/level_loop.h"
#include "game/options_screen.h"
#include "game/player.h"
#include "level_fixture.h"
#include "modal_driver.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

const std::string handWritten =
    "# vokri, my way\n"
    "[CONFIG]\n"
    "; keep it quiet\n"
    "musicvolume=6\n"
    "frobnicate=3\n"
    "\n"
    "[EXTRA]\n"
    "note=mine\n";

class OptionsScreen : public LevelTest {
protected:
    std::string savedConfig;

    void SetUp() override
    {
        LevelTest::SetUp();
        ASSERT_TRUE(startEngine("test_options_screen")) << "these tests need Xvfb";
        menuColour = -1;
        ZENT_MOUSEHIDE();
        savedConfig = configPath;
        configPath = folder + "/vokri.conf";
        writeFile(configPath, handWritten);
    }

    void TearDown() override
    {
        configPath = savedConfig;
        LevelTest::TearDown();
    }
};

// Taps a key on the page once it takes keys, and waits for `seen`.
bool tapOnPage(const std::string& key, const std::function<bool()>& seen)
{
    return waitFor([] { return watched(optionPageReady) == 1; }) && tapFrames(key) && waitFor(seen);
}

// A key for a row that waits: held until the row has it, and pressed anew
// if five seconds go by without it, as a press can go missing between a
// busy X server and a game at a few frames a second; the row takes only the
// first press that reaches it.
bool bindKey(const std::string& key)
{
    for (int32_t attempt = 0; attempt < 4; attempt++) {
        xdotool({"keydown", key});
        const bool taken = waitFor([] { return watched(optionPageWaiting) == 0; }, 500);
        xdotool({"keyup", key});
        if (taken) return true;
    }
    return false;
}

// Enter on a row of the Controls page: it then waits for a key.
bool startWaiting()
{
    return tapOnPage("Return", [] { return watched(optionPageWaiting) == 1; });
}

// Opens page n (1 Picture, 2 Sound, 3 Controls, 4 Game) from the options list.
bool openPage(int32_t n)
{
    if (!waitFor(menuReady)) return false;
    while (watched(menuSelection) != n) {
        const int32_t next = watched(menuSelection) % 5 + 1;
        if (!press("Down", [next] { return watched(menuSelection) == next; })) return false;
    }
    return press("Return", [] { return watched(menuOpen) == 0; }) && waitFor([] { return watched(optionPageOpen) == 1; });
}

// Runs a screen on this thread while `steps` drive it from another; when the
// steps give up, Escape is pressed until the screen has ended, so that a
// failing test ends instead of waiting for ever.
template <typename Screen>
void driven(Screen screen, const std::function<void()>& steps)
{
    std::atomic<bool> ended{false};
    std::thread driver([&] {
        steps();
        while (!ended) tap("Escape", 100);
    });
    screen();
    ended = true;
    driver.join();
}

bool toRow(int32_t row)
{
    if (!waitFor([] { return watched(optionPageReady) == 1; })) return false;
    while (watched(optionPageRow) != row) {
        const int32_t next = watched(optionPageRow) + 1;
        if (!press("Down", [next] { return watched(optionPageRow) == next; })) return false;
    }
    return true;
}

bool leavePage()
{
    return tapOnPage("Escape", [] { return watched(optionPageOpen) == 0; });
}

bool leaveOptions()
{
    return waitFor(menuReady) && press("Escape", [] { return watched(menuOpen) == 0; });
}

}  // namespace

TEST_F(OptionsScreen, PictureAndSoundChangeTheRunningGameAndKeepTheFilesOtherBytes)
{
    struct Seen {
        int32_t fullWidth = 0, windowWidth = 0, sizedWidth = 0, counter = 0, music = 0, effects = 0, muted = -1;
        bool steps = false;
    } seen;
    const int32_t startWidth = engine.screenWidth;
    setSoundLevels(10, 6, 1);
    driven([] { runOptions(); }, [&] {
        if (!openPage(1)) return;
        // Display: full screen and back, each at once.
        if (!press("Right", [] { return watched(engine.fullscreen) == 1; })) return;
        seen.fullWidth = watched(engine.screenWidth);
        if (!press("Left", [] { return watched(engine.fullscreen) == 0; })) return;
        seen.windowWidth = watched(engine.screenWidth);
        // The window size: the next size of the list.
        if (!toRow(1)) return;
        if (!press("Right", [startWidth] { return watched(engine.screenWidth) != startWidth; })) return;
        seen.sizedWidth = watched(engine.screenWidth);
        if (!toRow(4)) return;
        if (!press("Right", [] { return watched(engine.debugFps) == 1; })) return;
        seen.counter = 1;
        if (!leavePage() || !openPage(2)) return;
        if (!press("Left", [] { return watched(musicLevel) == 5; })) return;
        seen.music = watched(musicLevel);
        if (!toRow(1) || !press("Left", [] { return watched(sfxLevel) == 9; })) return;
        seen.effects = watched(sfxLevel);
        if (!toRow(2) || !press("Right", [] { return watched(soundOn) == 0; })) return;
        seen.muted = watched(soundOn);
        seen.steps = leavePage() && leaveOptions();
    });

    ASSERT_TRUE(seen.steps);
    EXPECT_EQ(seen.fullWidth, engine.desktopWidth);
    EXPECT_EQ(seen.windowWidth, startWidth);
    EXPECT_GT(seen.sizedWidth, startWidth);
    EXPECT_EQ(engine.scaleX, static_cast<float>(engine.screenWidth) / 320.0f);
    EXPECT_EQ(seen.counter, 1);
    EXPECT_EQ(seen.music, 5);
    EXPECT_EQ(seen.effects, 9);
    // Sound off: the mixer plays at 0, the levels wait for it to come back.
    EXPECT_EQ(seen.muted, 0);
    EXPECT_FLOAT_EQ(musicVolume, 0.0f);
    EXPECT_FLOAT_EQ(sfxVolume, 0.0f);

    const std::string file = readFile(configPath);
    const std::string size = std::to_string(windowedWidth) + "x" + std::to_string(windowedHeight);
    EXPECT_EQ(file, "# vokri, my way\n"
                    "[CONFIG]\n"
                    "sound=off\n"
                    "sfxvolume=9\n"
                    "debugfps=on\n"
                    "windowsize=" + size + "\n"
                    "fullscreen=off\n"
                    "; keep it quiet\n"
                    "musicvolume=5\n"
                    "frobnicate=3\n"
                    "\n"
                    "[EXTRA]\n"
                    "note=mine\n");
    setSoundLevels(10, 10, 1);
    engine.debugFps = 0;
    windowedWidth = startWidth;
    windowedHeight = 400;
    changeScreenMode(0);
}

TEST_F(OptionsScreen, AltEnterAndF11SwitchTheScreenFromAMenu)
{
    bool seenFull = false, seenWindow = false;
    int32_t result = 0;
    driven([&] { result = ZENT_MENU(0, 0, "", "Start,Quit", -999); }, [&] {
        if (!waitFor(menuReady)) return;
        xdotool({"key", "alt+Return"});
        seenFull = waitFor([] { return watched(engine.fullscreen) == 1; });
        tap("F11");
        seenWindow = waitFor([] { return watched(engine.fullscreen) == 0; });
        press("Escape", [] { return watched(menuOpen) == 0; });
    });
    // The Enter of Alt+Enter must not choose the highlighted item.
    EXPECT_TRUE(seenFull);
    EXPECT_TRUE(seenWindow);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(INIGETSTRING(readFile(configPath), "CONFIG", "fullscreen", ""), "off");
}

TEST_F(OptionsScreen, ARebindingSwapsATakenKeyAndTheBallRollsWithTheNewKey)
{
    applyDefaultKeys(1);
    std::string swapNote;
    int32_t stage = 0;
    driven([] { runOptions(); }, [&] {
        if (!openPage(3)) return;
        // Left (row 1) gets "a".
        if (stage = 1; !toRow(1) || !startWaiting()) return;
        if (stage = 2; !bindKey("a")) return;
        // Jump 1 (row 5) gets "l", which jump 4 had: jump 4 gets ",".
        if (stage = 3; !toRow(5) || !startWaiting()) return;
        if (stage = 4; !bindKey("l")) return;
        // Escape while waiting keeps the key.
        if (stage = 5; !startWaiting()) return;
        if (stage = 6; !press("Escape", [] { return watched(optionPageWaiting) == 0; })) return;
        if (stage = 7; leavePage() && leaveOptions()) stage = 8;
    });
    ASSERT_EQ(stage, 8);
    // The note of the swap is still on show.
    swapNote = currentNote();
    EXPECT_EQ(swapNote, "Swapped: Jump 4 now has ,");
    EXPECT_EQ(actionKeyText(1, ControlAction::Left), "A");
    EXPECT_EQ(actionKeyText(1, ControlAction::Jump1), "L");
    EXPECT_EQ(actionKeyText(1, ControlAction::Jump4), ",");
    const std::string file = readFile(configPath);
    EXPECT_EQ(INIGETSTRING(file, "P1INPUT", "left", ""), "A");
    EXPECT_EQ(INIGETSTRING(file, "P1INPUT", "button1", ""), "L");
    EXPECT_EQ(INIGETSTRING(file, "P1INPUT", "button4", ""), ",");
    EXPECT_EQ(file.substr(0, handWritten.size()), handWritten);

    // The ball rolls left while "a" is held.
    load({"            ", "     x      ", "############"});
    standAt(6, 1);
    const double from = player.x;
    // The key event reaches the game when the X server sends it, which on a
    // busy machine may be many frames after xdotool returns: roll until the
    // ball has gone, for at most ten seconds of frames.
    xdotool({"keydown", "a"});
    for (int i = 0; i < 600 && player.x >= from - 8; i++) {
        ZENT_SYNC(0);
        updateLevelFrame(readLevelInput());
    }
    xdotool({"keyup", "a"});
    EXPECT_LT(player.x, from - 8);
    resetControls(1);
}

// The key that Cancel shares with Jump 2 ("." by default) is a key like any
// other while a row waits: it binds, and does not give the wait up.
TEST_F(OptionsScreen, TheCancelKeyCanBeBound)
{
    applyDefaultKeys(1);
    ASSERT_EQ(actionKeyText(1, ControlAction::Jump2), ".");
    int32_t stage = 0;
    driven([] { runOptions(); }, [&] {
        if (!openPage(3)) return;
        // Jump 1 (row 5) gets ".", which Jump 2 and Cancel have.
        if (stage = 1; !toRow(5) || !startWaiting()) return;
        if (stage = 2; !bindKey("period")) return;
        if (stage = 3; leavePage() && leaveOptions()) stage = 4;
    });
    ASSERT_EQ(stage, 4);
    EXPECT_EQ(actionKeyText(1, ControlAction::Jump1), ".");
    EXPECT_EQ(actionKeyText(1, ControlAction::Jump2), ",");
    EXPECT_EQ(actionKeyText(1, ControlAction::Cancel), ",");
    applyDefaultKeys(1);
}

TEST_F(OptionsScreen, AFileThatCannotBeWrittenIsSaidAndTheSettingHolds)
{
    configPath = folder + "/no such folder/vokri.conf";
    engine.debugFps = 0;
    std::string note;
    bool steps = false;
    driven([] { runOptions(); }, [&] {
        if (!openPage(1) || !toRow(4)) return;
        if (!press("Right", [] { return watched(engine.debugFps) == 1; })) return;
        note = currentNote();
        steps = leavePage() && leaveOptions();
    });
    ASSERT_TRUE(steps);
    EXPECT_EQ(note, "Could not save the settings: No such file or directory");
    EXPECT_EQ(engine.debugFps, 1);
    engine.debugFps = 0;
}

namespace {

// One pixel of the window as the X server shows it, as 0xRRGGBB.
uint32_t shownPixel(int x, int y)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0xFFFFFFFFu;
    uint32_t pixel = 0xFFFFFFFFu;
    const Window window = static_cast<Window>(ZENT_GETWINDOWXID());
    if (XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap)) {
        pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixel;
}

void box(float x1, float y1, float x2, float y2, int32_t r, int32_t g, int32_t b)
{
    ZENT_SUSPENDCAMERA();
    ZENT_BOX(x1, y1, x2, y2, 0, r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b, 255);
    ZENT_RESTORECAMERA();
}

}  // namespace

TEST_F(OptionsScreen, TheListStandsOverItsScreenDarkenedWithoutTheMenuItCameFrom)
{
    // A white screen, taken before a menu (the red patch, away from the
    // options' list) is drawn over it and shown.
    box(-160, -100, 160, 100, 255, 255, 255);
    const ScreenPicture screen;
    box(-130, -95, -50, -65, 255, 0, 0);
    ZENT_SYNC(0);
    const int x = 180, y = 40;  // inside the patch
    uint32_t underList = 0;
    bool steps = false;
    driven([&] { runOptions(screen); }, [&] {
        if (!waitFor(menuReady)) return;
        underList = shownPixel(x, y);
        steps = leaveOptions();
    });
    ASSERT_TRUE(steps);
    // Under the list: the white screen darkened evenly, no red of the menu.
    const uint32_t red = underList >> 16, green = underList >> 8 & 0xFF, blue = underList & 0xFF;
    EXPECT_EQ(red, green) << std::hex << underList;
    EXPECT_EQ(green, blue) << std::hex << underList;
    EXPECT_GT(green, 0u);
    EXPECT_LT(green, 80u);
    // Left, the screen comes back as it was taken, for the menu that follows.
    EXPECT_EQ(shownPixel(x, y), 0xFFFFFFu);
}

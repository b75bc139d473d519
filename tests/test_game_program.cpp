// The game program as it is started from its folder: the credits, the title,
// its menu and the level-start panel passed with button 1 (keys held through
// xdotool), level 1 on the screen, the ball steered with the keyboard, and
// the end on the window's close button. Needs an X display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "x_window_search.h"

// NOTE: after the test framework: Xlib defines macros (None, Bool, Status)
// that clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int width = 640, height = 400;

int litPixels(const std::vector<uint32_t>& pixels)
{
    int lit = 0;
    for (uint32_t pixel : pixels) lit += pixel != 0;
    return lit;
}

int differingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) count += a[i] != b[i];
    return count;
}

void xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    runProgram(argv, {}, 20);
}

// What the helper saw of the running game.
struct Watch {
    bool found = false;
    bool titleSeen = false;  // the title's colourful short title came up
    int presses = 0;         // button presses it took to get into the level
    int litAtStart = 0;      // pixels of the level's first picture that are not black
    int changedByKeys = 0;   // pixels that changed while the ball rolled right
    bool closeSent = false;
};

// The HUD's first title, "LEVEL", in the top left corner.
bool hudShown(const std::vector<uint32_t>& pixels)
{
    if (pixels.size() < static_cast<size_t>(width * height)) return false;
    int lit = 0;
    for (int y = 0; y < 16; y++) {
        for (int x = 70; x < 130; x++) lit += pixels[static_cast<size_t>(y * width + x)] != 0;
    }
    return lit > 40;
}

// Holds a key down long enough for the game's once-a-frame look at the keys.
void pressKey(const std::string& window, const std::string& key)
{
    xdotool({"keydown", "--window", window, key});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    xdotool({"keyup", "--window", window, key});
}

// Waits for the game's window; presses button 1 (the comma key) about once
// a second, through the title, its menu ("New Game" is highlighted) and the
// level-start panel, until the level fills the screen; rolls the ball to the
// right with the arrow key until the view has moved, then asks the window to
// close as its close button does.
void watchGame(Watch& watch)
{
    XSetErrorHandler(ignoreXErrors);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    Window window = 0;
    for (int i = 0; i < 300 && !window; i++) {
        window = findWindow(display, DefaultRootWindow(display), "VOKRI");
        if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    watch.found = window != 0;
    if (window) {
        const std::string id = std::to_string(window);
        std::vector<uint32_t> start;
        for (int i = 0; i < 60; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(900));
            start = windowPixels(display, window, width, height);
            watch.titleSeen = watch.titleSeen || yellowPixels(start) > 100;
            // The level: a lit screen under the HUD (the title and its menu
            // have no HUD; the panels have one over a black screen).
            if (watch.titleSeen && hudShown(start) && litPixels(start) > width * height / 3) break;
            if (!watch.titleSeen) continue;
            xdotool({"windowfocus", "--sync", id});
            pressKey(id, "comma");
            watch.presses++;
        }
        // The picture that showed the level is the one the roll is compared
        // with: a slow machine may still be fading a moment later.
        watch.litAtStart = litPixels(start);
        // The arrow is held until the view has moved on or ten seconds have
        // gone: on a machine busy with other tests the game may draw only a
        // few frames a second, and the ball starts from rest.
        xdotool({"keydown", "--window", id, "Right"});
        for (int i = 0; i < 40 && watch.changedByKeys <= width * height / 10; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            watch.changedByKeys = differingPixels(start, windowPixels(display, window, width, height));
        }
        xdotool({"keyup", "--window", id, "Right"});

        watch.closeSent = sendCloseRequest(display, window);
    }
    XCloseDisplay(display);
}

TEST(GameProgram, ShowsLevel1AndEndsOnTheCloseButton)
{
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    Watch watch;
    std::thread watcher(watchGame, std::ref(watch));
    // "-res" ends the reading of the command line: it comes last.
    RunResult run = runProgram({gameProgram(), "-window", "-nosound", "-novsync", "-res", std::to_string(width),
                                std::to_string(height)},
                               {}, 120);
    watcher.join();

    ASSERT_TRUE(watch.found) << run.out;
    const std::string seen = "presses " + std::to_string(watch.presses) + ", lit " +
                             std::to_string(watch.litAtStart) + ", changed " + std::to_string(watch.changedByKeys);
    EXPECT_TRUE(watch.titleSeen) << seen;
    EXPECT_GE(watch.presses, 3) << seen;   // the title, "New Game" and the level-start panel
    EXPECT_TRUE(watch.closeSent) << seen;
    EXPECT_GT(watch.litAtStart, width * height / 3) << seen;     // the level, not a panel
    EXPECT_GT(watch.changedByKeys, width * height / 10) << seen;  // the view followed the ball
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("System : zent_end"), std::string::npos);
    EXPECT_NE(run.out.find("Bye bye!"), std::string::npos);
}

}  // namespace

// The game program switched between window and full screen by Alt+Enter and
// F11 on its title and in a level, and the choice kept in its configuration
// file beside a player's own note. Needs an X display of 1280 x 1024 (the
// test runs under xvfb-run) and xdotool.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "x_window_search.h"

// NOTE: after the test framework: Xlib defines macros (None, Bool, Status)
// that clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int windowWidth = 640, windowHeight = 400;

void xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    runProgram(argv, {}, 20);
}

int windowWidthNow(Display* display, Window window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return 0;
    return attributes.width;
}

// Waits up to 20 seconds for the window to be `width` pixels wide.
bool widthBecomes(Display* display, Window window, int width)
{
    for (int i = 0; i < 200; i++) {
        if (windowWidthNow(display, window) == width) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Pixels of the window's top band that are lit: the level's HUD (the title
// and the menus leave it black).
int hudPixels(Display* display, Window window)
{
    XImage* image = XGetImage(display, window, 0, 0, windowWidth, 16, AllPlanes, ZPixmap);
    if (!image) return 0;
    int lit = 0;
    for (int y = 0; y < 16; y++) {
        for (int x = 70; x < 130; x++) lit += (XGetPixel(image, x, y) & 0xFFFFFFu) != 0;
    }
    XDestroyImage(image);
    return lit;
}

struct Seen {
    bool found = false, titleFull = false, titleWindow = false, inLevel = false, levelFull = false;
    bool closed = false;
};

void drive(Seen& seen, int desktopWidth)
{
    XSetErrorHandler(ignoreXErrors);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    Window window = 0;
    for (int i = 0; i < 300 && !window; i++) {
        window = findWindow(display, DefaultRootWindow(display), "VOKRI");
        if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    seen.found = window != 0;
    if (window) {
        const std::string id = std::to_string(window);
        // The credits, then the title.
        std::this_thread::sleep_for(std::chrono::seconds(8));
        xdotool({"windowfocus", "--sync", id});
        xdotool({"key", "--window", id, "alt+Return"});
        seen.titleFull = widthBecomes(display, window, desktopWidth);
        xdotool({"key", "--window", id, "F11"});
        seen.titleWindow = widthBecomes(display, window, windowWidth);
        // Button 1 through the title, its menu and the level-start panel.
        for (int i = 0; i < 40 && !seen.inLevel; i++) {
            xdotool({"windowfocus", "--sync", id});
            xdotool({"keydown", "--window", id, "comma"});
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            xdotool({"keyup", "--window", id, "comma"});
            std::this_thread::sleep_for(std::chrono::milliseconds(900));
            seen.inLevel = hudPixels(display, window) > 40;
        }
        if (seen.inLevel) {
            xdotool({"key", "--window", id, "alt+Return"});
            seen.levelFull = widthBecomes(display, window, desktopWidth);
        }
        seen.closed = sendCloseRequest(display, window);
    }
    XCloseDisplay(display);
}

}  // namespace

TEST(ScreenSwitch, AltEnterAndF11OnTheTitleAndInALevelAreKept)
{
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const int desktopWidth = DisplayWidth(display, DefaultScreen(display));
    XCloseDisplay(display);

    const std::string folder = makeTempDir();
    const std::string program = isolatedGameCopy(folder);
    for (const char* part : {"data", "music", "lib32"}) {
        ASSERT_EQ(symlink((gameDir() + "/" + part).c_str(), (folder + "/" + part).c_str()), 0);
    }
    writeFile(folder + "/vokri.conf", "# the window, please\n[CONFIG]\nvsync=off\n");

    Seen seen;
    std::thread driver(drive, std::ref(seen), desktopWidth);
    // "-res" ends the reading of the command line: it comes last.
    RunResult run = runProgram({program, "-window", "-nosound", "-res", std::to_string(windowWidth),
                                std::to_string(windowHeight)},
                               {}, 180);
    driver.join();

    ASSERT_TRUE(seen.found) << run.out;
    EXPECT_TRUE(seen.titleFull);
    EXPECT_TRUE(seen.titleWindow);
    EXPECT_TRUE(seen.inLevel);
    EXPECT_TRUE(seen.levelFull);
    EXPECT_TRUE(seen.closed);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // The last switch is kept; the note and the other key stay as written.
    EXPECT_EQ(readFile(folder + "/vokri.conf"), "# the window, please\n[CONFIG]\nfullscreen=on\nvsync=off\n");
    removeTree(folder);
}

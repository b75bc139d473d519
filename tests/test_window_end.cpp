// The end of the program from outside, on every screen: the window's close
// button, and the display going away under the running game. Each screen runs
// in a child process (this program started again with "--screen-child NAME")
// on the test's own Xvfb; a helper thread finds its window and sends the
// close request, or ends the X server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/startup.h"
#include "engine/screens/fades.h"
#include "engine/screens/menus.h"
#include "game/front_end.h"
#include "game/game_state.h"
#include "game/level_loop.h"
#include "game/message_panel.h"
#include "game/player.h"
#include "private_display.h"
#include "test_support.h"
#include "x_window_search.h"

// NOTE: after the test framework: Xlib defines macros (None, Bool, Status)
// that clash with its names.
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

// The screens, each as the game runs it. A screen that returns is a failure
// of its own: the child then says so and ends with code 3.
const std::map<std::string, std::function<void()>>& screens()
{
    static const std::map<std::string, std::function<void()>> table = {
        // The game from its start: the credits come first.
        {"credits", [] { runGame(); }},
        {"title",
         [] {
             for (int32_t t = 0;; t = (t + 10) % 360) {
                 ZENT_SYNC(0);
                 drawTitle(t, 0, true);
             }
         }},
        {"title menu", [] { ZENT_MENU(0, 48, "", "New Game,Continue,Quit", 0); }},
        {"level start panel",
         [] {
             MESSAGE("LEVEL 1 START", 0, player);
             ZENT_KEYPAUSE();
         }},
        {"level",
         [] {
             prepareLevel(gameDir() + "/data/1.map");
             runLevelLoop();
         }},
        {"pause menu", [] { ZENT_MENU(0, 20, "GAME PAUSED", "Resume Game,Restart Level,Quit", -999); }},
        {"level select", [] { ZENT_NUMBERMENU(0, 20, "LEVEL SELECT", 1, 5, 1); }},
        {"level clear panel", [] { MESSAGE("LEVEL 1 CLEAR!\r\nBONUS 1000 POINTS", 1, player); }},
        {"ending",
         [] {
             for (int32_t u = 200;; u = u > 0 ? u - 5 : 0) {
                 drawEnding(u);
                 ZENT_SYNC(0);
             }
         }},
    };
    return table;
}

int runScreenChild(int argc, char** argv)
{
    const std::string name = argv[2];
    std::vector<char*> args = {argv[0]};
    for (int i = 3; i < argc; i++) args.push_back(argv[i]);
    ZENT_PROGRAMSTART(static_cast<int>(args.size()), args.data());
    auto screen = screens().find(name);
    if (screen == screens().end()) return 2;
    if (name != "credits") {
        ZENT_INIT(gameTitle, 320, 200, 60, 4, 0, 0, 32, 1, 0, 1, 1);
        menuColour = -1;
        player = PLAYER{};
    }
    screen->second();
    printf("SCREEN RETURNED\n");
    fflush(stdout);
    _exit(3);
}

// Waits (at most a minute: a loaded machine starts a child slowly) for the
// game's window; `then` runs with the display and the window while they are
// there. False when none came.
bool withGameWindow(const std::function<void(Display*, Window)>& then)
{
    XSetErrorHandler(ignoreXErrors);
    Display* display = nullptr;
    for (int i = 0; i < 100 && !display; i++) {
        display = XOpenDisplay(nullptr);
        if (!display) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!display) return false;
    Window window = 0;
    for (int i = 0; i < 600 && !window; i++) {
        window = findWindow(display, DefaultRootWindow(display), "VOKRI");
        if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (window) then(display, window);
    XCloseDisplay(display);
    return window != 0;
}

struct ScreenRun {
    RunResult run;
    bool windowSeen = false;
    double secondsToEnd = -1;   // from the close request or the display's end to the program's
};

// Runs one screen in a child; `act` is the helper's part, given the window.
ScreenRun runScreen(const std::string& screen, const std::vector<std::string>& options,
                    const std::function<void(Display*, Window)>& onWindow, const std::function<void()>& afterWindow,
                    Clock::time_point& actedAt)
{
    ScreenRun result;
    std::thread helper([&] {
        result.windowSeen = withGameWindow(onWindow);
        if (result.windowSeen) afterWindow();
    });
    std::vector<std::string> argv = {"/proc/self/exe", "--screen-child", screen};
    argv.insert(argv.end(), options.begin(), options.end());
    result.run = runProgram(argv, {}, 120);
    const Clock::time_point ended = Clock::now();
    helper.join();
    result.secondsToEnd = std::chrono::duration<double>(ended - actedAt).count();
    return result;
}

const std::vector<std::string> screenNames = {"credits",    "title",        "title menu",        "level start panel",
                                              "level",      "pause menu",   "level select",      "level clear panel",
                                              "ending"};

// The close button ends the program at once on every screen, modal or not,
// through the usual end: exit code 0 and the shutdown's log.
TEST(WindowEnd, CloseButtonEndsEveryScreen)
{
    ASSERT_TRUE(startPrivateDisplay()) << "this test needs Xvfb";
    for (const std::string& screen : screenNames) {
        Clock::time_point sentAt = Clock::now() + std::chrono::hours(1);
        bool sent = false;
        ScreenRun run = runScreen(
            screen, {"-window", "-nosound", "-res", "640", "400"},
            [&](Display* display, Window window) {
                // Long enough for the screen's own loop to be running.
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                sent = sendCloseRequest(display, window);
                sentAt = Clock::now();
            },
            [] {}, sentAt);
        EXPECT_TRUE(run.windowSeen) << screen << "\n" << run.run.out << run.run.err;
        if (!run.windowSeen) continue;
        EXPECT_TRUE(sent) << screen;
        EXPECT_EQ(run.run.exitCode, 0) << screen << "\n" << run.run.out << run.run.err;
        EXPECT_NE(run.run.out.find("System : zent_end"), std::string::npos) << screen;
        EXPECT_NE(run.run.out.find("Bye bye!"), std::string::npos) << screen;
        EXPECT_EQ(run.run.out.find("SCREEN RETURNED"), std::string::npos) << screen;
        // At once: not after a later key, nor at the screen's own end. The
        // bound is loose for a loaded machine; a screen that ignores the
        // request runs until the run's time limit.
        EXPECT_LT(run.secondsToEnd, 15) << screen;
    }
    stopPrivateDisplay();
}

// The display ending under the running game, in full screen, on each screen
// and at different moments of it: the program always ends, with exit code 1
// and its log line, however the display goes.
TEST(WindowEnd, LostDisplayEndsEveryScreen)
{
    const std::vector<std::string> lostScreens = {"credits", "title", "title menu", "level", "pause menu"};
    const int delaysMs[] = {200, 900, 2000};
    for (const std::string& screen : lostScreens) {
        for (int delay : delaysMs) {
            ASSERT_TRUE(startPrivateDisplay()) << "this test needs Xvfb";
            Clock::time_point endedAt = Clock::now() + std::chrono::hours(1);
            ScreenRun run = runScreen(
                screen, {"-fullscreen", "-nosound"}, [](Display*, Window) {},
                [&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                    stopPrivateDisplay();
                    endedAt = Clock::now();
                },
                endedAt);
            const std::string label = screen + " after " + std::to_string(delay) + " ms";
            stopPrivateDisplay();
            EXPECT_TRUE(run.windowSeen) << label << "\n" << run.run.out << run.run.err;
            if (!run.windowSeen) continue;
            EXPECT_EQ(run.run.exitCode, 1) << label << "\n" << run.run.out << run.run.err;
            EXPECT_NE(run.run.out.find("Screen : ERROR! The connection to the display was lost; the program ends."),
                      std::string::npos)
                << label << "\n" << run.run.out;
            EXPECT_EQ(run.run.out.find("SCREEN RETURNED"), std::string::npos) << label;
            EXPECT_LT(run.secondsToEnd, 15) << label;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--screen-child") return runScreenChild(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

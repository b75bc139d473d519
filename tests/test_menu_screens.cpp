// The modal screens on the engine's own window, driven by keys sent through
// XTEST from a helper thread that watches the menu's state: the list menu,
// the number picker and the pause screen. Needs Xvfb and xdotool.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/startup.h"
#include "engine/input/input_polling.h"
#include "engine/platform/system.h"
#include "engine/screens/menus.h"
#include "engine/screens/pause_screen.h"
#include "private_display.h"
#include "test_support.h"

namespace {

bool startEngine()
{
    static bool started = false;
    if (started) return true;
    if (!startPrivateDisplay()) return false;
    static std::vector<std::string> args = {"test_menu_screens", "-quiet", "-window", "-res", "640", "400", "-nosound"};
    static std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    ZENT_PROGRAMSTART(static_cast<int>(argv.size()), argv.data());
    ZENT_INIT("", 320, 200, 60, 4, 0, 0, 32, 1, 0, 1, 1);
    started = true;
    return true;
}

void xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    runProgram(argv, {}, 20);
}

int32_t watched(const int32_t& value) { return std::atomic_ref<const int32_t>(value).load(); }

// Waits (at most 20 seconds) until `done` holds.
bool waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 2000; i++) {
        if (done()) return true;
        platformSleep(10);
    }
    return false;
}

bool menuReady() { return watched(menuOpen) == 1 && std::atomic_ref<float>(menuAppear).load() > 0.99f; }

// Holds a key until `seen` holds, then lets it go.
bool press(const std::string& key, const std::function<bool()>& seen)
{
    xdotool({"keydown", key});
    bool ok = waitFor(seen);
    xdotool({"keyup", key});
    return ok;
}

class MenuScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startEngine()) << "these tests need Xvfb";
        menuColour = -1;
        xdotool({"mousemove", "--window", std::to_string(static_cast<uint32_t>(engine.windowXid)), "10", "10"});
        ZENT_MOUSEHIDE();
    }
};

}  // namespace

TEST_F(MenuScreens, ListStartsOnTheMarkedItemWrapsAndCancels)
{
    std::vector<int32_t> seen;
    std::thread driver([&] {
        if (!waitFor(menuReady)) return;
        seen.push_back(watched(menuSelection));
        press("Down", [] { return watched(menuSelection) == 3; });
        seen.push_back(watched(menuSelection));
        press("Down", [] { return watched(menuSelection) == 1; });
        seen.push_back(watched(menuSelection));
        press("Escape", [] { return watched(menuOpen) == 0; });
    });
    const int32_t result = ZENT_MENU(0, 0, "", "Start,_Options,Quit", 1);
    driver.join();
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(result, -1);
}

TEST_F(MenuScreens, NumberPickerWrapsAndCancelsBelowItsRange)
{
    // Right from 5 of 1..5 shows 1; Enter takes it. The picker's state is
    // its own, so the keys are held for a good many frames each.
    std::thread driver([] {
        for (const char* key : {"Right", "Return"}) {
            platformSleep(300);
            xdotool({"keydown", key});
            platformSleep(300);
            xdotool({"keyup", key});
        }
    });
    const int32_t chosen = ZENT_NUMBERMENU(0, 0, "Level", 1, 5, 5);
    driver.join();
    EXPECT_EQ(chosen, 1);

    std::thread cancel([] {
        platformSleep(300);
        xdotool({"keydown", "Escape"});
        platformSleep(300);
        xdotool({"keyup", "Escape"});
    });
    EXPECT_EQ(ZENT_NUMBERMENU(0, 0, "", 1, 5, 3), 0);
    cancel.join();
}

TEST_F(MenuScreens, PauseHalvesTheVolumesAndEscapeResumes)
{
    ZENT_VOLUME(8, 5);
    float duringSfx = -1, duringMusic = -1;
    std::thread driver([&] {
        if (!waitFor(menuReady)) return;
        duringSfx = std::atomic_ref<float>(sfxVolume).load();
        duringMusic = std::atomic_ref<float>(musicVolume).load();
        // Quit, then No, then Escape in the pause menu.
        press("Down", [] { return watched(menuSelection) == 2; });
        press("Return", [] { return watched(menuOpen) == 0; });
        if (!waitFor(menuReady)) return;
        press("Down", [] { return watched(menuSelection) == 2; });
        press("Return", [] { return watched(menuOpen) == 0; });
        if (!waitFor(menuReady)) return;
        press("Escape", [] { return watched(menuOpen) == 0; });
    });
    int32_t quit = 0;
    const int32_t result = ZENT_PAUSE(quit);
    driver.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(quit, 0);
    EXPECT_FLOAT_EQ(duringSfx, 0.4f);
    EXPECT_FLOAT_EQ(duringMusic, 0.2f);
    EXPECT_FLOAT_EQ(sfxVolume, 0.8f);
    EXPECT_FLOAT_EQ(musicVolume, 0.5f);
}

// The modal screens on the engine's own window, driven by keys sent through
// XTEST from a helper thread that watches the menu's state: the list menu,
// the number picker, the pause screen and the settings tree. Needs Xvfb and
// xdotool.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/input/input_polling.h"
#include "engine/screens/menus.h"
#include "engine/screens/pause_screen.h"
#include "engine/screens/system_menu.h"
#include "modal_driver.h"

namespace {

class MenuScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startEngine("test_menu_screens")) << "these tests need Xvfb";
        menuColour = -1;
        xdotool({"mousemove", "--window", std::to_string(static_cast<uint32_t>(engine.windowXid)), "10", "10"});
        ZENT_MOUSEHIDE();
    }
};

// The settings tree's lists told apart by their longest item.
constexpr int32_t mainList = 28;      // "Discard All Changes and Quit"
constexpr int32_t videoList = 11;     // "Screen Mode"
constexpr int32_t vsyncValues = 16;   // "On (recommended)"

// Waits for the next list of the tree to open and checks which it is.
bool listOpens(int32_t widest)
{
    return waitFor([widest] { return menuReady() && watched(menuWidest) == widest; });
}

bool choose(const std::string& key) { return press(key, [] { return watched(menuOpen) == 0; }); }

bool moveTo(int32_t item)
{
    while (watched(menuSelection) != item) {
        const int32_t next = watched(menuSelection) + 1;
        if (!press("Down", [next] { return watched(menuSelection) == next; })) return false;
    }
    return true;
}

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
    // Right from 5 of 1..5 shows 1; Enter takes it. The picker shows no
    // state of its own: each key waits until the picker has run some frames
    // (its capture of the screen and its wait for free keys), then is held
    // for a good many frames, however slowly they come, or until the picker
    // has given its answer.
    std::atomic<bool> answered = false;
    const auto pressAfterFrames = [&answered](const char* key) {
        const uint64_t from = watched(engine.totalFrames);
        waitFor([from] { return watched(engine.totalFrames) > from + 15; });
        xdotool({"keydown", key});
        const uint64_t down = watched(engine.totalFrames);
        waitFor([&answered, down] { return answered || watched(engine.totalFrames) > down + 10; });
        xdotool({"keyup", key});
    };
    std::thread driver([&] {
        pressAfterFrames("Right");
        pressAfterFrames("Return");
    });
    const int32_t chosen = ZENT_NUMBERMENU(0, 0, "Level", 1, 5, 5);
    answered = true;
    driver.join();
    EXPECT_EQ(chosen, 1);

    answered = false;
    std::thread cancel([&] { pressAfterFrames("Escape"); });
    const int32_t cancelled = ZENT_NUMBERMENU(0, 0, "", 1, 5, 3);
    answered = true;
    cancel.join();
    EXPECT_EQ(cancelled, 0);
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

TEST_F(MenuScreens, SettingsTreeEscapesAndComesBackToItsMainList)
{
    // Escape in the main list ends the tree at once.
    std::vector<bool> steps;
    std::thread driver([&] { steps = {listOpens(mainList), choose("Escape")}; });
    EXPECT_EQ(ZENT_SYSTEMMENU(), 0);
    driver.join();
    EXPECT_EQ(steps, (std::vector<bool>{true, true}));

    // Escape in a first list goes back to the main list; Video, Vsync, Off
    // comes back to it too; then the last two items each end the tree.
    const int32_t vsync = engine.vsyncMode;
    for (int32_t last : {6, 7}) {
        std::thread walk([&] {
            steps = {listOpens(mainList), choose("Return"), listOpens(videoList), choose("Escape"),
                     listOpens(mainList), choose("Return"), listOpens(videoList), moveTo(3), choose("Return"),
                     listOpens(vsyncValues), moveTo(2), choose("Return"),
                     listOpens(mainList), watched(menuSelection) == 1, moveTo(last), choose("Return")};
        });
        EXPECT_EQ(ZENT_SYSTEMMENU(), 0) << last;
        walk.join();
        EXPECT_EQ(steps, std::vector<bool>(16, true)) << last;
    }
    EXPECT_EQ(engine.vsyncMode, vsync);
    ZENT_RUNSYSTEMSETTINGS();
}

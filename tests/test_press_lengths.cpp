// Presses of every length, at full frame rate and with the frames slowed to
// half, through real key events on a private X server: each opens the pause
// menu (after a stretch of play whose keys wait unread in the key buffer),
// passes the level-clear panel without passing the level-start panel behind
// it, turns one page of "How to play" and moves the level select's number by
// one. Needs Xvfb and xdotool.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/input/input_polling.h"
#include "engine/screens/menus.h"
#include "game/game_state.h"
#include "game/how_to_play.h"
#include "game/level_info.h"
#include "game/level_loop.h"
#include "game/message_panel.h"
#include "modal_driver.h"

namespace {

const double pressSeconds[] = {0.03, 0.12, 0.25, 0.4, 1.0, 1.5};

struct Rate {
    const char* name;
    double frameInterval;
};
const Rate rates[] = {{"full", 1.0 / 60}, {"half", 2.0 / 60}};

class PressLengths : public ::testing::TestWithParam<Rate> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startEngine("test_press_lengths")) << "these tests need Xvfb";
        menuColour = -1;
        xdotool({"mousemove", "--window", std::to_string(static_cast<uint32_t>(engine.windowXid)), "10", "10"});
        ZENT_MOUSEHIDE();
        engine.frameInterval = GetParam().frameInterval;
        // Slow frames must stay slow: frame skipping would only hide them.
        engine.frameskipMode = -1;
        engine.frameskipActive = 0;
    }
    void TearDown() override { engine.frameInterval = 1.0 / 60; }
};

int64_t frames() { return static_cast<int64_t>(watched(engine.totalFrames)); }

// Holds a key for about `seconds`.
void hold(const std::string& key, double seconds)
{
    xdotool({"keydown", key});
    platformSleep(static_cast<int32_t>(seconds * 1000));
    xdotool({"keyup", key});
}

// Whether `still` holds all through a third of a second.
bool stays(const std::function<bool()>& still)
{
    for (int i = 0; i < 30; i++) {
        if (!still()) return false;
        platformSleep(10);
    }
    return true;
}

std::string label(double seconds) { return std::to_string(seconds).substr(0, 4) + " s"; }

}  // namespace

// The level's pause: the menu must be up and steady within a few frames of the
// release, whatever the press and however many keys the play left waiting.
TEST_P(PressLengths, EveryPressOpensThePauseMenu)
{
    const std::string dir = makeTempDir();
    writeFile(dir + "/level.map",
              "#                              #\n"
              "#                              #\n"
              "#              x               #\n"
              "################################\n");
    currentLevel = 1;
    player = PLAYER{};
    prepareLevel(dir + "/level.map");

    struct Result {
        double seconds;
        bool opened, steady, resumed;
        int64_t frames;
    };
    std::vector<Result> results;
    std::thread driver([&] {
        auto playing = [] {
            const int32_t from = watched(levelFrames);
            return waitFor([from] { return watched(levelFrames) > from + 3; });
        };
        for (double seconds : pressSeconds) {
            Result result{seconds, false, false, false, 0};
            if (!playing()) break;
            // Play as a player does: every press and repeat of the arrows and
            // the jump keys waits in the key buffer, which nothing reads in play.
            xdotool({"key", "--delay", "5", "Left", "Right", "Left", "Right", "comma", "Left", "Right", "Left",
                     "Right", "comma", "Left", "Right", "Left", "Right", "comma", "Left", "Right", "Left", "Right",
                     "comma", "Left", "Right", "Left", "Right", "comma", "Left", "Right", "Left", "Right", "comma"});
            if (!playing()) break;
            hold("Escape", seconds);
            const int64_t released = frames();
            result.opened = waitFor(menuReady);
            result.frames = frames() - released;
            result.steady = result.opened && stays(menuReady);
            if (result.opened) result.resumed = press("Escape", [] { return watched(menuOpen) == 0; });
            results.push_back(result);
            if (!result.resumed) break;
        }
        // Quit, the last item, one up from the first.
        // The menu opens once Escape is let go, and takes keys once it is open.
        playing();
        hold("Escape", 0.1);
        waitFor(menuReady);
        press("Up", [] { return watched(menuSelection) == 4; });
        press("Return", [] { return watched(menuOpen) == 0; });
    });
    const LevelOutcome outcome = runLevelLoop();
    driver.join();
    removeTree(dir);

    EXPECT_EQ(outcome, LevelOutcome::Quit);
    ASSERT_EQ(results.size(), std::size(pressSeconds));
    for (const Result& r : results) {
        EXPECT_TRUE(r.opened && r.steady && r.resumed) << label(r.seconds) << " opened " << r.opened << " steady "
                                                       << r.steady << " resumed " << r.resumed;
        // The capture (3 frames), a frame to see the keys up, the opening (12).
        EXPECT_LE(r.frames, 24) << label(r.seconds);
    }
}

// The level-clear panel goes on at a press of any length and of an arrow as
// well as a button; the same press, however long, must not pass the
// level-start panel that follows.
TEST_P(PressLengths, PanelsTakeOnePressEach)
{
    std::atomic<int32_t> phase{0};
    std::atomic<int64_t> phaseFrame{0};
    const std::vector<std::string> keys = {"comma", "Right", "Return", "Down", "space", "Left"};
    std::vector<std::string> failures;
    std::thread driver([&] {
        for (size_t i = 0; i < std::size(pressSeconds); i++) {
            const double seconds = pressSeconds[i];
            const std::string& key = keys[i % keys.size()];
            const std::string what = label(seconds) + " " + key;
            // The clear panel is up once its fade-in is over.
            if (!waitFor([&] {
                    return phase == 1 && frames() > phaseFrame + 5 && watched(engine.fadeLevel) == 0;
                })) {
                failures.push_back(what + ": the clear panel never came up");
                return;
            }
            hold(key, seconds);
            if (!waitFor([&] { return phase == 2 && frames() > phaseFrame + 5 && watched(engine.fadeLevel) == 0; })) {
                failures.push_back(what + ": the clear panel did not go on");
                return;
            }
            if (!stays([&] { return phase == 2; })) failures.push_back(what + ": the start panel was passed");
            hold("space", 0.1);
            if (!waitFor([&] { return phase != 2; })) {
                failures.push_back(what + ": the start panel did not go on");
                return;
            }
        }
    });
    for (size_t i = 0; i < std::size(pressSeconds); i++) {
        phaseFrame = frames();
        phase = 1;
        MESSAGE("LEVEL 1 CLEAR!\r\nBONUS 1000 POINTS", 1, player);
        phaseFrame = frames();
        phase = 2;
        showLevelStartPanel(2, LevelInfo{"Up and over", "Hold Up and jump at the top."}, player);
        ZENT_KEYPAUSE();
        phase = 3;
    }
    driver.join();
    EXPECT_TRUE(failures.empty()) << failures.front();
}

// "How to play" turns one page a press, forwards with any key and back with
// Left; Escape leaves it.
TEST_P(PressLengths, HowToPlayTurnsOnePageAPress)
{
    std::vector<std::string> failures;
    std::thread driver([&] {
        auto onPage = [](int32_t page) { return [page] { return watched(howToPlayPage) == page; }; };
        if (!waitFor(onPage(1))) {
            failures.push_back("the screen never came up");
            return;
        }
        // Presses count from the screen's first frames on.
        const int64_t shown = frames();
        waitFor([shown] { return frames() > shown + 10; });
        for (double seconds : pressSeconds) {
            for (auto [key, page] : {std::pair<const char*, int32_t>{"Right", 2}, {"Left", 1}}) {
                hold(key, seconds);
                if (!waitFor(onPage(page)) || !stays(onPage(page))) {
                    failures.push_back(label(seconds) + " " + key + ": page " +
                                       std::to_string(watched(howToPlayPage)) + " instead of " + std::to_string(page));
                }
            }
        }
        press("Escape", onPage(0));
    });
    showHowToPlay();
    driver.join();
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first: " << failures.front();
}

// The level select's number moves one step a push, however long it is held.
TEST_P(PressLengths, NumberPickerStepsOnceAPush)
{
    const int64_t opened = frames();
    std::thread driver([&] {
        // The picker's own start: its capture (4 frames) and the key wait.
        waitFor([opened] { return frames() > opened + 15; });
        for (double seconds : pressSeconds) {
            hold("Right", seconds);
            platformSleep(300);
        }
        hold("Return", 0.1);
    });
    const int32_t value = ZENT_NUMBERMENU(0, 20, "LEVEL SELECT", 1, 20, 1);
    driver.join();
    EXPECT_EQ(value, 1 + static_cast<int32_t>(std::size(pressSeconds)));
}

INSTANTIATE_TEST_SUITE_P(Rates, PressLengths, ::testing::ValuesIn(rates),
                         [](const ::testing::TestParamInfo<Rate>& info) { return std::string(info.param.name); });

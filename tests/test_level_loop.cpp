// The level's frame without a window: the start of a level, the input taken
// into the ball, the leaning view, the camera, the debug keys, the pause
// menu's results and the clear bonus, and replays of recorded play.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/input/pad_watch.h"
#include "game/game_state.h"
#include "game/level_colours.h"
#include "game/level_loop.h"
#include "game/level_map.h"
#include "game/messages.h"
#include "replay.h"
#include "test_support.h"

namespace {

class LevelLoop : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override
    {
        dir = makeTempDir();
        seedGameRandom(7);
        player = PLAYER{};
        currentLevel = 1;
        cheatDebug = 0;
        cheatLives = 0;
    }
    void TearDown() override { removeTree(dir); }

    void start(const std::string& text)
    {
        writeFile(dir + "/level.map", text);
        prepareLevel(dir + "/level.map");
    }
};

const char* const floorLevel =
    "            \n"
    "            \n"
    "            \n"
    "     x      \n"
    "############\n";

TEST_F(LevelLoop, StartSetsTheLevelBack)
{
    levelFrames = 99;
    gameOver = 1;
    exitReached = 1;
    hudBlend = 1;
    skyColor = 0xFFFFFFFFu;
    starColor = 0x7FFFFFFFu;
    shadowColor = 0x7F000000u;
    lifeItemColor = 0xFFFF1F1Fu;
    skyScroll = 0.5;
    currentLevel = 0;
    player.lives = -999;
    player.score = 300;
    start(floorLevel);
    EXPECT_EQ(levelFrames, 0);
    EXPECT_EQ(gameOver, 0);
    EXPECT_EQ(exitReached, 0);
    EXPECT_EQ(hudBlend, 0);
    EXPECT_EQ(skyColor, 0xFF000000u);
    EXPECT_EQ(starColor, 0x7F000000u);
    EXPECT_EQ(shadowColor, 0xFF000000u);
    EXPECT_EQ(lifeItemColor, 0xFFFFFFFFu);
    EXPECT_EQ(skyScroll, 0.5);   // the sky's phase runs on across levels
    EXPECT_EQ(currentLevel, 1);
    EXPECT_EQ(player.lives, 5);
    EXPECT_EQ(player.score, 0);
    EXPECT_EQ(player.x, 6 * 32);
    EXPECT_EQ(player.camY, player.y - 180);

    // The lives mode gives a new game 99 lives; a game under way keeps its own.
    cheatLives = 1;
    player.lives = -999;
    start(floorLevel);
    EXPECT_EQ(player.lives, 99);
    player.lives = 3;
    start(floorLevel);
    EXPECT_EQ(player.lives, 3);
}

TEST_F(LevelLoop, FrameTakesTheInputIntoTheBall)
{
    start(floorLevel);
    LevelInput input;
    input.axisX = 0.5f;
    input.axisY = -0.25f;
    input.jumpButton = 1;
    updateLevelFrame(input);
    EXPECT_EQ(levelFrames, 1);
    EXPECT_EQ(player.axisX, 0.5f);
    EXPECT_EQ(player.jumpButton, 1);
    EXPECT_EQ(player.vy, -9);   // the ball jumped in this frame
    EXPECT_EQ(player.tilt, -0.125);
}

TEST_F(LevelLoop, ViewLeansWithTheStickAndComesBack)
{
    double tilt = 0;
    for (int i = 0; i < 40; i++) stepTilt(tilt, 1, 0);
    EXPECT_EQ(tilt, -6);
    for (int i = 1; i <= 47; i++) {
        stepTilt(tilt, 0, 0);
        ASSERT_EQ(tilt, -6 + 0.125 * i) << i;
    }
    stepTilt(tilt, 0, 0);   // -0.125 + 0.125 is below 0.1
    EXPECT_EQ(tilt, 0);
    stepTilt(tilt, 0, 0);
    EXPECT_EQ(tilt, 0);

    struct Case {
        double from;
        float axisX;
        int32_t state;
        double to;
    };
    const Case cases[] = {
        {0, -1, 0, 0.25},       // leaning the other way
        {0, 0.1f, 0, 0},        // within the dead zone
        {3, 1, -1, 2.875},      // the stick does not lean the view of a ball on its way back
        {5.9, -1, 1, 6},        // clamped
        {0.2, 0, 0, 0},         // 0.075 snaps to 0
        {-0.05, 0, 0, 0},
    };
    for (const Case& c : cases) {
        tilt = c.from;
        stepTilt(tilt, c.axisX, c.state);
        EXPECT_DOUBLE_EQ(tilt, c.to) << c.from << " " << c.axisX;
    }
}

TEST_F(LevelLoop, CameraSettlesNearItsTarget)
{
    start(floorLevel);
    player.camX -= 150;
    for (int i = 0; i < 200; i++) stepCamera();
    EXPECT_LE(std::fabs(player.camTargetX - player.camX), 10);
    EXPECT_LE(std::fabs(player.camTargetY - player.camY), 10);
    EXPECT_GT(std::fabs(player.camTargetX - player.camX), 0);   // the last small steps are dropped
    double x = player.camX, y = player.camY;
    stepCamera();
    EXPECT_EQ(player.camX, x);
    EXPECT_EQ(player.camY, y);
    EXPECT_EQ(player.camTargetY, player.groundY - 60);

    // Looking down far enough moves the view; a short look does not.
    player.look = 60;
    stepCamera();
    EXPECT_EQ(player.camY, y);
    player.look = 144;
    stepCamera();
    EXPECT_NEAR(player.camY, y + (player.camTargetY - y + 144) * 0.1, 1e-9);

    // In the air the camera's ground line follows a unit a frame.
    player.y = player.groundY - 50;
    player.camGroundY = player.groundY - 40;
    stepCamera();
    EXPECT_EQ(player.camGroundY, player.groundY - 39);
    // The target runs ahead of the ball's motion.
    player.vx = 2;
    stepCamera();
    EXPECT_EQ(player.camTargetX, player.x + 40);
}

TEST_F(LevelLoop, DebugKeysOnlyInTheDebugMode)
{
    start(floorLevel);
    LevelInput keys;
    keys.freeFlightKey = 1;
    keys.livesKey = 1;
    EXPECT_EQ(applyDebugKeys(keys), 0);
    EXPECT_EQ(player.state, 0);
    EXPECT_EQ(player.lives, 5);

    cheatDebug = 1;
    EXPECT_EQ(applyDebugKeys(keys), 10);
    EXPECT_EQ(player.state, -99);
    EXPECT_EQ(player.lives, 99);
    keys.livesKey = 0;
    EXPECT_EQ(applyDebugKeys(keys), 10);
    EXPECT_EQ(player.state, 0);
    keys.freeFlightKey = 0;
    keys.livesKey = 1;
    EXPECT_EQ(applyDebugKeys(keys), 0);   // F4 does not wait

    // In free flight the view does not lean and the ball goes through walls.
    cheatDebug = 1;
    LevelInput flight;
    flight.freeFlightKey = 1;
    flight.axisY = 1;
    updateLevelFrame(flight);
    EXPECT_EQ(player.state, -99);
    flight.freeFlightKey = 0;
    for (int i = 0; i < 20; i++) updateLevelFrame(flight);
    EXPECT_GT(player.y, 5 * 32 + 16);
    EXPECT_EQ(player.tilt, 0);
}

TEST_F(LevelLoop, EnemiesMoveOnlyNearTheCamera)
{
    start(floorLevel);
    // Horizontal bouncers at 383 and 384 units to either side of the camera
    // and 239 and 240 above it, with the camera away from the ball. A bouncer
    // that moves turns, even when a wall sends it back where it was.
    const double cx = 2000, cy = 1000;
    player.camX = cx;
    player.camY = cy;
    struct Case {
        double dx, dy;
        bool moves;
    };
    const Case cases[] = {
        {383, 0, true}, {384, 0, false}, {-383, 0, true}, {-384, 0, false},
        {0, -239, true}, {0, -240, false}, {450, 0, false},
    };
    enemyCount = 0;
    for (const Case& c : cases) {
        ENEMY& enemy = enemies[++enemyCount];
        enemy = ENEMY{.kind = 3, .x = cx + c.dx, .y = cy + c.dy, .vx = 1};
    }
    advanceLevelFrame();
    for (int32_t i = 1; i <= enemyCount; i++) {
        const Case& c = cases[i - 1];
        EXPECT_EQ(enemies[i].angle != 0, c.moves) << c.dx << " " << c.dy;
    }
    // While the ball blinks after a hit (state -2) nothing moves; on its way
    // back to the checkpoint (state -1) the enemies go on.
    for (int32_t state : {-2, -1}) {
        ENEMY& above = enemies[5];   // straight above the camera
        const int32_t angle = above.angle;
        player.state = state;
        player.animCount = 0;
        player.camX = cx;
        player.camY = cy;
        advanceLevelFrame();
        EXPECT_EQ(above.angle != angle, state == -1) << state;
    }
    enemyCount = 0;
}

TEST_F(LevelLoop, DebugKeysOpenTheExitAndReleaseEveryColour)
{
    start("            \n"
          "  k  r  p   \n"
          "     x      \n"
          "############\n");
    cheatDebug = 1;
    LevelInput keys;
    keys.openExitKey = 1;
    EXPECT_EQ(applyDebugKeys(keys), 10);
    EXPECT_EQ(player.collected, "K");
    EXPECT_EQ(levelMap[3][2].item, 1);
    EXPECT_EQ(levelMap[3][2].itemFrame, 43);
    EXPECT_EQ(applyDebugKeys(keys), 10);   // a second press adds nothing
    EXPECT_EQ(player.collected, "K");

    keys.openExitKey = 0;
    keys.allColoursKey = 1;
    EXPECT_EQ(applyDebugKeys(keys), 10);
    EXPECT_EQ(player.collected, "ROYGBDPK");
    EXPECT_EQ(levelMap[6][2].solid, 1);
    EXPECT_EQ(levelMap[9][2].solid, 1);
    EXPECT_EQ(skyColor, 0xFFFFFFFFu);
    EXPECT_EQ(hudBlend, 1);
    EXPECT_EQ(lifeItemColor, 0xFFFF1F1Fu);
}

TEST_F(LevelLoop, PauseMenuResultsRestartAndBonus)
{
    EXPECT_EQ(pauseMenuChoice(1), PauseChoice::Resume);
    EXPECT_EQ(pauseMenuChoice(2), PauseChoice::Restart);
    EXPECT_EQ(pauseMenuChoice(3), PauseChoice::Options);
    EXPECT_EQ(pauseMenuChoice(4), PauseChoice::Quit);
    EXPECT_EQ(pauseMenuChoice(0), PauseChoice::Resume);
    EXPECT_EQ(pauseMenuChoice(-1), PauseChoice::Resume);

    // A pad pulled out in play pauses, in the frame after it was found.
    EXPECT_EQ(readLevelInput().pause, 0);
    padPulledOut = 1;
    EXPECT_EQ(readLevelInput().pause, 1);
    padPulledOut = 0;

    struct Case {
        int32_t lives;
        int64_t score;
        int32_t livesAfter;
        int64_t scoreAfter;
    };
    for (Case c : {Case{3, 1200, 2, 1200}, Case{1, 50, 0, 50}, Case{0, 1200, 0, 0}}) {
        player.lives = c.lives;
        player.score = c.score;
        restartPenalty();
        EXPECT_EQ(player.lives, c.livesAfter) << c.lives;
        EXPECT_EQ(player.score, c.scoreAfter) << c.lives;
    }

    EXPECT_EQ(levelClearBonus(1), 1000);
    EXPECT_EQ(levelClearBonus(4), 2500);
}

TEST_F(LevelLoop, LevelFilesAndMusicBesideTheProgram)
{
    auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    EXPECT_TRUE(endsWith(levelFilePath(12), "/tests/data/12.map")) << levelFilePath(12);
    EXPECT_TRUE(endsWith(levelMusicPath(3), "/tests/music/Quorvane/0016-sidfever.ogg"));
    EXPECT_TRUE(endsWith(levelMusicPath(4), "/tests/music/Quorvane/0014-gm_hero.ogg"));
}

// The classic levels (fixtures) and their plays: the frames of the orb and
// the door are known, and a second run repeats the first exactly.
TEST_F(LevelLoop, RecordedPlaysClearTheLevelsTheSameEveryTime)
{
    struct Case {
        int32_t level;
        size_t frames;
        char orb;            // the level's first colour orb
        int32_t orbFrame;    // the frame that takes it
        int32_t doorFrame;   // the frame the ball enters the exit door
    };
    const Case cases[] = {
        {1, 614, 'R', 170, 572},   // up the ladder and onto the ledge of the orb
        {2, 629, 'G', 117, 600},
        {3, 949, 'Y', 60, 892},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.level);
        const std::vector<LevelInput> recording = readClassicReplay(c.level);
        ASSERT_EQ(recording.size(), c.frames) << name;

        struct Run {
            int32_t orbFrame = -1, doorFrame = -1;
            double x = 0, y = 0;
            int32_t lives = 0;
            int64_t score = 0;
            std::string collected;
            uint32_t sky = 0;
        };
        auto play = [&] {
            startLevelPlay(classicLevelPath(c.level));
            Run run;
            for (const LevelInput& input : recording) {
                updateLevelFrame(input);
                if (run.orbFrame < 0 && player.collected.find(c.orb) != std::string::npos) {
                    run.orbFrame = levelFrames;
                    // The first orb tints the sky a fifth of its colour, nearly clear.
                    const uint32_t orb = CHAR2COLOR(c.orb);
                    EXPECT_EQ(skyColor & 0x00FFFFFFu,
                              ((orb >> 16 & 0xFFu) / 5) << 16 | ((orb >> 8 & 0xFFu) / 5) << 8 | (orb & 0xFFu) / 5)
                        << name;
                    EXPECT_EQ(skyColor >> 24, 36u) << name;
                }
                if (exitReached) {
                    run.doorFrame = levelFrames;
                    break;
                }
            }
            run.x = player.x;
            run.y = player.y;
            run.lives = player.lives;
            run.score = player.score;
            run.collected = player.collected;
            run.sky = skyColor;
            return run;
        };
        const Run first = play();
        EXPECT_EQ(first.orbFrame, c.orbFrame) << name;
        EXPECT_EQ(first.doorFrame, c.doorFrame) << name;
        EXPECT_NE(first.collected.find('K'), std::string::npos) << name;
        EXPECT_EQ(first.sky, 0xFFFFFFFFu) << name;   // the key lights the whole sky
        EXPECT_GE(first.lives, 5) << name;   // no life lost on the way
        EXPECT_GE(first.score, 300) << name;

        const Run second = play();
        EXPECT_EQ(second.orbFrame, first.orbFrame) << name;
        EXPECT_EQ(second.doorFrame, first.doorFrame) << name;
        EXPECT_EQ(second.x, first.x) << name;
        EXPECT_EQ(second.y, first.y) << name;
        EXPECT_EQ(second.lives, first.lives) << name;
        EXPECT_EQ(second.score, first.score) << name;
        EXPECT_EQ(second.collected, first.collected) << name;
    }
}

// Every level of the shipped campaign has a recorded play beside it that
// reaches its door from a new game's start, without running out of lives.
TEST_F(LevelLoop, ShippedPlaysReachTheirDoors)
{
    int32_t level = 1;
    for (; std::filesystem::exists(shippedLevelPath(level)); level++) {
        const std::string name = std::to_string(level);
        const std::vector<LevelInput> recording = readReplay(shippedPlayPath(level));
        ASSERT_FALSE(recording.empty()) << "no recorded play for level " << name;
        startLevelPlay(shippedLevelPath(level));
        for (const LevelInput& input : recording) {
            updateLevelFrame(input);
            if (exitReached || gameOver) break;
        }
        EXPECT_EQ(exitReached, 1) << "level " << name << " ends at frame " << levelFrames << " at (" << player.x
                                  << ", " << player.y << ") with " << player.collected;
        EXPECT_EQ(gameOver, 0) << name;
    }
    EXPECT_GT(level, 1) << "no level files under levels/";
}

}  // namespace

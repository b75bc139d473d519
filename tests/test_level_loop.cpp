// The level's frame without a window: the start of a level, the input taken
// into the ball, the leaning view, the camera, the debug keys, the pause
// menu's results and the clear bonus, and replays of recorded play.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "game/game_state.h"
#include "game/level_colours.h"
#include "game/level_loop.h"
#include "game/level_map.h"
#include "game/messages.h"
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

TEST_F(LevelLoop, PauseMenuResultsRestartAndBonus)
{
    EXPECT_EQ(pauseMenuChoice(1), PauseChoice::Resume);
    EXPECT_EQ(pauseMenuChoice(2), PauseChoice::Restart);
    EXPECT_EQ(pauseMenuChoice(3), PauseChoice::Quit);
    EXPECT_EQ(pauseMenuChoice(0), PauseChoice::Resume);
    EXPECT_EQ(pauseMenuChoice(-1), PauseChoice::Resume);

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

// A recorded play: one line per stretch of frames with the same stick,
// "frames axisX axisY jump", where jump is "-" (up) or "j" (pressed in the
// stretch's first frame, then held). Lines starting with "#" are notes.
std::vector<LevelInput> readReplay(const std::string& path)
{
    std::vector<LevelInput> frames;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int count = 0;
        LevelInput input;
        std::string jump;
        fields >> count >> input.axisX >> input.axisY >> jump;
        for (int i = 0; i < count; i++) {
            input.jumpButton = jump == "j" ? (i == 0 ? 1 : 2) : 0;
            frames.push_back(input);
        }
    }
    return frames;
}

TEST_F(LevelLoop, RecordedPlaysRunTheSameEveryTime)
{
    struct Case {
        int32_t level;
        size_t frames;
        char orb;            // the level's first colour orb
        int32_t orbFrame;    // the first frame the ball is in its cell
    };
    const Case cases[] = {
        {1, 614, 'R', 170},   // up the ladder and onto the ledge of the orb
        {2, 629, 'G', 117},
        {3, 949, 'Y', 60},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.level);
        const std::vector<LevelInput> recording = readReplay(VOKRI_SOURCE_DIR "/tests/replays/level" + name + ".txt");
        ASSERT_EQ(recording.size(), c.frames) << name;

        struct Run {
            int32_t orbFrame = -1;
            double x = 0, y = 0;
            int32_t state = 0, lives = 0;
            int64_t score = 0;
        };
        auto play = [&] {
            seedGameRandom(1);
            player = PLAYER{};
            currentLevel = c.level;
            prepareLevel(VOKRI_SOURCE_DIR "/levels/" + name + ".map");
            int32_t orbColumn = 0, orbRow = 0;
            for (int32_t column = 1; column <= 100; column++) {
                for (int32_t row = 1; row <= 30; row++) {
                    if (levelMap[column][row].symbol == c.orb) {
                        orbColumn = column;
                        orbRow = row;
                    }
                }
            }
            Run run;
            for (const LevelInput& input : recording) {
                updateLevelFrame(input);
                if (run.orbFrame < 0 && player.state >= 0 && mapCellIndex(player.x) == orbColumn &&
                    mapCellIndex(player.y) == orbRow) {
                    run.orbFrame = levelFrames;
                }
            }
            run.x = player.x;
            run.y = player.y;
            run.state = player.state;
            run.lives = player.lives;
            run.score = player.score;
            return run;
        };
        const Run first = play();
        EXPECT_EQ(first.orbFrame, c.orbFrame) << name;
        const Run second = play();
        EXPECT_EQ(second.orbFrame, first.orbFrame) << name;
        EXPECT_EQ(second.x, first.x) << name;
        EXPECT_EQ(second.y, first.y) << name;
        EXPECT_EQ(second.state, first.state) << name;
        EXPECT_EQ(second.lives, first.lives) << name;
        EXPECT_EQ(second.score, first.score) << name;
        EXPECT_EQ(levelFrames, static_cast<int32_t>(c.frames)) << name;
    }
}

}  // namespace

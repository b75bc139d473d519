// The whole campaign in one run without a window, as the game's flow plays
// it: a new game from level 1, each level's recorded play through the real
// frame update, the clear bonus, the save record after every cleared level
// but the last, and the ending after the last level file.
//
// The test program lives in a game folder of its own (see CMakeLists.txt):
// its data/ and save.dat are made here and removed afterwards, so no other
// test's files are touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/platform/system.h"
#include "game/game_state.h"
#include "game/hidden_modes.h"
#include "game/level_loop.h"
#include "game/level_play.h"
#include "game/pickups.h"
#include "game/save_file.h"
#include "replay.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

class Campaign : public ::testing::Test {
protected:
    std::string data;

    void SetUp() override
    {
        data = platformExecutableDir() + "/data";
        TearDown();
        fs::create_directories(data);
        // Every shipped level file, as the build copies them into the game's data/.
        for (const fs::directory_entry& entry : fs::directory_iterator(VOKRI_SOURCE_DIR "/levels")) {
            if (entry.path().extension() == ".map") copyFile(entry.path().string(), data + "/" + entry.path().filename().string());
        }
        cheatDebug = cheatLevelSelect = cheatLives = cheatStep = 0;
        saveData = SAVEDATA{};
        player = PLAYER{};
        for (ENEMY& enemy : enemies) enemy = ENEMY{};
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(data, ignored);
        fs::remove(saveFilePath(), ignored);
    }
};

TEST_F(Campaign, EveryLevelIsClearedInOneGameAndTheEndingFollows)
{
    // A new game, as the title's "New Game" starts it.
    currentLevel = 1;
    player.lives = -999;
    int32_t levels = 0;
    int64_t bonuses = 0;
    AfterClear next = AfterClear::NextLevel;
    while (next == AfterClear::NextLevel) {
        const int32_t level = currentLevel;
        const std::string name = "level " + std::to_string(level);
        const std::vector<LevelInput> play = readReplay(shippedPlayPath(level));
        ASSERT_FALSE(play.empty()) << name << " has no recorded play";

        // A recorded play is its input from the play seed and the enemy table
        // as the program starts it (bouncers keep the speeds of the records
        // they reuse, which would shift every bouncer of the level against
        // the recording); the rest of the game goes on as it stands.
        seedGameRandom(playSeed);
        for (ENEMY& enemy : enemies) enemy = ENEMY{};
        const int32_t livesBefore = player.lives;
        const int64_t scoreBefore = player.score;
        prepareLevel(levelFilePath(level));
        if (level == 1) {
            EXPECT_EQ(player.lives, 5);
        } else {
            EXPECT_EQ(player.lives, livesBefore) << name << ": the lives are carried over";
            EXPECT_EQ(player.score, scoreBefore) << name << ": the score is carried over";
        }
        for (const LevelInput& input : play) {
            updateLevelFrame(input);
            if (exitReached || gameOver) break;
        }
        ASSERT_FALSE(gameOver) << name << ": the last life was lost at frame " << levelFrames;
        ASSERT_TRUE(exitReached) << name << ": the play ended at frame " << levelFrames << " short of the door, at ("
                                 << player.x << ", " << player.y << ")";
        levels++;

        const int64_t bonus = levelClearBonus(level);
        bonuses += bonus;
        addPoints(player, bonus);
        next = advanceAfterClear();
        if (next == AfterClear::NextLevel) {
            EXPECT_EQ(currentLevel, level + 1);
            SAVEDATA saved;
            ASSERT_TRUE(readSaveData(saved)) << name << ": no save file after the clear";
            EXPECT_EQ(saved.level, level + 1) << name;
            EXPECT_EQ(saved.lives, player.lives) << name;
            EXPECT_EQ(saved.score, player.score) << name;
            EXPECT_EQ(saved.bestScore, player.bestScore) << name;
        }
    }
    EXPECT_EQ(next, AfterClear::Ending);
    EXPECT_FALSE(fs::exists(data + "/" + std::to_string(levels + 1) + ".map"));
    EXPECT_GE(levels, 1);
    EXPECT_GE(player.score, bonuses);
    EXPECT_EQ(player.bestScore, player.score);
    EXPECT_GE(player.lives, 0);

    // The last clear saves nothing: a continued game takes up the last level.
    SAVEDATA saved;
    if (levels > 1) {
        ASSERT_TRUE(readSaveData(saved));
        EXPECT_EQ(saved.level, levels);
    }
}

}  // namespace

// The save record: its 28 bytes, files of other sizes, a missing file, the
// replacing write, and the level loop's saving after a cleared level and
// taking up of a continued game.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "game/game_state.h"
#include "game/level_loop.h"
#include "game/save_file.h"
#include "test_support.h"

namespace {

class SaveFile : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        dir = makeTempDir();
        saveData = SAVEDATA{};
        player = PLAYER{};
        cheatDebug = cheatLevelSelect = cheatLives = cheatStep = 0;
    }
    void TearDown() override
    {
        removeTree(dir);
        unlink(saveFilePath().c_str());
    }
};

TEST_F(SaveFile, RecordIsTwentyEightLittleEndianBytes)
{
    const SAVEDATA data{.level = 3, .lives = -2, .score = 0x0102030405060708LL, .bestScore = 5000000000LL,
                        .continueRequested = 1};
    const std::string bytes = encodeSaveData(data);
    const std::string expected("\x03\x00\x00\x00"
                               "\xFE\xFF\xFF\xFF"
                               "\x08\x07\x06\x05\x04\x03\x02\x01"
                               "\x00\xF2\x05\x2A\x01\x00\x00\x00"
                               "\x00\x00\x00\x00",
                               28);
    EXPECT_EQ(bytes, expected);   // the request is always written as 0

    SAVEDATA back;
    decodeSaveData(bytes, back);
    EXPECT_EQ(back.level, 3);
    EXPECT_EQ(back.lives, -2);
    EXPECT_EQ(back.score, data.score);
    EXPECT_EQ(back.bestScore, data.bestScore);
    EXPECT_EQ(back.continueRequested, 0);
}

TEST_F(SaveFile, FilesOfOtherSizesAndNone)
{
    const std::string path = dir + "/save.dat";
    const SAVEDATA saved{.level = 7, .lives = 2, .score = 4321, .bestScore = 9999};
    const std::string full = encodeSaveData(saved);
    struct Case {
        const char* name;
        std::string content;
        bool exists;
        int32_t level, lives;
        int64_t score, bestScore;
        int32_t continueRequested;
    };
    const Case cases[] = {
        {"whole", full, true, 7, 2, 4321, 9999, 0},
        {"longer: the first 28 bytes", full + "trailing bytes", true, 7, 2, 4321, 9999, 0},
        // Level and lives read; the rest keeps what the record held.
        {"cut after 10 bytes", full.substr(0, 10), true, 7, 2, 111, 222, 1},
        {"empty", "", true, 9, 9, 111, 222, 1},
    };
    for (const Case& c : cases) {
        writeFile(path, c.content);
        SAVEDATA data{.level = 9, .lives = 9, .score = 111, .bestScore = 222, .continueRequested = 1};
        EXPECT_EQ(readSaveData(data, path), c.exists) << c.name;
        EXPECT_EQ(data.level, c.level) << c.name;
        EXPECT_EQ(data.lives, c.lives) << c.name;
        EXPECT_EQ(data.score, c.score) << c.name;
        EXPECT_EQ(data.bestScore, c.bestScore) << c.name;
        EXPECT_EQ(data.continueRequested, c.continueRequested) << c.name;
    }

    // No file, or a folder of its name: the defaults, the request untouched.
    for (const std::string& missing : {dir + "/none.dat", dir}) {
        SAVEDATA data{.level = 9, .lives = 9, .score = 111, .bestScore = 222, .continueRequested = 1};
        EXPECT_FALSE(readSaveData(data, missing)) << missing;
        EXPECT_EQ(data.level, 1);
        EXPECT_EQ(data.lives, 5);
        EXPECT_EQ(data.score, 0);
        EXPECT_EQ(data.bestScore, 0);
        EXPECT_EQ(data.continueRequested, 1);
    }
}

TEST_F(SaveFile, WriteReplacesTheFileOrLeavesTheOldOne)
{
    const std::string path = dir + "/save.dat";
    writeFile(path, "an older save, longer than a record");
    ASSERT_TRUE(writeSaveData(SAVEDATA{.level = 4, .lives = 3, .score = 50, .bestScore = 60}, path));
    EXPECT_EQ(readFile(path), encodeSaveData(SAVEDATA{.level = 4, .lives = 3, .score = 50, .bestScore = 60}));

    // A folder that cannot be written: the write fails and says so; the save
    // already there stays whole.
    if (geteuid() != 0) {
        chmod(dir.c_str(), 0500);
        EXPECT_FALSE(writeSaveData(SAVEDATA{.level = 5}, path));
        chmod(dir.c_str(), 0700);
        SAVEDATA data;
        readSaveData(data, path);
        EXPECT_EQ(data.level, 4);
    }
    EXPECT_FALSE(writeSaveData(SAVEDATA{}, dir + "/no/such/folder/save.dat"));
    mkdir((dir + "/taken").c_str(), 0700);   // a folder in the save's place
    EXPECT_FALSE(writeSaveData(SAVEDATA{}, dir + "/taken"));
}

TEST_F(SaveFile, ClearedLevelIsSavedAndContinued)
{
    // Level 1 cleared with no hidden mode: the save names level 2.
    currentLevel = 2;
    player.lives = 4;
    player.score = 12345;
    player.bestScore = 20000;
    ASSERT_TRUE(saveClearedGame());
    SAVEDATA saved;
    ASSERT_TRUE(readSaveData(saved));
    EXPECT_EQ(saved.level, 2);
    EXPECT_EQ(saved.lives, 4);
    EXPECT_EQ(saved.score, 12345);
    EXPECT_EQ(saved.bestScore, 20000);

    // "Continue" starts there with the saved lives and scores.
    player = PLAYER{};
    currentLevel = 1;
    saveData.continueRequested = 1;
    takeUpSavedGame();
    EXPECT_EQ(currentLevel, 2);
    EXPECT_EQ(player.lives, 4);
    EXPECT_EQ(player.score, 12345);
    EXPECT_EQ(player.bestScore, 20000);
    EXPECT_EQ(player.nextLifeAt, 2);
    EXPECT_EQ(saveData.continueRequested, 0);
    // Without the request nothing is taken.
    currentLevel = 1;
    takeUpSavedGame();
    EXPECT_EQ(currentLevel, 1);

    // Any hidden mode, or its sequence begun, saves nothing.
    currentLevel = 3;
    int32_t* const flags[] = {&cheatDebug, &cheatLevelSelect, &cheatLives, &cheatStep};
    for (int32_t* flag : flags) {
        *flag = 1;
        EXPECT_FALSE(saveClearedGame());
        *flag = 0;
    }
    readSaveData(saved);
    EXPECT_EQ(saved.level, 2);
}

}  // namespace

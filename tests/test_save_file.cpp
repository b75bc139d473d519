// The save record: its 28 bytes, files of other sizes, a missing file, the
// replacing write, and the level loop's saving after a cleared level and
// taking up of a continued game.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/system.h"
#include "game/pickups.h"
#include "log_capture.h"

#include "game/game_state.h"
#include "game/level_loop.h"
#include "game/save_file.h"
#include "test_support.h"

namespace {

// Level files beside the test program, which stands for the game's folder,
// for the life of the object. NOTE: other test programs count the files from
// 1.map up; the numbers used here are never 1.
class LevelFiles {
public:
    explicit LevelFiles(std::vector<int32_t> numbers) : numbers(std::move(numbers))
    {
        mkdir((platformExecutableDir() + "/data").c_str(), 0755);
        for (int32_t n : this->numbers) writeFile(levelFilePath(n), "#\n");
    }
    ~LevelFiles()
    {
        for (int32_t n : numbers) unlink(levelFilePath(n).c_str());
    }

private:
    std::vector<int32_t> numbers;
};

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
    const LevelFiles levels({2});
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

// A save file is outside data: numbers at the ends of their ranges saturate
// where play adds to them, and a level below 1 or without a level file starts
// the game from level 1.
TEST_F(SaveFile, CraftedNumbersSaturateAndImpossibleLevelsStartFromOne)
{
    const LevelFiles levels({40, INT32_MAX});
    enum class Then { Nothing, Points, LifeStep };
    struct {
        const char* name;
        int32_t level, lives;
        int64_t score;
        Then then;
        int32_t expectedLevel, expectedLives;
        int64_t expectedScore;
    } cases[] = {
        {"level 40", 40, 3, 100, Then::Nothing, 40, 3, 100},
        {"level -1", -1, 3, 100, Then::Nothing, 1, 3, 100},
        {"level 0", 0, 3, 100, Then::Nothing, 1, 3, 100},
        {"level 999 without a file", 999, 3, 100, Then::Nothing, 1, 3, 100},
        {"level at the lower limit", INT32_MIN, 3, 100, Then::Nothing, 1, 3, 100},
        {"score near the limit", 40, 3, INT64_MAX - 10, Then::Points, 40, 3, INT64_MAX},
        {"lives at the limit", 40, INT32_MAX, 4999, Then::LifeStep, 40, INT32_MAX, 5000},
        {"level at the limit", INT32_MAX, 3, 0, Then::Nothing, INT32_MAX, 3, 0},
    };
    for (const auto& c : cases) {
        SAVEDATA saved;
        saved.level = c.level;
        saved.lives = c.lives;
        saved.score = c.score;
        saved.bestScore = c.score;
        ASSERT_TRUE(writeSaveData(saved));
        player = PLAYER{};
        currentLevel = 1;
        saveData.continueRequested = 1;
        takeUpSavedGame();
        if (c.then == Then::Points) addPoints(player, 500);
        if (c.then == Then::LifeStep) addPoints(player, 1);
        EXPECT_EQ(currentLevel, c.expectedLevel) << c.name;
        EXPECT_EQ(player.lives, c.expectedLives) << c.name;
        EXPECT_EQ(player.score, c.expectedScore) << c.name;
        EXPECT_GE(player.bestScore, player.score) << c.name;
        // Clearing it: the level after the last number is never looked for.
        if (currentLevel != 1) {
            EXPECT_TRUE(isLastLevel(currentLevel)) << c.name;
        }
    }
}

// A save that cannot be written says why, in the log and in the game's
// words for the screen, and the previous save stays as it was.
TEST_F(SaveFile, FailedSaveSaysWhy)
{
    SAVEDATA data;
    data.level = 4;
    struct {
        const char* name;
        std::string path;
        int error;
    } cases[] = {
        {"save.dat is a folder", dir + "/folder/save.dat", EISDIR},
        {"the folder is missing", dir + "/missing/save.dat", ENOENT},
        {"the disk is full", dir + "/full/save.dat", EFBIG},
    };
    mkdir((dir + "/folder").c_str(), 0755);
    mkdir((dir + "/folder/save.dat").c_str(), 0755);
    mkdir((dir + "/full").c_str(), 0755);
    writeFile(dir + "/full/save.dat", "old save");
    for (const auto& c : cases) {
        const bool full = c.error == EFBIG;
        // NOTE: a file-size limit stands in for a full disk: the write fails
        // part way, as it does when the space runs out.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        if (full) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{10, saved.rlim_max};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // The log goes to memory, where the file-size limit does not reach.
        char* logged = nullptr;
        size_t loggedLength = 0;
        FILE* memory = open_memstream(&logged, &loggedLength);
        LogCapture log;
        logFile = memory;
        std::string reason;
        const bool written = writeSaveData(data, c.path, &reason);
        if (full) {
            setrlimit(RLIMIT_FSIZE, &saved);
            signal(SIGXFSZ, SIG_DFL);
        }
        fclose(memory);
        const std::string logText(logged, loggedLength);
        free(logged);
        EXPECT_FALSE(written) << c.name;
        EXPECT_EQ(reason, strerror(c.error)) << c.name;
        EXPECT_NE(logText.find("Save : could not write " + c.path + " : " + strerror(c.error) + "\n"), std::string::npos)
            << c.name << ": " << logText;
        EXPECT_EQ(saveFailureMessage(reason), "Could not save the game: " + std::string(strerror(c.error))) << c.name;
    }
    EXPECT_EQ(readFile(dir + "/full/save.dat"), "old save");

    // The save after a cleared level hands the reason on; a hidden mode, which
    // saves nothing on purpose, gives none.
    ASSERT_EQ(mkdir(saveFilePath().c_str(), 0755), 0);
    currentLevel = 3;
    std::string failure;
    EXPECT_FALSE(saveClearedGame(&failure));
    EXPECT_EQ(failure, strerror(EISDIR));
    failure.clear();
    cheatLives = 1;
    EXPECT_FALSE(saveClearedGame(&failure));
    EXPECT_EQ(failure, "");
    rmdir(saveFilePath().c_str());
}

}  // namespace

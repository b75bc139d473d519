// Custom level packs: the name file reader, and the list of packs with a
// good pack, an empty folder, a level that fails the check and a name file
// of garbage.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <string>

#include "editor/level_packs.h"
#include "game/level_play.h"
#include "game/level_set.h"
#include "game/media.h"
#include "game/game_state.h"
#include "game/records.h"
#include "game/save_file.h"
#include "test_support.h"
#include "tools/levels/level_solver.h"

namespace {

void createFolder(const std::string& path) { std::filesystem::create_directories(path); }

TEST(PackInfo, ReadsNameAndAuthorAndSaysWhatItLeavesOut)
{
    struct Case {
        std::string text;
        const char* name;
        const char* author;
        size_t problems;
    };
    const Case cases[] = {
        {"# notes\n\nname=Seven Towers\nauthor = Ana \n", "Seven Towers", "Ana", 0},
        {"name=First\r\nname=Second\r\n", "Second", "", 0},
        {"name=\xc3\xa9t\xc3\xa9\n", "\xc3\xa9t\xc3\xa9", "", 0},
        {"title=Nope\nname\n", "", "", 2},
        {"name=" + std::string(33, 'a') + "\nauthor=" + std::string(32, 'b') + "\n", "", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", 1},
        {"name=ok\x01\n", "", "", 1},            // a control character: not text
        {"name=a\rb\nauthor=c\r", "", "", 1},    // a lone CR inside a line: not text
        {"name=\xff\xfe\n", "", "", 1},          // broken UTF-8
        {"name=\xed\xa0\x80\n", "", "", 1},      // a surrogate
        {"name=x\n" + std::string(4096, '#'), "", "", 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        const PackInfo info = parsePackInfo(c.text, problems);
        EXPECT_EQ(info.name, c.name) << c.text;
        EXPECT_EQ(info.author, c.author) << c.text;
        EXPECT_EQ(problems.size(), c.problems) << c.text;
    }
}

class LevelPacks : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override
    {
        folder = makeTempDir();
        tilesTexture = 9;   // a stand-in for the tile sheet, as the rules take it without a window
    }
    void TearDown() override
    {
        tilesTexture = 0;
        levelSet = LevelSet{};
        removeTree(folder);
    }
};

const std::string goodLevel = "############\n#x     K  k#\n############\n";

TEST_F(LevelPacks, ListsGoodEmptyFailingAndBadlyNamedPacks)
{
    // A good pack with a name file and a play for its level.
    createFolder(folder + "/a-good");
    writeFile(folder + "/a-good/pack.txt", "name=Good One\nauthor=Ana\n");
    writeFile(folder + "/a-good/1.map", goodLevel);
    SolveOptions options;
    options.seconds = 30;
    const SolveResult solved = solveLevel(folder + "/a-good/1.map", options);
    ASSERT_TRUE(solved.found) << solved.failure;
    std::string error;
    ASSERT_TRUE(writeLevelPlay(folder + "/a-good/1.play", solved.play, error)) << error;
    // The same without plays, and with a second level that has no door.
    createFolder(folder + "/b-bad");
    writeFile(folder + "/b-bad/1.map", goodLevel);
    writeFile(folder + "/b-bad/2.map", "#####\n#xK #\n#####\n");
    writeFile(folder + "/b-bad/3.map", goodLevel);
    // An empty folder, and a name file of garbage.
    createFolder(folder + "/c-empty");
    createFolder(folder + "/d-garbage");
    writeFile(folder + "/d-garbage/pack.txt", std::string("\x89PNG\r\n\x1a\n\0\0\0", 12));
    writeFile(folder + "/d-garbage/1.map", goodLevel);
    writeFile(folder + "/not-a-pack.map", goodLevel);

    const std::vector<LevelPack> packs = listPacks(folder);
    ASSERT_EQ(packs.size(), 4u);
    struct Expected {
        const char* line;
        bool playable, proven;
    };
    const Expected expected[] = {
        {"Good One by Ana: 1 level, proven", true, true},
        {"b-bad: 3 levels, level 2: no exit door \"k\": the level cannot be finished", false, false},
        {"c-empty: no levels", false, false},
        {"d-garbage: 1 level", true, false},
    };
    for (size_t i = 0; i < packs.size(); i++) {
        EXPECT_EQ(packMenuLine(packs[i]), expected[i].line);
        EXPECT_EQ(packs[i].playable(), expected[i].playable) << expected[i].line;
        EXPECT_EQ(packs[i].proven, expected[i].proven) << expected[i].line;
    }
    EXPECT_TRUE(listPacks(folder + "/missing").empty());
}

// A pack of the good level with its proof, as the editor leaves it.
void writeProvenPack(const std::string& pack)
{
    createFolder(pack);
    writeFile(pack + "/1.map", goodLevel);
    SolveOptions options;
    options.seconds = 30;
    const SolveResult solved = solveLevel(pack + "/1.map", options);
    ASSERT_TRUE(solved.found) << solved.failure;
    std::string error;
    ASSERT_TRUE(writeLevelPlay(pack + "/1.play", solved.play, error)) << error;
}

TEST_F(LevelPacks, TheListShowsAtOnceAndItsScanFillsItIn)
{
    writeProvenPack(folder + "/a");
    createFolder(folder + "/b");
    writeFile(folder + "/b/1.map", "#####\n#xK #\n#####\n");

    std::vector<LevelPack> packs = readPacks(folder);
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packMenuLine(packs[0]), "a: 1 level, checking...");
    EXPECT_FALSE(packs[0].playable());

    PackScan scan(packs);
    while (!scan.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(scan.take(packs));
    EXPECT_EQ(packMenuLine(packs[0]), "a: 1 level, proven");
    EXPECT_EQ(packMenuLine(packs[1]), "b: 1 level, level 1: no exit door \"k\": the level cannot be finished");
    EXPECT_FALSE(scan.take(packs));   // nothing new since
}

TEST_F(LevelPacks, AnUnchangedLevelIsNotReplayedAgainAndAChangedOneIs)
{
    writeProvenPack(folder + "/a");
    std::vector<LevelPack> packs = readPacks(folder);
    ASSERT_TRUE(checkPack(packs[0]));
    EXPECT_TRUE(packs[0].proven);

    // A replay moves the ball: a check from what was kept leaves it where it is.
    player.x = -12345;
    ASSERT_TRUE(checkPack(packs[0]));
    EXPECT_TRUE(packs[0].proven);
    EXPECT_EQ(player.x, -12345);

    // The door moved away from where the play ends: replayed, and no longer proven.
    writeFile(folder + "/a/1.map", "############\n#x     K   #\n#         k#\n############\n");
    ASSERT_TRUE(checkPack(packs[0]));
    EXPECT_NE(player.x, -12345);
    EXPECT_FALSE(packs[0].proven);
}

TEST_F(LevelPacks, AScanLeftEarlyStopsInTheMiddleOfALongReplay)
{
    // The longest play there may be, the ball pushed at a wall throughout.
    createFolder(folder + "/long");
    writeFile(folder + "/long/1.map", goodLevel);
    std::string play;
    for (int i = 0; i < 10; i++) play += "1000000 -1 0 -\n";
    writeFile(folder + "/long/1.play", play);
    std::vector<LevelPack> packs = readPacks(folder);

    PackScan scan(packs);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    scan.stop();
    EXPECT_TRUE(scan.finished());
    EXPECT_LT(levelFrames, 10000000);
    scan.take(packs);
    EXPECT_FALSE(packs[0].checked);   // left unknown, not half-known
}

TEST_F(LevelPacks, APackPlaysFromItsFolderWithASaveOfItsOwn)
{
    const std::string campaignSave = saveFilePath();
    levelSet.folder = folder + "/pack";
    levelSet.savePath = folder + "/pack/save.dat";
    EXPECT_EQ(levelSetFolder(), folder + "/pack");
    EXPECT_EQ(saveFilePath(), folder + "/pack/save.dat");
    EXPECT_EQ(recordsFolder(), folder + "/pack/records");
    levelSet = LevelSet{};
    EXPECT_EQ(saveFilePath(), campaignSave);
    EXPECT_NE(recordsFolder(), folder + "/pack/records");
}

}  // namespace

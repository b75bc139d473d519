// Custom level packs: the name file reader, the list of packs with a good
// pack, an empty folder, a level that fails the check and a name file of
// garbage, the editor's own pack, and a pack played from the title menu to
// its ending on a window of a private X server, driven by keys from a helper
// thread that waits on the game's state.
//
// The program lives in a game folder of its own (see CMakeLists.txt): the
// packs, the save and the records beside it are this program's alone.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <string>

#include "editor/level_editor.h"
#include "editor/level_packs.h"
#include "engine/core/engine_state.h"
#include "engine/input/input_polling.h"
#include "engine/screens/menus.h"
#include "game/front_end.h"
#include "game/level_play.h"
#include "game/level_set.h"
#include "game/media.h"
#include "game/game_state.h"
#include "game/records.h"
#include "game/save_file.h"
#include "modal_driver.h"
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

// A level and the play the solver finds for it, beside it as "N.play".
void writeProvenLevel(const std::string& pack, int32_t level, const std::string& text)
{
    const std::string base = pack + "/" + std::to_string(level);
    writeFile(base + ".map", text);
    SolveOptions options;
    options.seconds = 30;
    const SolveResult solved = solveLevel(base + ".map", options);
    ASSERT_TRUE(solved.found) << solved.failure;
    std::string error;
    ASSERT_TRUE(writeLevelPlay(base + ".play", solved.play, error)) << error;
}

// A pack of the good level with its proof, as the editor leaves it.
void writeProvenPack(const std::string& pack)
{
    createFolder(pack);
    writeProvenLevel(pack, 1, goodLevel);
}

TEST_F(LevelPacks, ListsGoodEmptyFailingAndBadlyNamedPacks)
{
    // A good pack with a name file and a play for its level.
    ASSERT_NO_FATAL_FAILURE(writeProvenPack(folder + "/a-good"));
    writeFile(folder + "/a-good/pack.txt", "name=Good One\nauthor=Ana\n");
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

TEST(OwnPack, ShowsByItsNameAndKeepsANameThePlayerGaveIt)
{
    const std::string packs = packsFolder();
    std::filesystem::remove_all(packs);
    std::string reason;
    ASSERT_TRUE(prepareOwnPack(reason)) << reason;
    writeFile(ownPackFolder() + "/1.map", goodLevel);
    const std::vector<LevelPack> list = readPacks(packs);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].folder, ownPackFolder());
    EXPECT_EQ(packMenuLine(list[0]), "My levels: 1 level, checking...");

    // Renamed by the player: made again, the name file stays theirs.
    writeFile(ownPackFolder() + "/pack.txt", "name=Castles\n");
    ASSERT_TRUE(prepareOwnPack(reason)) << reason;
    EXPECT_EQ(readFile(ownPackFolder() + "/pack.txt"), "name=Castles\n");

    // A file where the packs' folder should be: the reason, and nothing made.
    std::filesystem::remove_all(packs);
    writeFile(packs, "not a folder");
    reason.clear();
    EXPECT_FALSE(prepareOwnPack(reason));
    EXPECT_NE(reason, "");
    EXPECT_EQ(readFile(packs), "not a folder");
    std::filesystem::remove_all(packs);
}

// Two levels, the second played to the left: each pack level is played by
// its own play. Their doors stand in open floor, so that the ball rolling
// over them takes them a frame sooner or later alike.
const char* const firstLevel = "#############\n#x   K  k   #\n#############\n";
const char* const secondLevel = "##############\n#   k    K  x#\n##############\n";
const std::string packName = "Two Steps";

// A step of the game that never came: the game waits for input that will
// not come either, so the program ends here, with its X server, and says
// which.
void require(bool reached, const char* step)
{
    if (reached) return;
    std::fprintf(stderr, "The pack's game never reached: %s\n", step);
    std::fflush(stderr);
    stopPrivateDisplay();
    std::_Exit(1);
}

// Taps a key until `seen` holds, giving the screen a while after each tap to
// take it (a tap on a screen still fading in is not taken).
bool tapUntil(const std::string& key, const std::function<bool()>& seen, int32_t waitTries = 300)
{
    for (int32_t i = 0; i < 20; i++) {
        if (seen()) return true;
        tap(key, 100);
        if (waitFor(seen, waitTries)) return true;
    }
    return false;
}

// Waits for the screen's fade-in to begin and end, and a few frames more: a
// key is taken only by a screen that has faded in and begun its wait.
void fadedIn(const char* screen)
{
    require(waitFor([] { return watched(engine.fadeLevel) > 0; }) &&
                waitFor([] { return watched(engine.fadeLevel) <= 0; }),
            screen);
    const uint64_t from = watched(engine.totalFrames);
    require(waitFor([from] { return watched(engine.totalFrames) >= from + 5; }), screen);
}

bool moveTo(int32_t item)
{
    while (watched(menuSelection) != item) {
        const int32_t next = watched(menuSelection) + 1;
        if (!press("Down", [next] { return watched(menuSelection) == next; })) return false;
    }
    return true;
}

// The title's menu and the list of packs, told apart by their widest line.
bool titleMenuShown()
{
    return menuReady() && watched(menuWidest) == static_cast<int32_t>(std::string("Custom levels").size());
}
bool packListShown(const std::string& line)
{
    return menuReady() && watched(menuWidest) == static_cast<int32_t>(line.size());
}

// The title menu opened from the title screen (Escape opens it; in the menu
// it only closes it again).
void openTitleMenu()
{
    fadedIn("the title");
    require(tapUntil("Escape", [] { return watched(menuOpen) == 1; }), "the title menu");
    require(waitFor(titleMenuShown), "the title menu's items");
}

// Level `level` started from its start panel and played by `play`: each
// stretch's keys held for its frames.
void playLevel(int32_t level, const LevelPlay& play)
{
    require(waitFor([level] { return watched(currentLevel) == level && watched(levelFrames) == 0; }),
            "a level's start panel");
    fadedIn("a level's start panel");
    require(tapUntil("Return", [] { return watched(levelFrames) > 0; }, 1000), "a level's first frame");
    // The keys held: right, left, jump.
    bool down[3] = {false, false, false};
    const char* const keys[3] = {"Right", "Left", "comma"};
    const auto hold = [&](int32_t key, bool on) {
        if (down[key] != on) xdotool({on ? "keydown" : "keyup", keys[key]});
        down[key] = on;
    };
    // The last stretch is held on until the door: keys sent from outside
    // land a frame or so off the play's, and the ball then takes a frame more
    // or less to reach it.
    int32_t end = 0;
    for (size_t i = 0; i < play.stretches.size() && watched(exitReached) == 0; i++) {
        const PlayStretch& stretch = play.stretches[i];
        end = i + 1 < play.stretches.size() ? end + stretch.frames : INT32_MAX;
        hold(0, stretch.axisX > 0);
        hold(1, stretch.axisX < 0);
        // A jump that is not held on from before is a new press.
        if (stretch.jump && !stretch.held) hold(2, false);
        hold(2, stretch.jump);
        waitFor([end] { return watched(levelFrames) >= end || watched(exitReached) != 0; });
    }
    for (int32_t key = 0; key < 3; key++) hold(key, false);
    require(waitFor([] { return watched(exitReached) != 0; }), "a level's exit door");
}

class PackGame : public ::testing::Test {
protected:
    std::string pack, campaignSave, campaignRecord;

    void SetUp() override
    {
        ASSERT_TRUE(startEngine("test_level_packs")) << "this test needs Xvfb";
        loadMedia(gameDir());
        menuColour = -1;
        setTitleCustomLevels(runCustomLevels);
        xdotool({"mousemove", "--window", std::to_string(static_cast<uint32_t>(engine.windowXid)), "10", "10"});
        ZENT_MOUSEHIDE();
        TearDown();
        pack = packsFolder() + "/two";
        createFolder(pack);
        writeFile(pack + "/pack.txt", "name=" + packName + "\n");
        ASSERT_NO_FATAL_FAILURE(writeProvenLevel(pack, 1, firstLevel));
        ASSERT_NO_FATAL_FAILURE(writeProvenLevel(pack, 2, secondLevel));
        // The campaign's save (so that the title offers "Continue") and a
        // best run of its first level.
        SAVEDATA campaign;
        campaign.level = 3;
        campaign.score = 1234;
        ASSERT_TRUE(writeSaveData(campaign));
        campaignSave = readFile(saveFilePath());
        createFolder(recordsFolder());
        campaignRecord = "# a best run of the campaign's level 1\n10 1 0 -\n";
        writeFile(recordFilePath(1), campaignRecord);
    }
    void TearDown() override
    {
        levelSet = LevelSet{};
        std::error_code ignored;
        std::filesystem::remove_all(packsFolder(), ignored);
        std::filesystem::remove_all(recordsFolder(), ignored);
        std::filesystem::remove(saveFilePath(), ignored);
    }
};

TEST_F(PackGame, PlayedFromTheTitleToItsEndingWithASaveOfItsOwn)
{
    LevelPlay plays[2];
    std::string error;
    for (int32_t level = 1; level <= 2; level++) {
        ASSERT_TRUE(readLevelPlay(pack + "/" + std::to_string(level) + ".play", plays[level - 1], error)) << error;
    }
    const std::string provenLine = packName + ": 2 levels; proven";
    std::string endingLine;
    std::thread driver([&] {
        openTitleMenu();
        const std::string items = titleMenuItems(true);
        int32_t customLevels = 1;
        while (titleMenuChoice(items, customLevels) != TitleChoice::CustomLevels) customLevels++;
        require(moveTo(customLevels), "\"Custom levels\" in the title menu");
        require(press("Return", [] { return watched(menuOpen) == 0; }), "the title menu's choice");
        // The list, once its check has found the pack proven; the pack is
        // the first line and starts a new game (it has no save yet).
        require(waitFor([&] { return packListShown(provenLine); }), "the pack listed as proven");
        require(press("Return", [] { return watched(menuOpen) == 0; }), "the pack's choice");
        playLevel(1, plays[0]);
        // The clear panel; after it, level 2 of the pack.
        fadedIn("the first level's clear panel");
        require(tapUntil("Return", [] { return watched(currentLevel) == 2; }), "the first level's clear panel");
        playLevel(2, plays[1]);
        fadedIn("the second level's clear panel");
        require(tapUntil("Return", [] { return watched(endingOpen) == 1; }), "the ending");
        endingLine = endingClearedLine();
        fadedIn("the ending");
        require(tapUntil("Return", [] { return watched(endingOpen) == 0; }), "the ending's end");
        // Back in the list, and from it to the title; a new game there ends
        // the title screen.
        require(waitFor([&] { return packListShown(provenLine); }), "the list after the ending");
        require(press("Escape", [] { return watched(menuOpen) == 0; }), "the list's end");
        openTitleMenu();
        require(press("Return", [] { return watched(menuOpen) == 0; }), "\"New Game\" in the title menu");
    });
    runTitle();
    driver.join();

    EXPECT_EQ(endingLine, packName + ": all levels clear!");
    EXPECT_EQ(saveData.continueRequested, 0);
    EXPECT_EQ(levelSet.folder, "");
    // The pack's own save, at its second level, and its own best runs.
    SAVEDATA saved;
    ASSERT_TRUE(readSaveData(saved, pack + "/save.dat"));
    EXPECT_EQ(saved.level, 2);
    EXPECT_TRUE(std::filesystem::exists(pack + "/records/1.play"));
    EXPECT_TRUE(std::filesystem::exists(pack + "/records/2.play"));
    // The campaign's, as they were.
    EXPECT_EQ(readFile(saveFilePath()), campaignSave);
    EXPECT_EQ(readFile(recordFilePath(1)), campaignRecord);
    EXPECT_FALSE(std::filesystem::exists(recordFilePath(2)));
}

}  // namespace

// The title's menu for each situation, its results, the version line and
// the count of level files that bounds the level select.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <system_error>
#include <string>

#include "engine/platform/system.h"
#include "game/front_end.h"
#include "game/game_state.h"
#include "test_support.h"

namespace {

TEST(FrontEnd, TitleMenuOffersContinueOnlyForAPlainGameWithASave)
{
    struct Case {
        bool saveFile;
        int32_t* flag;   // a hidden mode on, or the sequence begun
        const char* items;
    };
    cheatDebug = cheatLevelSelect = cheatLives = cheatStep = 0;
    const Case cases[] = {
        {true, nullptr, "New Game,Continue,How to play,Options,Quit"},
        {false, nullptr, "New Game,How to play,Options,Quit"},
        {true, &cheatDebug, "New Game,How to play,Options,Quit"},
        {true, &cheatLevelSelect, "New Game,How to play,Options,Quit"},
        {true, &cheatLives, "New Game,How to play,Options,Quit"},
        {true, &cheatStep, "New Game,How to play,Options,Quit"},
    };
    for (const Case& c : cases) {
        if (c.flag) *c.flag = 1;
        EXPECT_EQ(titleMenuItems(c.saveFile), c.items);
        if (c.flag) *c.flag = 0;
    }

    const std::string full = "New Game,Continue,How to play,Options,Quit", plain = "New Game,How to play,Options,Quit";
    struct Choice {
        const std::string& items;
        int32_t result;
        TitleChoice choice;
    };
    const Choice choices[] = {
        {full, 1, TitleChoice::NewGame},    {full, 2, TitleChoice::Continue}, {full, 3, TitleChoice::HowToPlay},
        {full, 4, TitleChoice::Options},    {full, 5, TitleChoice::Quit},     {full, -1, TitleChoice::Stay},
        {plain, 1, TitleChoice::NewGame},   {plain, 2, TitleChoice::HowToPlay}, {plain, 3, TitleChoice::Options},
        {plain, 4, TitleChoice::Quit},      {plain, -1, TitleChoice::Stay},   {plain, 5, TitleChoice::Stay},
    };
    for (const Choice& c : choices) EXPECT_EQ(titleMenuChoice(c.items, c.result), c.choice) << c.items << c.result;
}

TEST(FrontEnd, TitleMenuOffersTheLevelEditorWhenTheProgramHasOne)
{
    cheatDebug = cheatLevelSelect = cheatLives = cheatStep = 0;
    setTitleLevelEditor([] {});
    const std::string items = titleMenuItems(true);
    setTitleLevelEditor(nullptr);
    EXPECT_EQ(items, "New Game,Continue,How to play,Level editor,Options,Quit");
    EXPECT_EQ(titleMenuChoice(items, 4), TitleChoice::LevelEditor);
    EXPECT_EQ(titleMenuChoice(items, 5), TitleChoice::Options);
    EXPECT_EQ(titleMenuChoice(items, 6), TitleChoice::Quit);
    EXPECT_EQ(titleMenuItems(true), "New Game,Continue,How to play,Options,Quit");
}

TEST(FrontEnd, VersionLineCarriesTheBuildDate)
{
    EXPECT_TRUE(std::regex_match(titleVersion(), std::regex(R"(v1\.0\.20\d\d\.[01]\d\.[0-3]\d)"))) << titleVersion();
}

TEST(FrontEnd, LevelFilesAreCountedUpToTheFirstGap)
{
    // The test program's own folder stands for the game's.
    const std::string data = platformExecutableDir() + "/data";
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    mkdir(data.c_str(), 0755);
    EXPECT_EQ(countLevelFiles(), 0);
    for (int n : {1, 2, 3, 4, 5, 7}) writeFile(data + "/" + std::to_string(n) + ".map", "#\n");
    EXPECT_EQ(countLevelFiles(), 5);   // 6.map is missing: 7.map is never reached
    std::filesystem::remove_all(data, ignored);
}

}  // namespace

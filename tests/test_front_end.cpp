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
    // The four flags are globals that outlive a test, and one left on would drop Continue from the
    // first case, so they all start at zero.
    cheatDebug = cheatLevelSelect = cheatLives = cheatStep = 0;
    const Case cases[] = {
        {true, nullptr, "New Game,Continue,How to play,Records,Options,Quit"},
        {false, nullptr, "New Game,How to play,Records,Options,Quit"},
        {true, &cheatDebug, "New Game,How to play,Records,Options,Quit"},
        {true, &cheatLevelSelect, "New Game,How to play,Records,Options,Quit"},
        {true, &cheatLives, "New Game,How to play,Records,Options,Quit"},
        {true, &cheatStep, "New Game,How to play,Records,Options,Quit"},
    };
    for (const Case& c : cases) {
        // One flag is on at a time, so a failing case points to the mode that did not hide
        // Continue. The check below is an EXPECT, which carries on after a failure, so the flag is
        // cleared before the next case.
        if (c.flag) *c.flag = 1;
        EXPECT_EQ(titleMenuItems(c.saveFile), c.items);
        if (c.flag) *c.flag = 0;
    }

    const std::string full = "New Game,Continue,How to play,Records,Options,Quit";
    const std::string plain = "New Game,How to play,Records,Options,Quit";
    // A list that puts its items elsewhere (a highlighted one, another item
    // before them) is read by the items' names.
    const std::string other = "New Game,Extras,_Records,Quit";
    struct Choice {
        // A reference to one of the strings above, which must therefore outlive the table.
        const std::string& items;
        int32_t result;
        TitleChoice choice;
    };
    // Results count items from 1, so the same number means different things in different lists: 2
    // is Continue in the full list but HowToPlay in the plain one. Stay covers -1, a number past
    // the end (6 in the plain list of five) and a name with no choice of its own (Extras). The
    // leading underscore of _Records does not stop it from matching.
    const Choice choices[] = {
        {full, 1, TitleChoice::NewGame},  {full, 2, TitleChoice::Continue},   {full, 3, TitleChoice::HowToPlay},
        {full, 4, TitleChoice::Records},  {full, 5, TitleChoice::Options},    {full, 6, TitleChoice::Quit},
        {full, -1, TitleChoice::Stay},    {plain, 1, TitleChoice::NewGame},   {plain, 2, TitleChoice::HowToPlay},
        {plain, 3, TitleChoice::Records}, {plain, 4, TitleChoice::Options},   {plain, 5, TitleChoice::Quit},
        {plain, -1, TitleChoice::Stay},   {plain, 6, TitleChoice::Stay},      {other, 2, TitleChoice::Stay},
        {other, 3, TitleChoice::Records}, {other, 4, TitleChoice::Quit},
    };
    for (const Choice& c : choices) EXPECT_EQ(titleMenuChoice(c.items, c.result), c.choice) << c.items << c.result;
}

TEST(FrontEnd, TitleMenuOffersTheLevelEditorWhenTheProgramHasOne)
{
    cheatDebug = cheatLevelSelect = cheatLives = cheatStep = 0;
    setTitleLevelEditor([] {});
    const std::string items = titleMenuItems(true);
    // Taken away before the checks, so the choices below are resolved from the item string alone,
    // and the last check sees the menu without the editor again.
    setTitleLevelEditor(nullptr);
    EXPECT_EQ(items, "New Game,Continue,How to play,Records,Level editor,Options,Quit");
    EXPECT_EQ(titleMenuChoice(items, 4), TitleChoice::Records);
    EXPECT_EQ(titleMenuChoice(items, 5), TitleChoice::LevelEditor);
    EXPECT_EQ(titleMenuChoice(items, 6), TitleChoice::Options);
    EXPECT_EQ(titleMenuChoice(items, 7), TitleChoice::Quit);
    EXPECT_EQ(titleMenuItems(true), "New Game,Continue,How to play,Records,Options,Quit");
}

TEST(FrontEnd, VersionLineCarriesTheBuildDate)
{
    // regex_match needs the whole string to fit, so text before or after the version fails too.
    // Only the date's shape is tested, not whether it matches the day of the build.
    EXPECT_TRUE(std::regex_match(titleVersion(), std::regex(R"(v1\.0\.20\d\d\.[01]\d\.[0-3]\d)"))) << titleVersion();
}

TEST(FrontEnd, LevelFilesAreCountedUpToTheFirstGap)
{
    // The test program's own folder stands for the game's.
    const std::string data = platformExecutableDir() + "/data";
    std::error_code ignored;
    // Level files left by an interrupted run would change the counts. The whole folder goes,
    // whatever it holds; the error code overload reports a failure there instead of throwing.
    std::filesystem::remove_all(data, ignored);
    mkdir(data.c_str(), 0755);
    EXPECT_EQ(countLevelFiles(), 0);
    for (int n : {1, 2, 3, 4, 5, 7}) writeFile(data + "/" + std::to_string(n) + ".map", "#\n");
    EXPECT_EQ(countLevelFiles(), 5);   // 6.map is missing: 7.map is never reached
    std::filesystem::remove_all(data, ignored);
}

}  // namespace

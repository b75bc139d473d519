// The level author's toolkit: the play files, the static checks of level
// files, replays of the classic levels' plays (fixtures) through the program, the solver on
// tiny levels made here and on the classic levels, and the overview picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/png_decoder.h"
#include "game/level_play.h"
#include "level_check.h"
#include "level_reach.h"
#include "level_solver.h"
#include "level_tool.h"
#include "game/level_run.h"
#include "replay.h"
#include "test_support.h"

namespace {

class LevelTool : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override { dir = makeTempDir(); }
    void TearDown() override { removeTree(dir); }

    std::string level(const std::string& name, const std::vector<std::string>& rows)
    {
        std::string text;
        for (const std::string& row : rows) text += row + "\n";
        const std::string path = dir + "/" + name + ".map";
        writeFile(path, text);
        return path;
    }

    static RunResult tool(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), VOKRI_LEVEL_TOOL);
        return runProgram(arguments);
    }
};

TEST_F(LevelTool, PlayFilesReadBackAndRefuseWhatIsNotAPlay)
{
    LevelPlay play;
    std::string error;
    ASSERT_TRUE(parseLevelPlay("# Level 9\n#  two blanks\n\n# a later note\n3 1 0 -\r\n 2\t-0.5 1 j \n", play, error))
        << error;
    EXPECT_EQ(play.notes, (std::vector<std::string>{"Level 9", " two blanks"}));
    ASSERT_EQ(play.stretches.size(), 2u);
    EXPECT_EQ(playFrameCount(play), 5);
    const std::vector<LevelInput> frames = playFrames(play);
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[2].axisX, 1);
    EXPECT_EQ(frames[2].jumpButton, 0);
    EXPECT_EQ(frames[3].axisX, -0.5f);
    EXPECT_EQ(frames[3].axisY, 1);
    EXPECT_EQ(frames[3].jumpButton, 1);   // pressed in the stretch's first frame
    EXPECT_EQ(frames[4].jumpButton, 2);   // then held
    EXPECT_EQ(formatLevelPlay(play), "# Level 9\n#  two blanks\n3 1 0 -\n2 -0.5 1 j\n");

    // Written and read again, a play is the same, its numbers to the bit.
    play.stretches.push_back({7, 0.1f, -0.3333333f, false});
    const std::string path = dir + "/9.play";
    ASSERT_TRUE(writeLevelPlay(path, play, error)) << error;
    LevelPlay again;
    ASSERT_TRUE(readLevelPlay(path, again, error)) << error;
    ASSERT_EQ(again.stretches.size(), 3u);
    EXPECT_EQ(again.stretches[2].axisY, -0.3333333f);
    EXPECT_EQ(formatLevelPlay(again), formatLevelPlay(play));

    // Joining: equal stretches without a new press become one.
    LevelPlay joined;
    appendStretch(joined, {4, 1, 0, false});
    appendStretch(joined, {2, 1, 0, false});
    appendStretch(joined, {3, 1, 0, true});
    appendStretch(joined, {3, 1, 0, true});
    appendStretch(joined, {0, 0, 0, false});
    EXPECT_EQ(formatLevelPlay(joined), "6 1 0 -\n3 1 0 j\n3 1 0 j\n");

    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"5 1 0\n", "line 1: expected \"frames axisX axisY jump\", found 3 fields"},
        {"# note\n0 1 0 -\n", "line 2: the frame count \"0\" is not a whole number from 1 to 1000000"},
        {"1.5 1 0 -\n", "line 1: the frame count \"1.5\" is not a whole number"},
        {"1000001 0 0 -\n", "line 1: the frame count \"1000001\""},
        {"3 1.5 0 -\n", "line 1: the stick's x \"1.5\" is not a number from -1 to 1"},
        {"3 0 nan -\n", "line 1: the stick's y \"nan\""},
        {"3 0 0 J\n", "line 1: the jump button \"J\" is none of"},
        {"3 0 0 - extra\n", "found 5 fields"},
        {"3 0 0 -\0\n", "not a text file"},
    };
    for (const Case& c : cases) {
        const std::string text(c.text, std::string_view(c.text).size() + (std::string_view(c.error) == "not a text file"));
        EXPECT_FALSE(parseLevelPlay(text, play, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
    std::string tooLong;
    for (int i = 0; i < 11; i++) tooLong += "1000000 0 0 -\n";
    EXPECT_FALSE(parseLevelPlay(tooLong, play, error));
    EXPECT_EQ(error, "line 11: the play is longer than 10000000 frames");
    for (const auto& [name, number] : std::vector<std::pair<std::string, int32_t>>{
             {"levels/12.map", 12}, {"3.map", 3}, {"/x/level3.map", 1}, {"0.map", 1}, {"99999999999.map", 1},
             {".map", 1}, {"4.mapx", 1}}) {
        EXPECT_EQ(levelNumberOf(name), number) << name;
    }
    EXPECT_FALSE(readLevelPlay(dir + "/none.play", play, error));
    EXPECT_EQ(error, "No such file or directory");
}

TEST_F(LevelTool, CheckFindsEachFaultOnceWithItsPlace)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> findings;   // "LINE:COLUMN: error|warning: the text's start"
    };
    const std::string sound = "x K k\n#####\n";
    const Case cases[] = {
        {"sound", sound, {}},
        {"no start", " K k\n#####\n", {"1:1: error: no start \"x\""}},
        {"two starts", "x K kx\n######\n", {"1:6: warning: 2 starts \"x\" (the first at 1:1): the last one wins"}},
        {"no key", "x   k\n#####\n", {"1:1: error: no key \"K\""}},
        {"no door", "x K\n#####\n", {"1:1: error: no exit door \"k\""}},
        {"blocks without their orb", "x K k\n##rr#\n##yy#\n", {"2:3: error: red blocks \"r\" but no red orb \"R\"",
                                                              "3:3: error: yellow blocks \"y\" but no yellow orb"}},
        {"orb without blocks", "xGK k\n#####\n", {"1:2: warning: the green orb \"G\" has no green blocks \"g\""}},
        {"unknown characters", "x\tK k?\n###?##\n",
         {"1:2: warning: unknown level character a tab: an empty cell",
          "1:6: warning: unknown level character \"?\": an empty cell (1 more in the file)"}},
        {"mixed line ends", "x K k\r\n#####\n", {"2:1: warning: mixed line ends: this line ends in LF"}},
        // The swallowed "#" leaves the door without its ground.
        {"lone carriage return", "x K k\r#####\n", {"1:5: warning: the exit door \"k\" has no ground under it",
                                                   "1:6: warning: a carriage return without a line feed: the game "
                                                   "also swallows the \"#\" after it"}},
        {"start over nothing", "x K k\n  ###\n", {"1:1: warning: no solid ground below the start in its column"}},
        {"start shut in", "###\n#x#K k\n#######\n", {"2:2: error: the start \"x\" is inside solid blocks"}},
        {"door shut in", "x K ###\n    #k#\n#######\n", {"2:6: error: the exit door \"k\" is inside solid blocks"}},
        {"door in the air", "x K k\n#### \n", {"1:5: warning: the exit door \"k\" has no ground under it"}},
        {"too many enemies", "x K k" + std::string(201, 'e') + "\n" + std::string(210, '#') + "\n",
         {"1:206: error: more than 200 enemies"}},
        {"long line", "x K k" + std::string(996, ' ') + "\n#####\n",
         {"1:1001: error: a line longer than 1000 characters"}},
        // The empty row moves the ground away from under the door.
        {"line of 1000", "x K k" + std::string(995, ' ') + "\n#####\n",
         {"1:5: warning: the exit door \"k\" has no ground under it",
          "1:1001: warning: a line of exactly 1000 characters: the game reads an empty row after it"}},
        {"too many rows", sound + std::string(999, '\n') + "#\n", {"1001:1: error: more than 1000 rows"}},
    };
    for (const Case& c : cases) {
        // These maps are open on every side; the open edges have a test of their own.
        std::vector<LevelFinding> findings = checkLevelText(c.text);
        std::erase_if(findings, [](const LevelFinding& finding) { return finding.text.starts_with("the map is open"); });
        ASSERT_EQ(findings.size(), c.findings.size()) << c.name << ": " << (findings.empty() ? "" : findings[0].text);
        for (size_t i = 0; i < findings.size(); i++) {
            const std::string shown = formatFinding("L", findings[i]);
            EXPECT_EQ(shown.rfind("L:" + c.findings[i], 0), 0u) << c.name << " gave: " << shown;
        }
    }
}

TEST_F(LevelTool, CheckProgramReportsFilesAndItsStatus)
{
    const std::string sound = level("sound", {"#     #", "#     #", "#     #", "#x K k#", "#######"});
    const std::string broken = level("broken", {"#     #", "#     #", "#     #", "#x K  #", "#######"});
    writeFile(dir + "/binary.map", std::string("x K k\0\x01\x02", 8));

    RunResult run = tool({"check", sound});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    run = tool({"check", sound, broken, dir + "/none.map", dir + "/binary.map", dir});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(splitLines(run.out), (std::vector<std::string>{
                                       broken + ":1:1: error: no exit door \"k\": the level cannot be finished",
                                       dir + "/none.map:1:1: error: cannot read the level: No such file or directory",
                                       dir + "/binary.map:1:1: error: cannot read the level: not a level file: binary "
                                             "data (a zero byte at offset 5)",
                                       dir + ":1:1: error: cannot read the level: is a directory",
                                   }));
    // Warnings alone do not fail a level.
    EXPECT_EQ(tool({"check", level("warned", {"x K kx", "######"})}).exitCode, 0);
    EXPECT_EQ(tool({"check"}).exitCode, 2);
}

TEST_F(LevelTool, CheckWarnsAboutOpenEdgesUnlessTheyAreMeant)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<std::string> findings;   // "LINE:COLUMN: the edge"
    };
    const std::string walls = "#       #";
    const Case cases[] = {
        {"closed", {walls, walls, walls, "#x K k  #", "#########"}, {}},
        {"open bottom", {walls, walls, walls, "#x K k  #", "######  #"}, {"5:7: bottom"}},
        {"open bottom meant", {walls, walls, walls, "#x K k  #", "######~~#"}, {}},
        // Half marked: the rest of the hole still warns.
        {"open bottom half meant", {walls, walls, walls, "#x K k  #", "######~ #"}, {"5:8: bottom"}},
        {"open side", {walls, walls, walls, "#x K k   ", "#########"}, {"4:9: right"}},
        {"open side meant", {walls, walls, walls, "#x K k  ~", "#########"}, {}},
        // Walls the ball can jump over at the top of the map.
        {"low walls", {"#x K k  #", "#########"}, {"1:1: left", "1:9: right"}},
        // An open top row out of the reach of every jump.
        {"high ceiling", {"#    #  #", walls, walls, walls, walls, "#x K k  #", "#########"}, {}},
        // The top row open at the left, more than a jump's width from the
        // ledge whose jump reaches it: past that width the ball falls.
        {"far corner",
         {"                   #", "#                  #", "#                  #", "#                  #",
          "#            ###   #", "#                  #", "#x K k             #", "####################"},
         {}},
        // Nearer, the jump's drift takes it out.
        {"near corner",
         {"                   #", "#                  #", "#                  #", "#                  #",
          "#     ###          #", "#                  #", "#x K k             #", "####################"},
         {"1:1: left"}},
    };
    for (const Case& c : cases) {
        std::string text;
        for (const std::string& row : c.rows) text += row + "\n";
        std::vector<std::string> shown;
        for (const LevelFinding& finding : checkLevelText(text)) {
            EXPECT_FALSE(finding.error) << c.name;
            const size_t edge = finding.text.find(" edge: ");
            ASSERT_NE(edge, std::string::npos) << c.name << ": " << finding.text;
            const size_t side = finding.text.rfind(' ', edge - 1) + 1;
            shown.push_back(std::to_string(finding.line) + ":" + std::to_string(finding.column) + ": " +
                            finding.text.substr(side, edge - side));
        }
        EXPECT_EQ(shown, c.findings) << c.name;
    }
    const std::vector<LevelFinding> findings = checkLevelText(walls + "\n" + walls + "\n" + walls +
                                                              "\n#x K k  #\n######  #\n");
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(formatFinding("L", findings[0]),
              "L:5:7: warning: the map is open at its bottom edge: the ball can leave it here (and from 1 more cells) "
              "and falls through the empty world and comes back in at the top of the map; close the map, or write "
              "\"~\" in the edge's cells where the opening is meant");
}

TEST_F(LevelTool, ReachProofFindsUnreachableItemsAndTraps)
{
    // The dot floats out of every jump's reach; the extra life stands on a
    // ledge that only the ladder reaches.
    const std::string items = VOKRI_SOURCE_DIR "/tests/fixtures/reach_items.map";
    std::string text, error;
    ASSERT_TRUE(readLevelText(items, text, error)) << error;
    ReachResult result = exploreLevel(items, text, {});
    EXPECT_TRUE(result.complete);
    EXPECT_TRUE(result.doorReached);
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_EQ(formatFinding("L", result.findings[0]),
              "L:3:4: warning: the dot \".\" is never reached: no state of the ball's search touches it");

    // Past the key a pit too deep to jump out of, with nothing in it to hurt
    // the ball: reported once, as an error, where the ball falls in.
    const std::string pit = VOKRI_SOURCE_DIR "/tests/fixtures/reach_pit.map";
    ASSERT_TRUE(readLevelText(pit, text, error)) << error;
    result = exploreLevel(pit, text, {});
    EXPECT_TRUE(result.complete);
    ASSERT_EQ(result.findings.size(), 1u);
    const LevelFinding& trap = result.findings[0];
    EXPECT_TRUE(trap.error);
    EXPECT_GE(trap.column, 7);
    EXPECT_LE(trap.column, 12);
    EXPECT_EQ(trap.text.find("a trap: the ball gets in here and can neither reach the exit door nor come to a hit"),
              0u)
        << trap.text;
    EXPECT_NE(trap.text.find("columns 8-11; the solver too tried every state from here)"), std::string::npos)
        << trap.text;

    // The same pit floored with spikes: the hit puts the ball back on its start.
    const std::string spiked = level("spiked", {"H''''''''''''''''''H", "H''''''''''''''''''H", "H''''''''''''''''''H",
                                                "H x  K       k     H", "#######    #########", "      #    #",
                                                "      #MMMM#", "      ######"});
    ASSERT_TRUE(readLevelText(spiked, text, error)) << error;
    result = exploreLevel(spiked, text, {});
    EXPECT_TRUE(result.complete);
    EXPECT_TRUE(result.findings.empty()) << formatFinding("L", result.findings[0]);

    // A door walled off from the ball, and a search cut short by its bound:
    // neither passes as clean.
    const std::string walled = level("walled", {"############", "#      #   #", "# x  K #k  #", "############"});
    ASSERT_TRUE(readLevelText(walled, text, error)) << error;
    result = exploreLevel(walled, text, {});
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_EQ(formatFinding("L", result.findings[0]),
              "L:1:1: error: the exit door is never reached: no state of the ball's search gets there");
    ReachOptions bounded;
    bounded.maxStates = 50;
    ASSERT_TRUE(readLevelText(items, text, error)) << error;
    result = exploreLevel(items, text, bounded);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.states, 50);
    ASSERT_FALSE(result.findings.empty());
    EXPECT_EQ(formatFinding("L", result.findings.front()),
              "L:1:1: error: the reach search stopped at its 50 states after 50 states: what it did not reach is "
              "not proven unreachable");

    // The program: static and reach findings together, a summary, the status.
    RunResult run = tool({"check", "--reach", items, pit});
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> lines = splitLines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[0].find(items + ":3:4: warning: the dot"), 0u);
    EXPECT_EQ(lines[1].find(items + ": reach: "), 0u);
    EXPECT_NE(lines[1].find(" states, every one tried, "), std::string::npos);
    EXPECT_EQ(lines[2].find(pit + ":"), 0u);
    EXPECT_NE(lines[2].find(": error: a trap: "), std::string::npos);
    EXPECT_EQ(tool({"check", "--reach", items}).exitCode, 0);
    EXPECT_EQ(tool({"check", "--reach-states", "50", items}).exitCode, 1);
    EXPECT_EQ(tool({"check", "--reach-states", "0", items}).exitCode, 2);
}

TEST_F(LevelTool, SolverFollowsTheWorldRoundThroughAMeantOpening)
{
    // The key and the door are in a room above the start's, closed to it:
    // the way falls out through the meant opening in the floor and comes back
    // in at the top of the map.
    const std::string wrap = VOKRI_SOURCE_DIR "/tests/fixtures/wrap.map";
    EXPECT_TRUE(checkLevelFile(wrap).empty());
    SolveOptions options;
    options.seconds = 60;
    const SolveResult result = solveLevel(wrap, options);
    ASSERT_TRUE(result.found) << result.failure;
    const ReplayResult replay = replayPlay(wrap, result.play);
    EXPECT_TRUE(replay.doorReached);
    // Falling round the world takes more than half a minute.
    EXPECT_GT(replay.frames, 1800);

    // Cut short, the report says the way goes through the wrap.
    options.seconds = 0.05;
    const SolveResult cut = solveLevel(wrap, options);
    EXPECT_FALSE(cut.found);
    EXPECT_NE(cut.failure.find("the way there leaves the map through its bottom edge and comes back in where the "
                               "world wraps"),
              std::string::npos)
        << cut.failure;
}

TEST_F(LevelTool, ClassicPlaysReachTheirDoorsAtTheirFrames)
{
    struct Case {
        int32_t level;
        const char* line;
    };
    const Case cases[] = {
        {1, "door reached at frame 572 (time 0:09.53), score 365, dots 13, lives lost 0, colours collected RK"},
        {2, "door reached at frame 600 (time 0:10.00), score 710, dots 10, lives lost 0, colours collected GBK"},
        {3, "door reached at frame 892 (time 0:14.87), score 1045, dots 9, lives lost 0, colours collected YOPK"},
    };
    for (const Case& c : cases) {
        const RunResult run = tool({"replay", classicLevelPath(c.level), classicPlayPath(c.level)});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, classicLevelPath(c.level) + ": " + c.line + "\n");
    }

    // Cut short, the play of level 1 ends after the red orb, short of the key.
    LevelPlay play;
    std::string error;
    ASSERT_TRUE(readLevelPlay(classicPlayPath(1), play, error));
    play.stretches.resize(5);
    const std::string shortPlay = dir + "/short.play";
    ASSERT_TRUE(writeLevelPlay(shortPlay, play, error));
    RunResult run = tool({"replay", classicLevelPath(1), shortPlay});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find(": play ended at frame 474 (time 0:07.90) without reaching the door: ball at column "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("lives 5 (lost 0), colours collected R; still missing: the key\n"), std::string::npos)
        << run.out;

    // Into the spikes until the lives run out.
    const std::string spikes = level("spikes", {"x                     k", "##MMMMMMMMMMMMMMMMMMMM##"});
    writeFile(dir + "/right.play", "100000 1 0 -\n");
    run = tool({"replay", spikes, dir + "/right.play"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.find(spikes + ": game over at frame "), 0u) << run.out;
    EXPECT_NE(run.out.find("still missing: the key (none is left on the map)"), std::string::npos) << run.out;

    writeFile(dir + "/bad.play", "10 1 0 -\n10 2 0 -\n");
    run = tool({"replay", spikes, dir + "/bad.play"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, dir + "/bad.play: line 2: the stick's x \"2\" is not a number from -1 to 1\n");
    EXPECT_EQ(tool({"replay", dir + "/none.map", dir + "/right.play"}).exitCode, 2);
}

// A recorded run of the game carries what it needs: alone it plays on the
// game folder's level it names, with the helps and the lives it was made with.
TEST_F(LevelTool, RecordedRunsReplayAsTheyWereMade)
{
    LevelPlay play;
    std::string error;
    ASSERT_TRUE(readLevelPlay(shippedPlayPath(1), play, error)) << error;
    const std::string shipped = gameDir() + "/data/1.map";
    play.notes = runHeaderNotes(runHeaderNow(1, shipped, {}));
    const std::string run = dir + "/1.play";
    ASSERT_TRUE(writeLevelPlay(run, play, error));
    RunResult result = tool({"replay", run});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.find(shipped + ": door reached at frame "), 0u) << result.out;
    EXPECT_EQ(tool({"replay", shippedLevelPath(1), shippedPlayPath(1)}).out.substr(shippedLevelPath(1).size()),
              result.out.substr(shipped.size()));

    // Over a row of spikes to the door: only with invulnerability, which the
    // header gives; one life left and unlimited lives give no game over.
    const std::string spikes = level("spikes", {"#                       #", "#x         K          k #",
                                                "##MMMMMMMMMMMMMMMMMMMM###"});
    RunHeader header = runHeaderNow(1, spikes, {1, 0, 0});
    header.invulnerable = 1;
    LevelPlay over;
    appendStretch(over, {600, 1, 0, false, false});
    over.notes = runHeaderNotes(header);
    ASSERT_TRUE(writeLevelPlay(run, over, error));
    result = tool({"replay", spikes, run});
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_NE(result.out.find("lives lost 0"), std::string::npos) << result.out;
    header.invulnerable = 0;
    over.notes = runHeaderNotes(header);
    ASSERT_TRUE(writeLevelPlay(run, over, error));
    result = tool({"replay", spikes, run});
    EXPECT_EQ(result.out.find(spikes + ": game over at frame "), 0u) << result.out;

    // A plain play alone has no level; a damaged header is refused.
    result = tool({"replay", shippedPlayPath(1)});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("a play without a run header needs its level file"), std::string::npos) << result.err;
    writeFile(run, "# vokri run 1\n# level 1 checksum nothex\n10 1 0 -\n");
    result = tool({"replay", spikes, run});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("expected \"level N checksum HEX16\""), std::string::npos) << result.err;
}

TEST_F(LevelTool, SolverFindsPlaysThroughTinyLevels)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"corridor", {"#          #", "# x  K   k #", "############"}},
        {"gap", {"#                   #", "# x  K       k     #", "########   #########", "       #MMM#        ",
                 "       #####        "}},
        {"orb and bridge", {"#                        #", "# x  R      K       k    #", "######rrrrrrrr###########",
                            "     #MMMMMMMM#           ", "     ##########           "}},
        {"key up a ladder", {"#           #", "#   K       #", "#  ####=    #", "#      =    #", "# x    =  k #",
                             "#############"}},
    };
    for (const Case& c : cases) {
        const std::string path = level(c.name, c.rows);
        SolveOptions options;
        options.seconds = 30;
        const SolveResult result = solveLevel(path, options);
        ASSERT_TRUE(result.found) << c.name << ": " << result.failure;
        EXPECT_GT(result.statesExplored, 0) << c.name;
        EXPECT_LE(playFrameCount(result.play), result.framesBeforeShortening) << c.name;
        // The proof: a fresh replay of the play reaches the door, on its last frame.
        const ReplayResult replay = replayPlay(path, result.play);
        EXPECT_TRUE(replay.doorReached) << c.name;
        EXPECT_EQ(replay.frames, playFrameCount(result.play)) << c.name;
        EXPECT_NE(replay.collected.find('K'), std::string::npos) << c.name;
    }

    // A door walled off from the ball: every state is tried, and the report
    // says how far the ball got.
    const std::string walled = level("walled", {"############", "#      #   #", "# x  K #k  #", "############"});
    SolveOptions options;
    options.seconds = 30;
    const SolveResult result = solveLevel(walled, options);
    EXPECT_FALSE(result.found);
    EXPECT_EQ(result.failure.find("every state the ball can reach without being hit was tried"), 0u)
        << result.failure;
    EXPECT_NE(result.failure.find("the farthest state: letters collected K, ball at column "), std::string::npos)
        << result.failure;

    EXPECT_EQ(solveLevel(level("doorless", {"x K ", "####"}), options).failure, "the level has no exit door \"k\"");
    EXPECT_EQ(solveLevel(level("keyless", {"x  k", "####"}), options).failure, "the level has no key \"K\" to take");

    // The program says so, writes no play, and leaves the way to the
    // farthest state beside it, which takes the key.
    const RunResult run = tool({"solve", walled, "-o", dir + "/walled.play", "--seconds", "30"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.find(walled + ": no play found: every state the ball can reach"), 0u) << run.out;
    EXPECT_NE(run.out.find("is in " + dir + "/walled.play.farthest\n"), std::string::npos) << run.out;
    LevelPlay farthest;
    std::string error;
    EXPECT_FALSE(readLevelPlay(dir + "/walled.play", farthest, error));
    ASSERT_TRUE(readLevelPlay(dir + "/walled.play.farthest", farthest, error)) << error;
    EXPECT_EQ(replayPlay(walled, farthest).collected, "K");
}

TEST_F(LevelTool, SolverProgramWritesPlaysThatReplay)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the classic levels are solved in the plain build only";
#endif
    for (int32_t n = 1; n <= 3; n++) {
        const std::string out = dir + "/" + std::to_string(n) + ".play";
        const RunResult run = tool({"solve", classicLevelPath(n), "-o", out, "--seconds", "60"});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.out.find(": solved: door reached at frame "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(" states explored, "), std::string::npos) << run.out;
        const RunResult replay = tool({"replay", classicLevelPath(n), out});
        EXPECT_EQ(replay.exitCode, 0) << replay.out;
    }

    // From the end of the first stretches of level 1's play: the written play
    // starts with them.
    LevelPlay start;
    std::string error;
    ASSERT_TRUE(readLevelPlay(classicPlayPath(1), start, error));
    start.stretches.resize(3);
    ASSERT_TRUE(writeLevelPlay(dir + "/start.play", start, error));
    const RunResult run =
        tool({"solve", classicLevelPath(1), "--from", dir + "/start.play", "-o", dir + "/whole.play"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    LevelPlay whole;
    ASSERT_TRUE(readLevelPlay(dir + "/whole.play", whole, error));
    ASSERT_GE(whole.stretches.size(), 3u);
    for (size_t i = 0; i < 2; i++) {
        EXPECT_EQ(whole.stretches[i].frames, start.stretches[i].frames);
        EXPECT_EQ(whole.stretches[i].axisX, start.stretches[i].axisX);
    }
    EXPECT_EQ(tool({"replay", classicLevelPath(1), dir + "/whole.play"}).exitCode, 0);
}

// Level 2's first ladder is climbed as its hint says, without aiming: roll
// on to the wall, hold Up, step off to the left at the top.
TEST_F(LevelTool, Level2sFirstLadderIsClimbedByRollingOnAndHoldingUp)
{
    const std::string play = dir + "/up.play";
    writeFile(play, "500 1 0 -\n200 0 -1 -\n60 -1 0 -\n");
    const RunResult run = tool({"replay", shippedLevelPath(2), play});
    const size_t at = run.out.find("ball at column ");
    ASSERT_NE(at, std::string::npos) << run.out;
    int column = 0, row = 0;
    ASSERT_EQ(std::sscanf(run.out.c_str() + at, "ball at column %d row %d", &column, &row), 2) << run.out;
    EXPECT_EQ(row, 9) << run.out;  // on the upper floor
    EXPECT_LT(column, 58) << run.out;
}

// Level 3's pit under the red bridge, fallen into before the orb, is left
// back towards the orb by two plain jumps to the left (onto the step at the
// tunnel's near end, then up through the red blocks), as a new player tries:
// not only by a jump timed to the frame onto the pit's edge.
TEST_F(LevelTool, Level3sPitIsLeftTowardsTheOrbByPlainJumps)
{
    std::string map = readFile(shippedLevelPath(3));
    std::vector<std::string> rows;
    for (size_t from = 0, end; (end = map.find('\n', from)) != std::string::npos; from = end + 1) {
        rows.push_back(map.substr(from, end - from));
    }
    ASSERT_GE(rows.size(), 15u);
    for (std::string& row : rows) std::replace(row.begin(), row.end(), 'x', ' ');
    ASSERT_EQ(rows[14][30], '.');
    rows[14][30] = 'x';  // in the tunnel, under the bridge's middle
    const std::string path = level("pit", rows);
    const std::string play = dir + "/out.play";
    writeFile(play, "60 -1 0 -\n6 -1 0 j\n30 -1 0 j\n6 -1 0 j\n30 -1 0 j\n60 -1 0 -\n");
    const RunResult run = tool({"replay", path, play});
    // Left of the pit, on the floor the orb's steps stand on.
    const size_t at = run.out.find("ball at column ");
    ASSERT_NE(at, std::string::npos) << run.out;
    int column = 0, row = 0;
    ASSERT_EQ(std::sscanf(run.out.c_str() + at, "ball at column %d row %d", &column, &row), 2) << run.out;
    EXPECT_LE(column, 25) << run.out;
    EXPECT_EQ(row, 12) << run.out;
}

TEST_F(LevelTool, PictureShowsTheLevelAndThePath)
{
    // Cells of 16 pixels: the start in column 3 and the door in column 7 of
    // row 2, the ground in row 3.
    const std::string path = level("tiny", {"#       #", "# x K k #", "#########"});
    writeFile(dir + "/right.play", "40 1 0 -\n");
    const std::string png = dir + "/tiny.png";
    const RunResult run = tool({"picture", path, "-o", png, dir + "/right.play"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(splitLines(run.out)[0], png + ": 144 x 48 pixels, 9 x 3 cells of 16 pixels, 0 enemies, 1 items marked");

    Image* picture = pngDecodeImage(png);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->width, 144);
    ASSERT_EQ(picture->height, 48);
    auto at = [&](int32_t x, int32_t y) { return picture->row(y)[x] & 0x00FFFFFFu; };
    auto red = [](uint32_t p) { return int(p >> 16 & 0xFF); };
    auto green = [](uint32_t p) { return int(p >> 8 & 0xFF); };
    auto blue = [](uint32_t p) { return int(p & 0xFF); };
    EXPECT_EQ(at(24, 8), 0x0A0A14u);   // an empty cell
    const uint32_t ground = at(56, 40);
    EXPECT_GT(red(ground), 60);        // the ground block's grey front
    EXPECT_LT(std::abs(red(ground) - blue(ground)), 40);
    const uint32_t start = at(52, 24);   // the start's green ring, 12 pixels right of its centre
    EXPECT_GT(green(start), 200);
    EXPECT_LT(red(start), 100);
    const uint32_t door = at(116, 24);   // the door's yellow ring
    EXPECT_GT(red(door), 200);
    EXPECT_GT(green(door), 150);
    EXPECT_LT(blue(door), 100);
    const uint32_t trail = at(56, 24);   // the ball's path, between the start and the key
    EXPECT_GT(blue(trail), 180);
    EXPECT_LT(red(trail), 80);
    pngReleaseImage(picture);

    EXPECT_EQ(tool({"picture", path}).exitCode, 2);
    EXPECT_EQ(tool({"picture", path, "-o", dir + "/no/such/folder.png"}).exitCode, 2);
}

TEST_F(LevelTool, WatchWritesTheGamesFrames)
{
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    const std::string path = level("tiny", {"#         #", "# x K  k  #", "###########"});
    writeFile(dir + "/right.play", "30 1 0 -\n20 -1 0 -\n");
    const RunResult run = tool({"watch", path, dir + "/right.play", "--frames", dir + "/frames", "--every", "20"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(dir + "/frames: 4 frames written\n"), std::string::npos) << run.out;   // 0, 20, 40 and the last
    for (const char* name : {"frame_000000.png", "frame_000020.png", "frame_000040.png", "frame_000050.png"}) {
        Image* frame = pngDecodeImage(dir + "/frames/" + name);
        ASSERT_NE(frame, nullptr) << name;
        EXPECT_EQ(frame->width, 960);
        EXPECT_EQ(frame->height, 600);
        // The HUD's white letters stand on the first rows whatever the level shows.
        int32_t bright = 0;
        for (int32_t y = 0; y < 60; y++) {
            for (int32_t x = 0; x < frame->width; x++) bright += (frame->row(y)[x] & 0xFFu) > 200;
        }
        EXPECT_GT(bright, 100) << name;
        pngReleaseImage(frame);
    }
    EXPECT_EQ(tool({"watch", path, dir + "/right.play", "--every", "20"}).exitCode, 2);
}

}  // namespace

namespace {

// The figure after `label` in the tool's output, or -1.
double figureAfter(const std::string& out, const std::string& label)
{
    const size_t at = out.find(label);
    return at == std::string::npos ? -1 : std::atof(out.c_str() + at + label.size());
}

// The figure that starts the line holding `label`, after the file's name.
double figureBefore(const std::string& out, const std::string& label)
{
    const size_t at = out.find(label);
    if (at == std::string::npos) return -1;
    const size_t start = out.rfind(": ", at);
    return start == std::string::npos ? -1 : std::atof(out.c_str() + start + 2);
}

TEST_F(LevelTool, WatchAtHalfSpeedDrawsTwiceTheFramesToTheSameDoorFrame)
{
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    const std::string path = level("slow", {"#            #", "# x K     k  #", "##############"});
    writeFile(dir + "/door.play", "200 1 0 -\n");
    struct Watched {
        int32_t door = -1;
        int64_t drawn = -1;
        double seconds = -1;
    } watched[2];
    const int32_t speeds[2] = {100, 50};
    for (int i = 0; i < 2; i++) {
        const RunResult run = tool({"watch", path, dir + "/door.play", "--speed", std::to_string(speeds[i])});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        watched[i].door = static_cast<int32_t>(figureAfter(run.out, "door reached at frame "));
        watched[i].drawn = static_cast<int64_t>(figureBefore(run.out, " frames drawn in "));
        watched[i].seconds = figureAfter(run.out, "frames drawn in ");
        ASSERT_GT(watched[i].door, 0) << run.out;
        ASSERT_GT(watched[i].seconds, 0) << run.out;
    }
    std::printf("door at frame %d; %lld frames drawn in %.2f s at 100 %%, %lld in %.2f s at 50 %% (%.2f times the "
                "time)\n",
                watched[0].door, static_cast<long long>(watched[0].drawn), watched[0].seconds,
                static_cast<long long>(watched[1].drawn), watched[1].seconds, watched[1].seconds / watched[0].seconds);
    EXPECT_EQ(watched[1].door, watched[0].door) << "the same play, the same door frame";
    // The first picture is drawn before the first step.
    EXPECT_EQ(watched[0].drawn, watched[0].door + 1);
    EXPECT_EQ(watched[1].drawn, 2 * watched[1].door + 1);
    // The window keeps its 60 frames a second at most, so twice the frames
    // take at least twice the play's time (a busy machine only adds to it).
    EXPECT_GE(watched[1].seconds, 0.95 * 2 * watched[0].door / 60.0);

    EXPECT_EQ(tool({"watch", path, dir + "/door.play", "--speed", "55"}).exitCode, 2);
    EXPECT_EQ(tool({"watch", path, dir + "/door.play", "--speed", "40"}).exitCode, 2);
}

}  // namespace

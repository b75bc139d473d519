// Recorded runs and the player's records: the run header written and read
// back (and refused when damaged or of another layout), the recorder's
// stretches and its bound of an hour, the records folder read with damaged,
// foreign and outdated files beside good ones and written without touching
// them, a best run refused on a changed level file, and a run played through
// real key events on a private X server that the level toolkit replays to the
// same frame, alone from its file as the records keep it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/screens/menus.h"
#include "game/assist.h"
#include "game/front_end.h"
#include "game/game_state.h"
#include "game/level_loop.h"
#include "game/level_run.h"
#include "game/records.h"
#include "game/records_screen.h"
#include "log_capture.h"
#include "modal_driver.h"
#include "test_support.h"

namespace {

RunHeader sampleHeader()
{
    RunHeader header;
    header.level = 7;
    header.levelChecksum = 0x0123456789abcdefull;
    header.version = "v1.0.2026.12.16";
    header.difficulty = 2;
    header.gameSpeed = 70;
    header.invulnerable = 1;
    header.start = {2, 4990, 0};
    header.time = 3;
    header.score = 15;
    header.date = "2026-12-16 16:20";
    return header;
}

LevelPlay playOf(const std::vector<std::string>& notes, const std::string& body)
{
    LevelPlay play;
    std::string error;
    std::string text;
    for (const std::string& note : notes) text += "# " + note + "\n";
    EXPECT_TRUE(parseLevelPlay(text + body, play, error)) << error;
    return play;
}

TEST(RunHeader, WrittenAndReadBackThroughThePlayText)
{
    const RunHeader header = sampleHeader();
    LevelPlay play = playOf(runHeaderNotes(header), "2 1 0 j\n1 1 0 h\n");
    RunHeader read;
    std::string error;
    ASSERT_EQ(readRunHeader(play.notes, read, error), RunHeaderRead::Read) << error;
    EXPECT_EQ(runHeaderNotes(read), runHeaderNotes(header));
    EXPECT_EQ(read.level, 7);
    EXPECT_EQ(read.levelChecksum, header.levelChecksum);
    EXPECT_EQ(read.version, "v1.0.2026.12.16");
    EXPECT_EQ(read.difficulty, 2);
    EXPECT_EQ(read.gameSpeed, 70);
    EXPECT_EQ(read.invulnerable, 1);
    EXPECT_EQ(read.unlimitedLives, 0);
    EXPECT_EQ(read.start.lives, 2);
    EXPECT_EQ(read.start.score, 4990);
    EXPECT_EQ(read.time, 3);
    EXPECT_EQ(read.date, "2026-12-16 16:20");
    // "h": the button held on from before, without a new press.
    const std::vector<LevelInput> frames = playFrames(play);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].jumpButton, 1);
    EXPECT_EQ(frames[1].jumpButton, 2);
    EXPECT_EQ(frames[2].jumpButton, 2);
}

TEST(RunHeader, APlayWithoutOneIsPlainAndADamagedOneIsRefused)
{
    std::vector<std::string> good = runHeaderNotes(sampleHeader());
    RunHeader read;
    std::string error;
    EXPECT_EQ(readRunHeader({"Level 1 played from its start to its exit door."}, read, error), RunHeaderRead::None);
    EXPECT_EQ(readRunHeader({}, read, error), RunHeaderRead::None);

    struct Case {
        size_t line;
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {0, "vokri run 2", "header version 2; this game reads version 1"},
        {0, "vokri run x", "is not a number"},
        {1, "level 7 checksum 12345", "expected \"level N checksum HEX16\""},
        {1, "level 0 checksum 0123456789abcdef", "expected \"level N checksum HEX16\""},
        {3, "difficulty silly", "expected easy, normal, hard or ultimate"},
        {4, "assist gamespeed 40 invulnerability off unlimitedlives off", "expected \"assist gamespeed"},
        {4, "assist invulnerability off gamespeed 100 unlimitedlives off", "expected \"assist gamespeed"},
        {5, "start lives -1 score 0 lifesteps 0", "expected \"start lives"},
        {6, "best time 0 score 1 date today", "expected \"best time"},
        {5, "a note of the player's own", "the run header has no \"start\" line"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> notes = good;
        notes[c.line] = c.text;
        error.clear();
        EXPECT_EQ(readRunHeader(notes, read, error), RunHeaderRead::Bad) << c.text;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.text << ": " << error;
    }
}

TEST(RunRecorder, KeepsEachStepsInputAsStretches)
{
    RunRecorder recorder;
    recorder.begin(sampleHeader());
    // Right, a press held for three steps, let go, pressed again at once, a
    // press of another button while the first is held (3), and a button
    // held on without a press (after a pause menu, say).
    const int32_t buttons[] = {0, 0, 1, 2, 2, 0, 1, 1, 2, 3, 0, 2, 2};
    std::vector<LevelInput> given;
    for (int32_t button : buttons) {
        LevelInput input;
        input.axisX = 1;
        input.axisY = button == 3 ? -0.25f : 0;
        input.jumpButton = button;
        recorder.add(input);
        given.push_back(input);
    }
    EXPECT_EQ(recorder.frames(), 13);
    LevelPlay play = recorder.play();
    EXPECT_EQ(formatLevelPlay(play).substr(formatLevelPlay(play).find("2 1 0 -")),
              "2 1 0 -\n3 1 0 j\n1 1 0 -\n1 1 0 j\n2 1 0 j\n1 1 -0.25 h\n1 1 0 -\n2 1 0 h\n");
    const std::vector<LevelInput> replayed = playFrames(play);
    ASSERT_EQ(replayed.size(), given.size());
    for (size_t i = 0; i < given.size(); i++) {
        // The rules tell only up, a press and a button held on.
        const auto kind = [](int32_t b) { return b == 0 ? 0 : (b == 1 ? 1 : 2); };
        EXPECT_EQ(kind(replayed[i].jumpButton), kind(given[i].jumpButton)) << i;
        EXPECT_EQ(replayed[i].axisY, given[i].axisY) << i;
    }
}

TEST(RunRecorder, StopsPastAnHourWithALogLineAndTheRunIsNotKept)
{
    LogCapture log;
    levelRun.begin(sampleHeader());
    LevelInput input;
    input.axisX = 1;
    for (int64_t i = 0; i < recordingFrameLimit; i++) levelRun.add(input);
    EXPECT_FALSE(levelRun.stopped());
    EXPECT_EQ(playFrameCount(levelRun.play()), recordingFrameLimit);
    levelRun.add(input);
    EXPECT_TRUE(levelRun.stopped());
    EXPECT_TRUE(levelRun.play().stretches.empty());
    EXPECT_NE(log.text().find("Records : the run of level 7 has passed an hour"), std::string::npos) << log.text();
    // A door reached after the hour is no record.
    levelFrames = static_cast<int32_t>(recordingFrameLimit + 1);
    exitReached = 1;
    EXPECT_FALSE(runMayBeKept());
    exitReached = 0;
    levelFrames = 0;
    levelRun = RunRecorder{};
}

class RecordsFolder : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override { folder = makeTempDir() + "/records"; }
    void TearDown() override { removeTree(folder.substr(0, folder.rfind('/'))); }

    // A best run of `level` in `frames` frames of rolling right.
    static LevelPlay bestRun(int32_t level, int64_t frames, int64_t score, uint64_t checksum, RunHeader& header)
    {
        header = sampleHeader();
        header.level = level;
        header.levelChecksum = checksum;
        header.time = frames;
        header.score = score;
        LevelPlay play;
        appendStretch(play, {static_cast<int32_t>(frames), 1, 0, false, false});
        play.notes = runHeaderNotes(header);
        return play;
    }

    void keep(int32_t level, int64_t frames, int64_t score, uint64_t checksum = 1)
    {
        RunHeader header;
        const LevelPlay play = bestRun(level, frames, score, checksum, header);
        std::string failure;
        ASSERT_EQ(keepIfBest(header, play, &failure, folder), RecordResult::Kept) << failure;
    }
};

TEST_F(RecordsFolder, DamagedForeignAndOutdatedFilesCostOnlyTheirOwnLevel)
{
    keep(1, 600, 210);
    keep(5, 900, 40);
    keep(9, 300, 5);   // a level the game no longer has
    const std::string text1 = readFile(recordFilePath(1, folder));
    const std::string text3 = formatLevelPlay(playOf(runHeaderNotes(sampleHeader()), "3 1 0 -\n"));
    // 2: garbage; 3: a run of level 7 put in 3's place; 4: cut short in its
    // stretches; 6: another layout version; 7: a plain play.
    writeFile(recordFilePath(2, folder), std::string("\x89PNG\r\n\x1a\n\0\0", 10));
    writeFile(recordFilePath(3, folder), text3);
    const std::string text5 = readFile(recordFilePath(5, folder));
    {
        RunHeader header;
        LevelPlay play = bestRun(4, 900, 40, 1, header);
        play.stretches[0].frames = 500;
        play.notes = runHeaderNotes(header);
        writeFile(recordFilePath(4, folder), formatLevelPlay(play));
    }
    writeFile(recordFilePath(6, folder), "# vokri run 2\n# level 6\n100 1 0 -\n");
    writeFile(recordFilePath(7, folder), "# Level 7 played by hand.\n100 1 0 -\n");

    LogCapture log;
    const RecordsTable table = readRecords(8, folder);
    ASSERT_EQ(table.found.size(), 8u);
    const std::vector<bool> expected = {true, false, false, false, true, false, false, false};
    EXPECT_EQ(table.found, expected);
    EXPECT_EQ(table.records[0].header.time, 600);
    EXPECT_EQ(table.records[0].header.score, 210);
    EXPECT_EQ(table.records[4].header.time, 900);
    for (const char* why : {"2.play is passed over: not a text file", "3.play is passed over: a run of level 7, not of level 3",
                            "4.play is passed over: the run holds 500 frames, its best time 900",
                            "6.play is passed over: a run of header version 2",
                            "7.play is passed over: not a recorded run"}) {
        EXPECT_NE(log.text().find(why), std::string::npos) << why << "\n" << log.text();
    }

    // A new best of a damaged level takes its place; every other file stays
    // byte for byte, the level that is gone as well.
    keep(2, 700, 30);
    EXPECT_TRUE(readRecords(8, folder).found[1]);
    EXPECT_EQ(readFile(recordFilePath(1, folder)), text1);
    EXPECT_EQ(readFile(recordFilePath(5, folder)), text5);
    EXPECT_EQ(readFile(recordFilePath(3, folder)), text3);
    LevelRecord gone;
    std::string why;
    EXPECT_TRUE(readLevelRecord(9, gone, why, folder)) << why;
}

TEST_F(RecordsFolder, OnlyAFasterRunOrOneOfAChangedLevelTakesThePlace)
{
    keep(1, 600, 210);
    RunHeader header;
    std::string failure;
    struct Case {
        int64_t frames, score;
        uint64_t checksum;
        RecordResult result;
        int64_t keptTime;
    };
    const Case cases[] = {
        {650, 500, 1, RecordResult::NotBetter, 600},   // slower, whatever its score
        {600, 200, 1, RecordResult::NotBetter, 600},   // as fast, fewer points
        {600, 220, 1, RecordResult::Kept, 600},        // as fast, more points
        {590, 0, 1, RecordResult::Kept, 590},          // faster
        {900, 0, 2, RecordResult::Kept, 900},          // the level file changed: the old run cannot be played
    };
    for (const Case& c : cases) {
        const LevelPlay play = bestRun(1, c.frames, c.score, c.checksum, header);
        EXPECT_EQ(keepIfBest(header, play, &failure, folder), c.result) << c.frames;
        LevelRecord kept;
        std::string why;
        ASSERT_TRUE(readLevelRecord(1, kept, why, folder)) << why;
        EXPECT_EQ(kept.header.time, c.keptTime) << c.frames;
    }
    // No temporary file is left beside the record.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) files++;
    EXPECT_EQ(files, 1u);
}

TEST_F(RecordsFolder, AFolderThatCannotBeMadeIsSaid)
{
    writeFile(folder, "a file where the folder should be");
    RunHeader header;
    const LevelPlay play = bestRun(1, 10, 0, 1, header);
    std::string failure;
    EXPECT_EQ(keepIfBest(header, play, &failure, folder + "/deeper"), RecordResult::Failed);
    EXPECT_EQ(failure, "Not a directory");
}

TEST_F(RecordsFolder, AChangedLevelFileRefusesItsOldBestRun)
{
    const std::string map = folder.substr(0, folder.rfind('/')) + "/1.map";
    writeFile(map, "#      #\n# x  Kk#\n########\n");
    RunHeader header = runHeaderNow(1, map, {});
    LevelRecord record;
    record.header = header;
    EXPECT_EQ(runRefusal(record, map), "");
    writeFile(map, "#      #\n#x   Kk#\n########\n");
    EXPECT_NE(runRefusal(record, map).find("The level has changed since its best run was made"), std::string::npos);
    unlink(map.c_str());
    EXPECT_NE(runRefusal(record, map).find("The level file is missing"), std::string::npos);
}

TEST(RecordsList, RowsShowTimeScoreAndDate)
{
    LevelRecord record;
    record.header.time = 674;
    record.header.score = 210;
    record.header.date = "2026-12-16 16:20";
    EXPECT_EQ(recordsRow(3, "Red", &record), " 3 Red                  0:11.23   210      2026-12-16");
    EXPECT_EQ(recordsRow(12, "Bouncers across", nullptr), "12 Bouncers across      --");
    EXPECT_EQ(recordTime(216000), "60:00.00");
}

// The tool's report line of a replay.
RunResult runTool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {gameDir() + "/vokri-level"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProgram(argv, {}, 120);
}

// A level of a later stage of a game: three dots that carry the score over
// 5000 (an extra life), the key, the door.
const char* const corridor =
    "########################\n"
    "#                      #\n"
    "#                      #\n"
    "# x  ...   K    k      #\n"
    "########################\n";

TEST(RecordedRun, PlayedByKeysReplaysToTheSameFrameInTheLevelToolkit)
{
    ASSERT_TRUE(startEngine("test_records")) << "this test needs Xvfb";
    menuColour = -1;
    const std::string dir = makeTempDir();
    const std::string map = dir + "/1.map";
    writeFile(map, corridor);
    // A later level of a game: two lives and 4990 points left by the ones before.
    player = PLAYER{};
    player.lives = 2;
    player.score = 4990;
    currentLevel = 1;
    const RunStart start{player.lives, player.score, player.nextLifeAt};
    resetForPlay(start);
    prepareLevel(map);
    levelRun.begin(runHeaderNow(1, map, start));

    std::thread driver([] {
        auto after = [](int32_t frames) {
            const int32_t from = watched(levelFrames);
            return waitFor([from, frames] { return watched(levelFrames) >= from + frames || watched(exitReached); });
        };
        after(5);
        // A hop on the spot, then right with a jump on the way, a pause,
        // and right again to the door.
        xdotool({"keydown", "comma"});
        after(8);
        xdotool({"keyup", "comma"});
        after(20);
        xdotool({"keydown", "Right"});
        after(15);
        xdotool({"keydown", "comma"});
        after(4);
        xdotool({"keyup", "comma"});
        after(6);
        xdotool({"keyup", "Right"});
        tap("Escape", 100);
        waitFor(menuReady);
        press("Escape", [] { return watched(menuOpen) == 0; });
        xdotool({"keydown", "Right"});
        waitFor([] { return watched(exitReached) != 0; });
        xdotool({"keyup", "Right"});
    });
    const LevelOutcome outcome = runLevelLoop();
    driver.join();
    ASSERT_EQ(outcome, LevelOutcome::Cleared);
    ASSERT_TRUE(runMayBeKept());
    const int32_t doorFrame = levelFrames;
    const int64_t score = player.score;
    EXPECT_GT(score, 5000);

    // The run as the records keep it; the toolkit replays it as it is.
    RunHeader header = levelRun.header();
    header.time = doorFrame;
    header.score = score - header.start.score;
    header.date = recordDateNow();
    std::string failure;
    ASSERT_EQ(keepIfBest(header, levelRun.play(), &failure, dir + "/records"), RecordResult::Kept) << failure;
    const std::string best = recordFilePath(1, dir + "/records");
    const RunResult replay = runTool({"replay", map, best});
    EXPECT_EQ(replay.exitCode, 0) << replay.out << replay.err;
    EXPECT_NE(replay.out.find("door reached at frame " + std::to_string(doorFrame) + " "), std::string::npos)
        << replay.out;
    EXPECT_NE(replay.out.find("score " + std::to_string(score) + ","), std::string::npos) << replay.out;
    EXPECT_EQ(replay.err, "");

    const RunResult watch = runTool({"watch", map, best, "--frames", dir + "/frames", "--every", "1000"});
    EXPECT_EQ(watch.exitCode, 0) << watch.out << watch.err;
    EXPECT_NE(watch.out.find("door reached at frame " + std::to_string(doorFrame) + " "), std::string::npos)
        << watch.out;

    // On a changed level the toolkit says so.
    writeFile(map, std::string(corridor) + "\n");
    const RunResult changed = runTool({"replay", map, best});
    EXPECT_NE(changed.err.find("warning: the run was recorded on another version of"), std::string::npos)
        << changed.err;
    levelRun = RunRecorder{};
    removeTree(dir);
}

}  // namespace

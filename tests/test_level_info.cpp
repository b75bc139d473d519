// A level's name and hint file: what the reader makes of good and bad
// content, files that are missing, empty, too long, binary or no file at
// all, the wrapping of a hint into panel lines, and the shipped levels' own
// files. Also the labels of player 1's keys that "How to play" shows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/input_devices.h"
#include "engine/input/player_input.h"
#include "game/how_to_play.h"
#include "game/level_info.h"
#include "log_capture.h"
#include "test_support.h"

namespace {

TEST(LevelInfo, ContentGivesNameAndHint)
{
    struct Case {
        const char* what;
        std::string content;
        std::string name, hint;
        size_t problems;
    };
    // At 130 characters with no blank, this leaves no word boundary to cut at. The expected result
    // is 117 letters plus "...", 120 characters in all.
    const std::string longHint(130, 'a');
    // One copy is 93 characters, so the two joined in the table make 186, well past the length at
    // which a hint is cut, with blanks to cut at.
    const std::string longWords = "Roll " + std::string(40, 'x') + " and then jump over the long row of spikes ahead";
    // The binary case passes its length of 9 because a plain C string would end at the NUL. Binary
    // content and broken UTF-8 lose the whole text, name included, while an unknown line costs one
    // problem and the lines after it still count. In the Latin-1 case the two bytes of the
    // accented letter become one, and the three bytes of the euro sign become a single "?".
    const Case cases[] = {
        {"both", "name=Roll on\nhint=Roll right.\n", "Roll on", "Roll right.", 0},
        {"notes, blanks, CR LF, spaces", "# note\r\n\r\n  name = Red  \r\nhint=Take the orb.\r\n", "Red", "Take the orb.", 0},
        {"no line end", "name=Tower", "Tower", "", 0},
        {"the later line wins", "name=A\nname=B\n", "B", "", 0},
        {"unknown line", "title=X\nhint=H\n", "", "H", 1},
        {"hint cut at a word", "hint=" + longWords + longWords + "\n", "", "", 1},
        {"unbroken hint cut", "hint=" + longHint + "\n", "", std::string(117, 'a') + "...", 1},
        {"Latin-1 kept, others ?", "name=Caf\xc3\xa9 \xe2\x82\xac\n", "Caf\xe9 ?", "", 0},
        {"binary", std::string("name=A\0B\n", 9), "", "", 1},
        {"broken UTF-8", "name=\xc3(\n", "", "", 1},
        {"empty", "", "", "", 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        const LevelInfo info = parseLevelInfo(c.content, problems);
        EXPECT_EQ(info.name, c.name) << c.what;
        // The table holds no exact text for this case. The checks ask for the properties of a good
        // cut instead: within the limit, ending in dots, no blank left before the dots, and the
        // start unchanged.
        if (std::string(c.what) == "hint cut at a word") {
            EXPECT_LE(info.hint.size(), maxLevelHintLength) << c.what;
            EXPECT_EQ(info.hint.substr(info.hint.size() - 3), "...") << c.what;
            EXPECT_NE(info.hint[info.hint.size() - 4], ' ') << c.what;
            EXPECT_EQ(longWords.substr(0, 10), info.hint.substr(0, 10));
        } else {
            EXPECT_EQ(info.hint, c.hint) << c.what;
        }
        EXPECT_EQ(problems.size(), c.problems) << c.what;
    }
}

TEST(LevelInfo, FilesThatAreMissingEmptyTooLongOrBinary)
{
    const std::string dir = makeTempDir();
    writeFile(dir + "/good.txt", "name=Spin\nhint=Press Down.\n");
    writeFile(dir + "/empty.txt", "");
    // The first line is a valid name, yet the case expects none: a file over the limit is refused
    // whole, not read up to the limit.
    writeFile(dir + "/long.txt", "name=Spin\n" + std::string(maxLevelInfoBytes, '#') + "\n");
    // The explicit 16 keeps the NUL bytes and what follows them in the file.
    writeFile(dir + "/binary.txt", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    mkdir((dir + "/folder.txt").c_str(), 0755);
    struct Case {
        const char* file;
        const char* name;
        const char* logged;   // a part of the log line, or "" for none
    };
    const Case cases[] = {
        {"good.txt", "Spin", ""},
        {"missing.txt", "", ""},
        {"empty.txt", "", ""},
        {"long.txt", "", "larger than 4096 bytes"},
        {"binary.txt", "", "not a text file"},
        {"folder.txt", "", "not a plain file"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each file, so that a line logged for one can't satisfy or spoil the
        // check of the next.
        LogCapture log;
        const LevelInfo info = readLevelInfo(dir + "/" + c.file);
        const std::string text = log.text();
        EXPECT_EQ(info.name, c.name) << c.file;
        // An empty string demands silence: a missing or empty file is normal and must not log,
        // while a refused one must be logged with its full path.
        if (*c.logged) {
            EXPECT_NE(text.find(std::string("Level : ") + dir + "/" + c.file), std::string::npos) << text;
            EXPECT_NE(text.find(c.logged), std::string::npos) << c.file << ": " << text;
        } else {
            EXPECT_EQ(text, "") << c.file;
        }
    }
    removeTree(dir);
}

TEST(LevelInfo, HintsWrapAtBlanks)
{
    struct Case {
        const char* text;
        size_t width;
        std::vector<std::string> lines;
    };
    // At width 12 "Hold Up and" takes 11, and "jump" would make it 16, so it starts the next line.
    // Runs of blanks shrink to one, a word longer than the width is split into pieces, and an
    // empty text gives no lines at all.
    const Case cases[] = {
        {"Hold Up and jump at the top", 12, {"Hold Up and", "jump at the", "top"}},
        {"  spaced   out  ", 20, {"spaced out"}},
        {"abcdefghij xy", 4, {"abcd", "efgh", "ij", "xy"}},
        {"", 10, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrapText(c.text, c.width), c.lines) << c.text;
}

// Every shipped level has a name and a hint that read without a problem;
// levels and their texts come in pairs.
TEST(LevelInfo, ShippedLevelsHaveNamesAndHints)
{
    const std::filesystem::path levels = std::filesystem::path(VOKRI_SOURCE_DIR) / "levels";
    int32_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(levels)) {
        const std::filesystem::path path = entry.path();
        if (path.extension() != ".map" && path.extension() != ".txt") continue;
        // The partner is looked up from both sides, so a map without a text fails just as a text
        // without a map does.
        std::filesystem::path other = path;
        other.replace_extension(path.extension() == ".map" ? ".txt" : ".map");
        EXPECT_TRUE(std::filesystem::exists(other)) << path << " has no " << other.filename();
        if (path.extension() != ".txt") continue;
        count++;
        std::vector<std::string> problems;
        const LevelInfo info = parseLevelInfo(readFile(path.string()), problems);
        EXPECT_TRUE(problems.empty()) << path << ": " << (problems.empty() ? "" : problems.front());
        EXPECT_FALSE(info.name.empty()) << path;
        EXPECT_FALSE(info.hint.empty()) << path;
    }
    // Without this, a folder holding no texts would pass with nothing checked.
    EXPECT_GT(count, 0);
}

TEST(HowToPlay, ShowsPlayerOnesOwnKeys)
{
    struct Case {
        int32_t code;
        const char* label;
    };
    // Code 0 means no key and gives an empty label; a code without a name of its own falls back to
    // its number, as 120 does.
    const Case labels[] = {{75, "Left"}, {51, ","}, {53, "/"}, {38, "L"}, {57, "Space"}, {1, "Esc"},
                           {43, "\\"},   {41, "`"}, {2, "1"},  {60, "F2"}, {0, ""},      {120, "key 120"}};
    for (const Case& c : labels) EXPECT_EQ(keyLabel(c.code), c.label) << c.code;

    PlayerInput& one = players[1];
    // The player's input is global, so it is put back once the rows are built and before
    // ASSERT_EQ, which would leave the test early on a failure.
    const PlayerInput kept = one;
    one = PlayerInput{};
    const int32_t axes[] = {30, 32, 17, 31};   // A D W S
    const int32_t buttons[] = {57, 45, 0, 0};  // Space, X, none, none
    // Both key arrays are filled from index 1, hence the + 1.
    for (int k = 0; k < 4; k++) one.axisKey[k + 1] = axes[k];
    for (int b = 0; b < 4; b++) one.buttonKey[b + 1] = buttons[b];
    one.pausebutton = 9;
    // The pause button is an index into this table: 9 leads to 12, and the last row must show 12.
    one.jbutton[9] = 12;
    const std::vector<ControlRow> rows = controlRows();
    one = kept;
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].keys, "A D");
    EXPECT_EQ(rows[1].keys, "W");
    EXPECT_EQ(rows[2].keys, "S");
    // The two unset buttons leave no gap or placeholder among the keys.
    EXPECT_EQ(rows[3].keys, "Space X");
    EXPECT_EQ(rows[3].pad, "buttons 1 2 3 4");
    EXPECT_EQ(rows[4].pad, "button 12");
}

}  // namespace

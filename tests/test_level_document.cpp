// The edited level without a window: its bytes after strokes, fills, undo
// and redo, its line ends, its size changes, the findings' cells, the check
// on its own thread and the save in one step.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "editor/level_check_worker.h"
#include "editor/level_document.h"
#include "editor/level_editor.h"
#include "test_support.h"

namespace {

// Edits levels given as literal text and compares the whole text afterwards, so a lost line end, a
// padded row or a missing final newline fails a test. Cells are named column first, then row, both
// counted from 0. The later tests turn to what surrounds the document: the findings placed on
// cells, the worker that checks submitted texts by revision, and the save to disk.
const std::string small = "####\n#x #\n####\n";

TEST(LevelDocument, KeepsTheFileBytesAndItsLineEnds)
{
    // Beside the plain level: CRLF ends, no final newline, an empty row in the middle, no text at
    // all, and a carriage return that does not end a line.
    for (const std::string& text : {small, std::string("##\r\n#x\r\n##\r\n"), std::string("##\n#x"),
                                    std::string("# \n\n#\n"), std::string(""), std::string("a\rb\n")}) {
        EXPECT_EQ(LevelDocument::fromText(text).text(), text);
    }
    LevelDocument crlf = LevelDocument::fromText("##\r\n#x\r\n##\r\n");
    EXPECT_EQ(crlf.rows(), 3);
    EXPECT_EQ(crlf.at(1, 1), 'x');
    crlf.paint(1, 1, 'k');
    EXPECT_EQ(crlf.text(), "##\r\n#k\r\n##\r\n");
}

TEST(LevelDocument, StrokesFillsUndoAndRedoGiveTheExpectedBytes)
{
    LevelDocument d = LevelDocument::fromText("######\n#    \n#\n######\n");
    ASSERT_EQ(d.columns(), 6);
    // One stroke past a short row's end lengthens it with air.
    d.beginStroke();
    // Row 2 holds one character, so painting columns 3 and 4 fills columns 1 and 2 with spaces.
    // The row ends at the last painted cell and is not padded to the level's 6 columns.
    d.paint(3, 2, '=');
    d.paint(4, 2, '=');
    d.endStroke();
    EXPECT_EQ(d.text(), "######\n#    \n#  ==\n######\n");
    // The corners may come in any order: (4, 1) and (1, 2) cover columns 1 to 4 of rows 1 and 2.
    d.paintRectangle(4, 1, 1, 2, '.');
    EXPECT_EQ(d.text(), "######\n#....\n#....\n######\n");
    // Five columns across and three rows down: one cell in each column, in rows 0, 1, 1, 2, 2 and
    // 3.
    d.paintLine(0, 0, 5, 3, ' ');
    EXPECT_EQ(d.text(), " #####\n#  ..\n#..  \n##### \n");
    d.paint(5, 1, 'k');
    EXPECT_EQ(d.text(), " #####\n#  ..k\n#..  \n##### \n");

    // Each stroke is one step back, down to the opened bytes and no further.
    EXPECT_TRUE(d.undo());
    EXPECT_EQ(d.text(), " #####\n#  ..\n#..  \n##### \n");
    EXPECT_TRUE(d.undo());
    EXPECT_EQ(d.text(), "######\n#....\n#....\n######\n");
    // The rectangle goes back first, then the two-cell stroke, which also takes away the spaces
    // that lengthened row 2.
    EXPECT_TRUE(d.undo());
    EXPECT_TRUE(d.undo());
    EXPECT_EQ(d.text(), "######\n#    \n#\n######\n");
    EXPECT_FALSE(d.undo());
    EXPECT_FALSE(d.modified());
    EXPECT_TRUE(d.redo());
    EXPECT_TRUE(d.redo());
    EXPECT_EQ(d.text(), "######\n#....\n#....\n######\n");
    EXPECT_TRUE(d.modified());
    // A new change drops what could have been redone.
    d.paint(0, 0, 'x');
    EXPECT_FALSE(d.redo());
    EXPECT_EQ(d.text(), "x#####\n#....\n#....\n######\n");
}

TEST(LevelDocument, RowsAndColumnsComeAndGoAtEverySideAndUndo)
{
    LevelDocument d = LevelDocument::fromText("#x#\n#\n");
    struct Case {
        bool grow;
        LevelSide side;
        const char* text;
    };
    // The cases build on each other, each starting from the text the one before left. Growing at
    // the left puts a space before every row, even an empty one; growing at the right first needs
    // the rows filled up, so all become 5 wide. Shrinking keeps that filling, so the last text is
    // not the first one.
    const Case cases[] = {
        {true, LevelSide::Top, "\n#x#\n#\n"},       {true, LevelSide::Bottom, "\n#x#\n#\n\n"},
        {true, LevelSide::Left, " \n #x#\n #\n \n"},
        {true, LevelSide::Right, "     \n #x# \n #   \n     \n"},
        {false, LevelSide::Left, "    \n#x# \n#   \n    \n"},
        {false, LevelSide::Right, "   \n#x#\n#  \n   \n"},
        {false, LevelSide::Top, "#x#\n#  \n   \n"},
        {false, LevelSide::Bottom, "#x#\n#  \n"},
    };
    // texts[i] is the level after i steps, with the opened text at 0.
    std::vector<std::string> texts = {d.text()};
    for (const Case& c : cases) {
        EXPECT_TRUE(c.grow ? d.grow(c.side) : d.shrink(c.side));
        EXPECT_EQ(d.text(), c.text);
        texts.push_back(d.text());
    }
    // The index is tested before it is lowered, so the body runs from 7 down to 0 without using a
    // wrapped unsigned value.
    for (size_t i = texts.size() - 1; i-- > 0;) {
        ASSERT_TRUE(d.undo());
        EXPECT_EQ(d.text(), texts[i]) << "undoing step " << i + 1;
    }
    for (size_t i = 1; i < texts.size(); i++) {
        ASSERT_TRUE(d.redo());
        EXPECT_EQ(d.text(), texts[i]) << "redoing step " << i;
    }
    // The smallest level keeps a row and a column.
    LevelDocument one = LevelDocument::fromText("x");
    EXPECT_FALSE(one.shrink(LevelSide::Top));
    EXPECT_FALSE(one.shrink(LevelSide::Right));
}

TEST(LevelDocument, ANewLevelIsWalledAndUnsavedUntilSaved)
{
    LevelDocument d = LevelDocument::blank(4, 3);
    EXPECT_EQ(d.text(), "####\n#  #\n####\n");
    d.markModified();
    EXPECT_TRUE(d.modified());
    d.markSaved();
    EXPECT_FALSE(d.modified());
    d.paint(1, 1, 'x');
    EXPECT_TRUE(d.modified());
    // Undoing back to the saved state makes the level unmodified again.
    d.undo();
    EXPECT_FALSE(d.modified());
}

TEST(LevelDocument, FindingsPointAtTheirCells)
{
    struct Case {
        const char* text;
        const char* finding;
        int32_t column, row;
    };
    // A missing door has no cell of its own and is placed at 0, 0. In the second level the k at
    // column 5 stands over the gap in the row below.
    const Case cases[] = {
        {"######\r\n#x K #\r\n######\r\n", "no exit door", 0, 0},
        {"#######\r\n#x K k#\r\n##### #\r\n#######\r\n", "no ground under it", 5, 1},
        {"#####\n#xK?k\n#####\n", "unknown", 3, 1},
    };
    for (const Case& c : cases) {
        // Without this flag a finding that never came would pass, as the loop would have expected
        // nothing.
        bool seen = false;
        for (const EditorFinding& f : placeFindings(checkLevelText(c.text))) {
            if (f.finding.text.find(c.finding) == std::string::npos) continue;
            seen = true;
            EXPECT_EQ(f.column, c.column) << f.finding.text;
            EXPECT_EQ(f.row, c.row) << f.finding.text;
        }
        EXPECT_TRUE(seen) << c.finding;
    }
}

// The check's findings as text, to compare answers.
std::string findingLines(const std::vector<LevelFinding>& findings)
{
    std::string lines;
    for (const LevelFinding& f : findings) lines += formatFinding("level", f) + "\n";
    return lines;
}

TEST(LevelDocument, TheBackgroundCheckAnswersWithTheRevisionItsFindingsAreOf)
{
    // Texts handed over faster than they are checked, turn by turn without
    // and with a door: every answer is its own revision's, in order, and the
    // last is the newest revision's.
    const std::string texts[2] = {"#######\n#x  K #\n#######\n", "#######\n#x  Kk#\n#######\n"};
    const std::string expected[2] = {findingLines(checkLevelText(texts[0])), findingLines(checkLevelText(texts[1]))};
    // Were both answers alike, findings handed out under the wrong revision would go unnoticed.
    ASSERT_NE(expected[0], expected[1]);
    LevelCheckWorker worker;
    constexpr uint64_t last = 40;
    // Revisions start at 1, so that 0 can mean no answer yet. Odd ones have the door, even ones,
    // the last included, do not.
    for (uint64_t revision = 1; revision <= last; revision++) worker.submit(revision, texts[revision % 2]);
    uint64_t newest = 0;
    // A worker that never answers fails the test after 30 seconds instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (newest != last && std::chrono::steady_clock::now() < deadline) {
        uint64_t revision = 0;
        std::vector<LevelFinding> findings;
        if (!worker.take(revision, findings)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Revisions may be skipped, but none may come twice or after a newer one.
        EXPECT_GT(revision, newest);
        EXPECT_EQ(findingLines(findings), expected[revision % 2]) << "revision " << revision;
        newest = revision;
    }
    EXPECT_EQ(newest, last);
    EXPECT_FALSE(worker.busy());
    uint64_t revision = 0;
    std::vector<LevelFinding> findings;
    EXPECT_FALSE(worker.take(revision, findings));
}

TEST(LevelDocument, SavesInOneStepAndSaysWhyItCannot)
{
    const std::string folder = makeTempDir();
    LevelDocument d = LevelDocument::fromText("##\r\n#x\r\n");
    d.paint(0, 0, 'k');
    std::string reason;
    ASSERT_TRUE(saveLevelFile(folder + "/1.map", d, reason)) << reason;
    EXPECT_EQ(readFile(folder + "/1.map"), "k#\r\n#x\r\n");
    EXPECT_FALSE(saveLevelFile(folder, d, reason));   // a folder is not replaced
    EXPECT_FALSE(reason.empty());
    // The parent folder does not exist, and the save must fail rather than create it.
    EXPECT_FALSE(saveLevelFile(folder + "/missing/1.map", d, reason));
    removeTree(folder);
}

}  // namespace

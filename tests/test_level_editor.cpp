// The level editor's screen on a window of its own on a private X server,
// driven by pointer and key events: strokes, fills, clears, picks, undo and
// redo give the expected file bytes (a CRLF file keeps its line ends), the
// findings of a level without a door are listed at their cell, and leaving
// with unsaved changes asks first.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "editor/level_editor.h"
#include "engine/screens/menus.h"
#include "game/media.h"
#include "modal_driver.h"
#include "test_support.h"

namespace {

class LevelEditorScreen : public ::testing::Test {
protected:
    std::string folder;

    void SetUp() override
    {
        ASSERT_TRUE(startEngine("test_level_editor")) << "these tests need Xvfb";
        menuColour = -1;
        folder = makeTempDir();
    }

    void TearDown() override { removeTree(folder); }
};

std::string windowId() { return std::to_string(static_cast<uint32_t>(engine.windowXid)); }

// Lets the screen run a few frames, however slowly they come.
bool frames(int64_t count = 3)
{
    const int64_t from = watched(editor.frames);
    return waitFor([from, count] { return watched(editor.frames) >= from + count; });
}

void moveTo(int32_t x, int32_t y)
{
    xdotool({"mousemove", "--window", windowId(), std::to_string(x), std::to_string(y)});
    frames();
}

void moveToCell(int32_t column, int32_t row)
{
    int32_t x = 0, y = 0;
    editorCellOnWindow(column, row, x, y);
    moveTo(x, y);
}

void button(const char* action, int32_t number)
{
    xdotool({action, std::to_string(number)});
    frames();
}

void clickCell(int32_t column, int32_t row, int32_t number)
{
    moveToCell(column, row);
    button("mousedown", number);
    button("mouseup", number);
}

// A drag from one cell to another with a button, a modifier key held.
void drag(int32_t column1, int32_t row1, int32_t column2, int32_t row2, int32_t number, const char* modifier = nullptr)
{
    moveToCell(column1, row1);
    if (modifier) xdotool({"keydown", modifier});
    frames();
    button("mousedown", number);
    moveToCell(column2, row2);
    button("mouseup", number);
    if (modifier) xdotool({"keyup", modifier});
    frames();
}

void choose(char ch)
{
    int32_t x = 0, y = 0;
    editorPaletteOnWindow(ch, x, y);
    moveTo(x, y);
    button("mousedown", 1);
    button("mouseup", 1);
}

bool textIs(const std::string& text)
{
    return waitFor([&] { return watched(editor.open) == 1 && editor.document.text() == text; });
}

// Runs the editor on this thread while `steps` drive it from another; when
// the steps are done or give up, the editor is left without saving.
void driven(const std::string& path, const std::function<void()>& steps)
{
    std::atomic<bool> ended{false};
    std::thread driver([&] {
        if (waitFor([] { return watched(editor.open) == 1; }) && frames()) steps();
        while (!ended) {
            if (watched(editor.open) == 0) {
                platformSleep(10);
                continue;
            }
            // The prompt opens once the key is let go.
            tap("Escape", 100);
            const bool asked = waitFor([&] { return menuReady() || ended; });
            if (asked && !ended) {
                // "Leave without saving".
                tap("Down", 100);
                tap("Return", 100);
                waitFor([] { return watched(menuOpen) == 0; });
            }
        }
    });
    runLevelEditor(path);
    ended = true;
    driver.join();
}

}  // namespace

TEST_F(LevelEditorScreen, PaintFillClearPickUndoAndRedoGiveTheFileBytes)
{
    const std::string path = folder + "/1.map";
    writeFile(path, "########\r\n#x     #\r\n#      #\r\n#\r\n########\r\n");
    bool done = false;
    std::string saved;
    driven(path, [&] {
        // A stroke of ladder across three cells.
        choose('=');
        if (!waitFor([] { return watched(editor.brush) == '='; })) return;
        drag(2, 1, 4, 1, 1);
        if (!textIs("########\r\n#x===  #\r\n#      #\r\n#\r\n########\r\n")) return;
        // The right button clears the middle one.
        clickCell(3, 1, 3);
        if (!textIs("########\r\n#x= =  #\r\n#      #\r\n#\r\n########\r\n")) return;
        // A rectangle of dots with Ctrl, into the short row as well.
        choose('.');
        drag(2, 2, 4, 3, 1, "ctrl");
        if (!textIs("########\r\n#x= =  #\r\n# ...  #\r\n# ...\r\n########\r\n")) return;
        // A line of blocks with Shift, only once the button is let go.
        choose('#');
        drag(6, 1, 6, 3, 1, "shift");
        if (!textIs("########\r\n#x= = ##\r\n# ... ##\r\n# ... #\r\n########\r\n")) return;
        // The middle button picks the cell's character.
        clickCell(2, 1, 2);
        if (!waitFor([] { return watched(editor.brush) == '='; })) return;
        // Undo twice, redo once.
        tapFrames("ctrl+z");
        tapFrames("ctrl+z");
        if (!textIs("########\r\n#x= =  #\r\n#      #\r\n#\r\n########\r\n")) return;
        tapFrames("ctrl+y");
        if (!textIs("########\r\n#x= =  #\r\n# ...  #\r\n# ...\r\n########\r\n")) return;
        tapFrames("ctrl+s");
        if (!waitFor([] { return !editor.document.modified(); })) return;
        saved = readFile(path);
        done = true;
    });
    EXPECT_TRUE(done) << editor.document.text();
    EXPECT_EQ(saved, "########\r\n#x= =  #\r\n# ...  #\r\n# ...\r\n########\r\n");
    EXPECT_EQ(readFile(path), saved);
}

TEST_F(LevelEditorScreen, ALevelWithoutADoorListsItsFindingAtItsCell)
{
    const std::string path = folder + "/1.map";
    writeFile(path, "#######\n#x  K #\n#######\n");
    int32_t listed = -1;
    bool chosen = false, goneAfterDoor = false;
    driven(path, [&] {
        if (!waitFor([] { return watched(editor.findingsRevision) == editor.document.revision(); })) return;
        for (size_t i = 0; i < editor.findings.size(); i++) {
            const EditorFinding& f = editor.findings[i];
            if (f.finding.text.find("no exit door") != std::string::npos && f.column == 0 && f.row == 0) {
                listed = static_cast<int32_t>(i);
            }
        }
        if (listed < 0) return;
        int32_t x = 0, y = 0;
        editorFindingOnWindow(listed, x, y);
        moveTo(x, y);
        button("mousedown", 1);
        button("mouseup", 1);
        chosen = waitFor([listed] { return watched(editor.chosenFinding) == listed; });
        // A door painted in: the finding goes on the next check.
        choose('k');
        clickCell(5, 1, 1);
        goneAfterDoor = waitFor([] {
            if (watched(editor.findingsRevision) != editor.document.revision()) return false;
            for (const EditorFinding& f : editor.findings) {
                if (f.finding.text.find("no exit door") != std::string::npos) return false;
            }
            return true;
        });
    });
    EXPECT_GE(listed, 0);
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(goneAfterDoor);
}

TEST_F(LevelEditorScreen, LeavingWithUnsavedChangesAsksFirst)
{
    const std::string path = folder + "/1.map";
    const std::string text = "####\n#x #\n####\n";
    writeFile(path, text);
    bool painted = false, asked = false, askedOnClose = false, stayed = false;
    driven(path, [&] {
        choose('K');
        clickCell(2, 1, 1);
        painted = textIs("####\n#xK#\n####\n");
        if (!painted) return;
        // The close button asks; "Stay" keeps the editor open.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        askedOnClose = waitFor(menuReady);
        if (!askedOnClose) return;
        tap("Down", 100);
        tap("Down", 100);   // "Stay"
        tap("Return", 100);
        stayed = waitFor([] { return watched(menuOpen) == 0; }) && frames() && watched(editor.open) == 1;
        // Escape asks too; the driver then leaves without saving.
        tapFrames("Escape");
        asked = waitFor(menuReady);
        if (!asked) return;
        tap("Down", 100);
        tap("Return", 100);
    });
    EXPECT_TRUE(painted) << editor.document.text();
    EXPECT_TRUE(askedOnClose);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(asked);
    EXPECT_EQ(readFile(path), text);
}

TEST_F(LevelEditorScreen, TestPlayRunsInTheGameViewAndEscapeComesBackWithItsWay)
{
    const std::string path = folder + "/1.map";
    const std::string text = "############\n#x     K  k#\n############\n";
    writeFile(path, text);
    // A stand-in for the tile sheet, as the rules take it without a window.
    tilesTexture = 9;
    bool played = false, back = false;
    double farthest = 0;
    driven(path, [&] {
        tapFrames("t");
        played = waitFor([] { return watched(editor.testPlaying) == 1; });
        if (!played) return;
        xdotool({"keydown", "Right"});
        frames(40);
        xdotool({"keyup", "Right"});
        tapFrames("Escape");
        back = waitFor([] { return watched(editor.testPlaying) == 0 && watched(editor.testPlays) == 1; }) && frames();
        for (const BallPoint& p : editor.testPath) farthest = std::max(farthest, p.x);
    });
    tilesTexture = 0;
    EXPECT_TRUE(played);
    EXPECT_TRUE(back);
    EXPECT_GT(editor.testPath.size(), 40u);
    EXPECT_GT(farthest, 4 * 32);   // the ball rolled right from column 2
    EXPECT_EQ(readFile(path), text);
}

TEST_F(LevelEditorScreen, ProveWritesAPlayTheToolTakesToTheDoor)
{
    const std::string path = folder + "/1.map";
    writeFile(path, "############\n#x     K  k#\n############\n");
    tilesTexture = 9;
    bool proven = false;
    driven(path, [&] {
        tapFrames("p");
        proven = waitFor([] { return watched(editor.proof) == ProofState::Proven; }) ||
                 waitFor([] { return watched(editor.proof) == ProofState::Proven; });
    });
    tilesTexture = 0;
    ASSERT_TRUE(proven) << editor.note;
    EXPECT_FALSE(editor.route.empty());
    const RunResult replay = runProgram({VOKRI_LEVEL_TOOL, "replay", path, folder + "/1.play"});
    EXPECT_EQ(replay.exitCode, 0) << replay.out << replay.err;
    EXPECT_NE(replay.out.find("door reached"), std::string::npos) << replay.out;
}

TEST_F(LevelEditorScreen, NoWayFoundShowsTheFarthestPointAndAChangeBreaksAProof)
{
    const std::string path = folder + "/1.map";
    // The door stands beyond a wall the ball cannot pass.
    writeFile(path, "############\n#x  K  #  k#\n############\n");
    writeFile(folder + "/1.play", "# right to the door of an open level\n200 1 0 -\n");
    tilesTexture = 9;
    bool broken = false, failed = false;
    driven(path, [&] {
        broken = waitFor([] { return watched(editor.proof) == ProofState::Broken; });
        tapFrames("p");
        failed = waitFor([] { return watched(editor.proof) == ProofState::NotFound; }) ||
                 waitFor([] { return watched(editor.proof) == ProofState::NotFound; });
    });
    tilesTexture = 0;
    EXPECT_TRUE(broken);
    ASSERT_TRUE(failed) << editor.note;
    EXPECT_NE(editor.note.find("No way found"), std::string::npos) << editor.note;
    // The way to the farthest point is drawn: it ends before the wall.
    ASSERT_FALSE(editor.route.empty());
    EXPECT_LT(editor.route.back().x, 8 * 32);
}

TEST_F(LevelEditorScreen, AFileThatIsNoLevelIsNeitherOpenedNorOverwritten)
{
    const std::string path = folder + "/1.map";
    const std::string binary("##\0\0##\n", 7);
    writeFile(path, binary);
    bool asked = false;
    std::thread driver([&] {
        asked = waitFor(menuReady);
        tap("Return", 100);
    });
    runLevelEditor(path);
    driver.join();
    EXPECT_TRUE(asked);
    EXPECT_EQ(editor.frames, 0);
    EXPECT_EQ(readFile(path), binary);
}

// The text screens on the engine's own window, driven through XTEST from a
// helper thread that watches their state: the text box paged with Enter, and
// ZENT_INPUT typed into, picked on its keyboard with the arrows and a
// button, and clicked with the pointer. Needs Xvfb and xdotool.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/input/input_polling.h"
#include "engine/screens/text_box.h"
#include "engine/screens/text_entry.h"
#include "modal_driver.h"

// After the test framework: Xlib's macros would rename its words.
#include <X11/Xlib.h>

namespace {

class TextScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startEngine("test_text_screens")) << "these tests need Xvfb";
        // A key is held for some frames of the screen, which a slow run (the
        // sanitizers on a busy machine) stretches past the server's
        // auto-repeat delay: its repeats would type the letter again. Held
        // keys here are the engine's to count, so the private server repeats
        // none.
        static const bool repeatOff = [] {
            Display* display = XOpenDisplay(nullptr);
            if (!display) return false;
            XAutoRepeatOff(display);
            XCloseDisplay(display);
            return true;
        }();
        ASSERT_TRUE(repeatOff);
        menuColour = 2;
        pointerTo(10, 10);
        ZENT_MOUSEHIDE();
    }
    static void pointerTo(int x, int y)
    {
        xdotool({"mousemove", "--window", std::to_string(static_cast<uint32_t>(engine.windowXid)), std::to_string(x),
                 std::to_string(y)});
    }
    // Moves the pointer over the middle of a keyboard cell's glyph: the
    // 640 x 400 window shows the 320 x 200 screen.
    static void pointerToCell(int32_t row, int32_t column)
    {
        int32_t x = 0, y = 0;
        inputCellPosition(textEntryLayout(), row, column, x, y);
        pointerTo((x + 6 + 160) * 2, (y + 14 + 100) * 2);
    }
    static void click()
    {
        xdotool({"mousedown", "1"});
        platformSleep(120);
        xdotool({"mouseup", "1"});
        platformSleep(120);
    }
};

bool entryOpen() { return watched(inputOpen) == 1; }
bool cursorAt(int32_t row, int32_t column)
{
    return watched(inputEntry.row) == row && watched(inputEntry.column) == column;
}

}  // namespace

TEST_F(TextScreens, TextBoxPagesWithEnterAndCloses)
{
    const std::string text =
        "The first line of the text is this one, and then there is a second line of words "
        "that run on into the third line here and end.";
    std::vector<bool> steps;
    std::thread driver([&] {
        auto settled = [](int32_t line) {
            return [line] { return watched(boxReady) == 1 && watched(boxFlash) == 0 && watched(boxLine) == line; };
        };
        steps = {waitFor(settled(0)), press("Return", [] { return watched(boxLine) == 3; }), waitFor(settled(3)),
                 press("Return", [] { return watched(boxClose) > 0 || watched(boxSlide) == 0; })};
    });
    ZENT_TEXTBOX(text, -999, 0);
    driver.join();
    EXPECT_EQ(steps, std::vector<bool>(4, true));
    EXPECT_EQ(boxSlide, 0);
    EXPECT_EQ(boxPage, "");
}

TEST_F(TextScreens, TypedTextBackspaceOncePerPressEnterEndsAndTheLengthIsCut)
{
    // A typed blank is not followed by the cursor's "0": Space is also a
    // button, which the poll reports a frame later.
    std::thread driver([] {
        if (!waitFor(entryOpen)) return;
        for (const char* key : {"a", "space", "b"}) tapFrames(key);
        tapFrames("BackSpace", 20);
        for (const char* key : {"c", "d", "e", "f", "g"}) tapFrames(key);
        press("Return", [] { return !entryOpen(); });
    });
    const std::string text = ZENT_INPUT("Name?", 5, -999);
    driver.join();
    EXPECT_EQ(text, "a cde");
    EXPECT_EQ(inputOpen, 0);
}

TEST_F(TextScreens, ArrowsMoveTheCursorOncePerPushAndAButtonTakesTheCell)
{
    // A, B, the full stop and C, pressed with Delete (a button of player 1
    // that types nothing).
    std::vector<bool> steps;
    std::thread driver([&] {
        // The release must last a few frames for the next push to count.
        auto go = [](const char* key, int32_t row, int32_t column) {
            const bool moved = press(key, [row, column] { return cursorAt(row, column); });
            platformSleep(100);
            return moved;
        };
        if (!waitFor(entryOpen)) return;
        steps.push_back(go("Down", 2, 1));
        tapFrames("Delete");
        // Held for half a second: still one move.
        xdotool({"keydown", "Right"});
        platformSleep(500);
        steps.push_back(cursorAt(2, 2));
        xdotool({"keyup", "Right"});
        platformSleep(100);
        tapFrames("Delete");
        steps.push_back(go("Down", 3, 2));
        steps.push_back(go("Down", 4, 2));
        for (int32_t column = 3; column <= 7; column++) steps.push_back(go("Right", 4, column));
        tapFrames("Delete");
        steps.push_back(go("Up", 3, 7));
        steps.push_back(go("Up", 2, 7));
        for (int32_t column = 6; column >= 3; column--) steps.push_back(go("Left", 2, column));
        tapFrames("Delete");
        press("Return", [] { return !entryOpen(); });
    });
    const std::string text = ZENT_INPUT("Name?", 20, -999);
    driver.join();
    EXPECT_EQ(steps, std::vector<bool>(15, true));
    EXPECT_EQ(text, "Ab.C");
}

TEST_F(TextScreens, PointerPicksTheCellItIsOverAndClicksIt)
{
    std::vector<bool> steps;
    std::thread driver([&] {
        if (!waitFor(entryOpen)) return;
        pointerToCell(4, 6);   // "Z", on the screen's top edge
        steps.push_back(waitFor([] { return cursorAt(4, 6); }));
        click();
        pointerToCell(4, 4);   // "X"
        steps.push_back(waitFor([] { return cursorAt(4, 4); }));
        click();
        pointerToCell(4, 10);   // END
        steps.push_back(waitFor([] { return cursorAt(4, 10); }));
        click();
    });
    const std::string text = ZENT_INPUT("Name?", 20, -999);
    driver.join();
    EXPECT_EQ(steps, std::vector<bool>(3, true));
    EXPECT_EQ(text, "Zx");
}

// The text box: pages of three wrapped lines, the fade-in that holds back a
// confirm, the closing slide, frame by frame without a window; then the box
// drawn in a real window as it slides up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw_support.h"
#include "engine/input/player_input.h"
#include "engine/screens/text_box.h"

namespace {

// Four lines when wrapped at 41 characters.
const std::string fourLines =
    "The first line of the text is this one, "
    "and then there is a second line of words "
    "that run on into the third line here and "
    "end.";

// One frame of the box without drawing: 1 once it has closed.
int32_t frame(const std::string& text, bool confirm)
{
    if (!textBoxAdvance(text)) return 1;
    textBoxConfirm(confirm);
    return 0;
}

class TextBoxSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (PlayerInput& player : players) player = PlayerInput{};
        engine.virtualWidth = 320;
        engine.virtualHeight = 200;
        engine.menuMargin = 0;
        menuSelectSound = 0;
        boxSlide = boxClose = boxReady = boxFlash = boxLine = 0;
        boxPage.clear();
    }
};

}  // namespace

TEST_F(TextBoxSteps, PagesAreThreeWrappedLines)
{
    EXPECT_EQ(textBoxPageOf(fourLines, 0),
              "The first line of the text is this one,\r\nand then there is a second line of words\r\n"
              "that run on into the third line here and\r");
    EXPECT_EQ(textBoxPageOf(fourLines, 3), "end.\n\n");
    EXPECT_EQ(textBoxPageOf(fourLines, 6), "\n\n");
    EXPECT_EQ(textBoxPageOf("", 0), "\n\n");
}

TEST_F(TextBoxSteps, FourLinesShowTwoPagesAndCloseOverSeventeenFrames)
{
    // A confirm held all along: each page waits for its 12 frames of fade-in.
    std::vector<int32_t> pageFrames;
    std::string lastPage;
    int32_t frames = 0, result = 0;
    std::vector<std::string> pages;
    while (result == 0 && frames < 200) {
        result = frame(fourLines, true);
        frames++;
        if (result == 0 && boxPage != lastPage) {
            pages.push_back(boxPage);
            pageFrames.push_back(frames);
            lastPage = boxPage;
        }
        if (boxClose == 13) pageFrames.push_back(frames);   // the first closing frame
    }
    ASSERT_EQ(result, 1);
    EXPECT_EQ(pages, (std::vector<std::string>{textBoxPageOf(fourLines, 0), "end.\n\n"}));
    // Page 1 from frame 1, confirmed in frame 13; page 2 from frame 14,
    // confirmed in frame 26; the closing from frame 27 for 17 frames.
    EXPECT_EQ(pageFrames, (std::vector<int32_t>{1, 14, 27}));
    EXPECT_EQ(frames, 27 + 16);
    // The state is clear for the next box.
    EXPECT_EQ(boxSlide, 0);
    EXPECT_EQ(boxReady, 0);
    EXPECT_EQ(boxLine, 0);
    EXPECT_EQ(boxPage, "");
}

TEST_F(TextBoxSteps, ConfirmDuringTheFadeInHasNoEffect)
{
    for (int i = 0; i < 12; i++) {
        ASSERT_EQ(frame(fourLines, true), 0);
        EXPECT_EQ(boxLine, 0) << i;
    }
    EXPECT_EQ(boxFlash, 0);
    // Without a confirm the page stays; the box has slid to its place.
    for (int i = 0; i < 30; i++) ASSERT_EQ(frame(fourLines, false), 0);
    EXPECT_EQ(boxLine, 0);
    EXPECT_EQ(boxSlide, 1);
    EXPECT_EQ(textBoxPanel(), (MenuBox{-140, -39, 140, 91}));
    EXPECT_EQ(textBoxTextAlpha(), 254);
    ASSERT_EQ(frame(fourLines, true), 0);
    EXPECT_EQ(boxLine, 3);
    // The next page fades in again for 12 frames.
    for (int i = 0; i < 12; i++) {
        ASSERT_EQ(frame(fourLines, true), 0);
        EXPECT_EQ(boxLine, 3) << i;
    }
}

TEST_F(TextBoxSteps, SlideAndFadeOfTheOpeningAndTheClosing)
{
    // The first frame: 188 below its place, nearly transparent.
    frame("Hi", false);
    EXPECT_EQ(boxSlide, 188);
    EXPECT_EQ(textBoxPanel(), (MenuBox{-140, 148, 140, 278}));
    EXPECT_FLOAT_EQ(textBoxPanelAlpha(), 0.06f);
    EXPECT_EQ(textBoxTextAlpha(), 0);
    for (int i = 0; i < 16; i++) frame("Hi", false);
    EXPECT_EQ(boxSlide, 1);
    frame("Hi", true);
    frame("Hi", false);   // the page after the last: the closing begins
    EXPECT_EQ(boxClose, 13);
    EXPECT_EQ(boxPage, "Hi\n\n");   // the last page stays while it slides away
    EXPECT_EQ(textBoxPanel(), (MenuBox{-140, -26, 140, 104}));
    EXPECT_EQ(textBoxTextAlpha(), 241);
}

class TextBoxDrawing : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        for (PlayerInput& player : players) player = PlayerInput{};
        engine.menuMargin = 0;
        boxSlide = boxClose = boxReady = boxFlash = boxLine = 0;
        boxPage.clear();
    }
};

TEST_F(TextBoxDrawing, TheBoxRisesFromTheBottomAndShowsItsPage)
{
    std::vector<int> tops;
    for (int i = 0; i < 30; i++) {
        clearScreen(0xFF808080u);
        ASSERT_EQ(ZENT_TEXTBOXTASK("WWWW", 0, -1, 0, 0), 0);
        tops.push_back(coveredBox(0x808080).top);
    }
    // Panel style -1 darkens 4 units round the box; the box ends at its place.
    EXPECT_EQ(tops.front(), 100);   // nothing on the screen yet: 148 - 4 is below it
    EXPECT_GT(tops[10], -43);
    EXPECT_EQ(tops.back(), -39 - 4);
    // The page's text is white inside the panel, from 10 units in.
    bool text = false;
    for (int y = -29; y < -5; y++) {
        for (int x = -130; x < -60; x++) text = text || rgbAt(x, y) > 0xE0E0E0u;
    }
    EXPECT_TRUE(text);
}

// Menus: the layout and pointer geometry, the number wrap, the list step
// frame by frame with the menu player's input faked in its record, and the
// panels drawn in a real window.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <climits>

#include "draw_support.h"
#include "engine/graphics/primitives.h"
#include "engine/input/input_polling.h"
#include "engine/input/player_input.h"
#include "engine/screens/menus.h"

namespace {

class MenuTest : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        for (PlayerInput& player : players) player = PlayerInput{};
        playerCount = 4;
        menuPlayer = 1;
        menuColour = 3;
        menuOpen = 0;
        menuWidest = 0;
        menuRepeat = 0;
        menuAppear = 0;
        engine.frameInterval = 0;
        engine.mouseHidden = 1;
        engine.mouseIdle = 240;
        engine.mouseButtons = 0;
        players[1].cancelbutton = 4;
        items = {"", "Start", "Options", "Quit"};
    }
    StringList items;

    // One frame of the list at the centre, reading the buttons.
    int32_t step(int32_t start = 1) { return ZENT_MENUTASK(0, 0, items, -999, -999, 1, start); }
    // The frames of the opening animation, with no input.
    void open(int32_t start)
    {
        for (int i = 0; i < 12; i++) ASSERT_EQ(step(start), 0);
        ASSERT_GT(menuAppear, 0.99f);
    }
};

}  // namespace

TEST(MenuLayout, ListAndTitleBoxes)
{
    engine.virtualWidth = 320;
    engine.virtualHeight = 200;
    engine.menuMargin = 27;
    struct { int32_t x, y, n, widest; float appear; MenuBox box; } lists[] = {
        {0, 0, 3, 7, 1, {-38, -28, 38, 28}},     // w 76, h 55: -27.5 and 27.5 to even
        {0, 0, 3, 7, 0, {-10, -28, 10, 28}},     // closed: the margins only
        {5, 10, 1, 0, 1, {-5, 0, 15, 20}},       // h 19: 10 - 9.5 rounds to even
        {0, 0, 2, 3, 0.5f, {-16, -18, 16, 18}},  // w 32, h 37: -18.5 and 18.5 to even
    };
    for (auto c : lists) EXPECT_EQ(menuListBox(c.x, c.y, c.n, c.widest, c.appear), c.box) << c.n << " " << c.appear;

    struct { int32_t y, n, lines; MenuBox box; } titles[] = {
        {48, 2, 1, {-113, -44, 113, 4}},
        {80, 1, 2, {-113, -38, 113, 58}},      // two lines: 96 high
        {0, 3, 1, {-113, 48, 113, 96}},        // no room above: moved to the bottom
        {300, 1, 1, {-113, -236, 113, -188}},  // below the screen: the fixed place
    };
    for (auto c : titles) EXPECT_EQ(menuTitleBox(c.y, c.n, c.lines), c.box) << c.y;
    EXPECT_EQ(numberTitleBox(0), (MenuBox{-113, -35, 113, -11}));
    EXPECT_EQ(numberTitleBox(-90), (MenuBox{-113, 72, 113, 96}));
}

TEST(MenuLayout, PointerRowsAndZonesFollowWhatIsDrawn)
{
    const MenuBox box{-40, -27, 40, 28};
    // Row i is drawn from top + 8 + 16 (i - 1), 16 units high.
    struct { int32_t x, py, row; } rows[] = {
        {0, -27 + 9, 1}, {0, -27 + 23, 1}, {0, -27 + 25, 2}, {0, -27 + 39, 2}, {0, -27 + 41, 3}, {0, -27 + 55, 3},
        {0, -27 + 8, 0}, {0, -27 + 56, 0}, {-40, -10, 0}, {40, -10, 0}, {39, -10, 1},
    };
    for (auto c : rows) EXPECT_EQ(menuRowAt(c.x, c.py, box, 3), c.row) << c.x << "," << c.py;
    // The picker's "<", number and ">" at x - 16, x and x + 16.
    struct { int32_t pointer, zone; } zones[] = {{84, 1}, {100, 2}, {116, 3}, {77, 1}, {93, 2}, {107, 2}, {123, 3}};
    for (auto c : zones) EXPECT_EQ(numberZoneAt(c.pointer, 100), c.zone) << c.pointer;
}

TEST(MenuLayout, NumberWrapAndPointerOpacity)
{
    struct { int32_t value, min, max, result; } wraps[] = {
        {6, 1, 5, 1}, {0, 1, 5, 5}, {12, 1, 5, 2}, {-7, 1, 5, 3}, {3, 3, 3, 3},
        {INT_MAX, 0, 1, 1}, {INT_MIN, -1, 1, 1},
        {7, 5, 1, 2},   // bounds the wrong way round are the same range
    };
    for (auto c : wraps) EXPECT_EQ(wrapNumber(c.value, c.min, c.max), c.result) << c.value << " " << c.min;
    struct { int32_t idle, opacity; } fades[] = {{0, 210}, {226, 210}, {227, 195}, {239, 15}, {240, 0}, {999, 0}};
    for (auto c : fades) EXPECT_EQ(pointerOpacity(c.idle), c.opacity) << c.idle;
}

TEST_F(MenuTest, ChoicesWaitForTheOpeningAndTheHighlightStartsWhereAsked)
{
    players[1].button[1] = 1;
    for (int i = 0; i < 12; i++) ASSERT_EQ(step(2), 0) << i;
    EXPECT_EQ(menuSelection, 2);
    players[1].button[1] = 1;
    EXPECT_EQ(step(2), 2);
    // The state is made new for the next menu.
    EXPECT_EQ(menuOpen, 0);
    EXPECT_EQ(menuSelection, 1);
    EXPECT_EQ(menuAppear, 0);
    EXPECT_EQ(menuWidest, 0);
}

TEST_F(MenuTest, HeldDirectionRepeatsEveryFifteenFramesAndWraps)
{
    open(1);
    players[1].axis[2] = 1;
    std::vector<int32_t> moves;
    for (int frame = 0; frame < 31; frame++) {
        int32_t before = menuSelection;
        ASSERT_EQ(step(), 0);
        if (menuSelection != before) moves.push_back(frame);
    }
    EXPECT_EQ(moves, (std::vector<int32_t>{0, 15, 30}));
    EXPECT_EQ(menuSelection, 1);   // 2, 3, then round to 1
    EXPECT_EQ(engine.mouseIdle, 240);

    // Letting go frees the next push at once; up from the first wraps to the last.
    players[1].axis[2] = 0;
    step();
    players[1].axis[2] = -1;
    step();
    EXPECT_EQ(menuSelection, 3);
    players[1].axis[2] = 0.3f;   // inside the dead zone of the move, outside the reset's
    for (int i = 0; i < 14; i++) step();
    EXPECT_EQ(menuSelection, 3);
}

TEST_F(MenuTest, DirectionHeldAsTheListOpensWaitsToBeLetGo)
{
    // Down held (looking below) when the pause came: the highlight stays.
    players[1].axis[2] = 1;
    for (int i = 0; i < 40; i++) ASSERT_EQ(step(1), 0);
    EXPECT_EQ(menuSelection, 1);
    players[1].axis[2] = 0;
    step();
    players[1].axis[2] = 1;
    step();
    EXPECT_EQ(menuSelection, 2);
    players[1].axis[2] = 0;
}

TEST_F(MenuTest, CancelAndPointer)
{
    open(3);
    players[1].cancelbutton = 4;
    players[1].button[4] = 1;
    EXPECT_EQ(step(), -1);

    // The pointer over a row highlights it; a left click takes it, a right click cancels.
    struct { int32_t buttons, result; } clicks[] = {{0, 0}, {1, 2}, {2, -1}};
    for (auto c : clicks) {
        players[1].button[4] = 0;
        menuOpen = 0;
        open(1);
        engine.mouseHidden = 0;
        engine.mouseIdle = 0;
        const MenuBox box = menuListBox(0, 0, 3, 7, 1);
        engine.mouseX = 0;
        engine.mouseY = -(box.top + 8 + 16 + 8);   // upwards: the middle of row 2
        engine.mouseButtons = c.buttons;
        EXPECT_EQ(step(), c.result) << c.buttons;
        if (c.result == 0) {
            EXPECT_EQ(menuSelection, 2);
        }
        engine.mouseHidden = 1;
        engine.mouseIdle = 240;
        engine.mouseButtons = 0;
    }
}

TEST_F(MenuTest, EmptyListShowsOneEmptyItem)
{
    items = {""};
    for (int i = 0; i < 12; i++) ASSERT_EQ(step(5), 0);
    EXPECT_EQ(menuSelection, 1);
    players[1].button[2] = 1;
    EXPECT_EQ(step(), 1);
}

TEST_F(MenuTest, ListDrawsItsPanelAndTheHighlightedRowInRed)
{
    open(2);
    clearScreen(0xFF000000u);
    step();
    const MenuBox box = menuListBox(0, 0, 3, 7, 1);
    // Style 1: green panel from 4 units outside the box.
    const uint32_t panel = rgbAt(box.left - 3, 0);
    EXPECT_GT((panel >> 8) & 0xFF, (panel >> 16) & 0xFF) << std::hex << panel;
    EXPECT_EQ(rgbAt(box.left - 6, 0), 0u);
    // Across the middle of each row: the second is red, the others not.
    auto rowHasRed = [&](int row) {
        const int y = box.top + 14 + 16 * (row - 1);
        for (int x = box.left + 8; x < box.right; x++) {
            uint32_t c = rgbAt(x, y);
            if (((c >> 16) & 0xFF) > 200 && (c & 0xFF) < 60) return true;
        }
        return false;
    };
    EXPECT_TRUE(rowHasRed(2));
    EXPECT_FALSE(rowHasRed(1));
    EXPECT_FALSE(rowHasRed(3));
}

TEST_F(MenuTest, PanelStyles)
{
    struct { int32_t style; float alpha; uint32_t inside; } cases[] = {
        {-1, 1, 0x9C9C9C},    // black at 100 of 255 over grey 0xFF
        {0, 1, 0xFFFFFF},     // nothing
        {7, 1, 0xFFFFFF},     // nothing
        {-1, 0, 0xFFFFFF},    // fully faded
        {-999, 0, 0xFFFFFF},  // menuColour 3, faded
    };
    for (auto c : cases) {
        clearScreen(0xFFFFFFFFu);
        ZENT_DRAWBORDER(-50, -30, 50, 30, c.style, 0, c.alpha);
        const uint32_t at = rgbAt(0, 0);
        for (int shift : {16, 8, 0}) {
            EXPECT_NEAR(static_cast<int>((at >> shift) & 0xFF), static_cast<int>((c.inside >> shift) & 0xFF), 2)
                << c.style << " " << std::hex << at;
        }
    }
    // Styles 1 and 3 have a white edge on the box and a dark one 2 units in.
    for (int32_t style : {1, 3}) {
        clearScreen(0xFF000000u);
        ZENT_DRAWBORDER(-50, -30, 50, 30, style, 0, 1);
        EXPECT_EQ(rgbAt(-50, 0) & 0xF0F0F0, 0xF0F0F0u) << style;
    }
    // The "more" arrow stands above the bottom right corner.
    clearScreen(0xFFFFFFFFu);
    ZENT_DRAWBORDER(-50, -30, 50, 30, -1, 1, 1);
    const Box plain = coveredBox(0xFFFFFF);
    clearScreen(0xFF000000u);
    ZENT_DRAWBORDER(-50, -30, 50, 30, 2, 1, 1);
    bool arrow = false;
    for (int x = 50 - 23; x <= 50 - 5; x++) {
        for (int y = 30 - 18; y <= 30 - 3; y++) arrow = arrow || (rgbAt(x, y) & 0xFF) > 0xC0;
    }
    EXPECT_TRUE(arrow);
    EXPECT_EQ(plain, (Box{-54, -34, 54, 34}));
}

TEST_F(MenuTest, PointerIsDrawnWhileShownAndHidesWhenIdle)
{
    engine.mouseHidden = 0;
    engine.mouseX = 0;
    engine.mouseY = 0;
    engine.mouseTouchscreen = 0;
    engine.mouseIdle = 0;
    clearScreen(0xFF000000u);
    ZENT_DRAWMOUSE(0, 0);
    // The arrow hangs down and to the right of its tip.
    const Box arrow = coveredBox();
    EXPECT_GE(arrow.left, -3);
    EXPECT_GE(arrow.top, -3);
    EXPECT_GT(arrow.right, 10);
    EXPECT_GT(arrow.bottom, 15);

    engine.mouseIdle = 240;
    clearScreen(0xFF000000u);
    ZENT_DRAWMOUSE(0, 0);
    EXPECT_EQ(engine.mouseHidden, 1);
    EXPECT_EQ(coveredBox().right, -161);   // nothing drawn

    // The touch-screen "X" fades out without flashing in its last frames.
    engine.mouseHidden = 0;
    engine.mouseTouchscreen = 1;
    for (int32_t idle : {231, 235, 239}) {
        engine.mouseIdle = idle;
        clearScreen(0xFF000000u);
        ZENT_DRAWMOUSE(0, 0);
        EXPECT_EQ(coveredBox().right, -161) << idle;
    }
    engine.mouseTouchscreen = 0;
}

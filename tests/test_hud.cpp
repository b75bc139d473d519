// The HUD's item slots and the pop-up message's swell and fade, without a
// window; the HUD on the screen is in test_level_drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/hud.h"
#include "game/message_panel.h"
#include "game/messages.h"

namespace {

TEST(Hud, CollectedLettersLandInTheirSlots)
{
    struct Case {
        char letter;
        int32_t index;
        const char* text;
    };
    const Case cases[] = {
        {'R', 1, " \r\nR       "},
        {'g', 3, " \r\n  G     "},
        {'K', 8, " \r\n       K"},
    };
    for (const Case& c : cases) EXPECT_EQ(hudItemSlot(c.letter, c.index), c.text) << c.index;
    // Every slot text is as wide as the box's inside, so all stay centred alike.
    for (int32_t i = 1; i <= 8; i++) EXPECT_EQ(hudItemSlot('P', i).size(), 11u) << i;
}

// The counts of the HUD keep to seven characters whatever they hold, so that
// the largest score and the most lives stay in their places; they are cut,
// never rounded up to more than there is.
TEST(Hud, LargeCountsAreShortenedToFit)
{
    struct Case {
        int64_t value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {999999, "999999"},
        {1000000, "1000K"},
        {1234567, "1234K"},
        {9999999, "9999K"},
        {12345678, "12M"},
        {2147483647, "2147M"},
        {999999999999, "999G"},
        {INT64_MAX, "9223P"},
        {-1, "-1"},
        {-999999, "-999999"},
        {-1234567, "-1234K"},
        {INT64_MIN, "-9223P"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hudNumber(c.value), c.text) << c.value;
        EXPECT_LE(hudNumber(c.value).size(), 7u) << c.value;
    }
}

// The panel's lines are broken at blanks to fit its width; a word longer
// than a line is cut; lines already broken stay so.
TEST(MessagePanel, LongLinesAreWrappedAtBlanks)
{
    struct Case {
        const char* text;
        size_t columns;
        const char* wrapped;
    };
    const Case cases[] = {
        {"LEVEL 1 START", 20, "LEVEL 1 START"},
        {"Could not save the game: Is a directory", 26, "Could not save the game:\r\nIs a directory"},
        {"one two three", 7, "one two\r\nthree"},
        {"abcdefghij", 4, "abcd\r\nefgh\r\nij"},
        {"short\r\na much longer line", 8, "short\r\na much\r\nlonger\r\nline"},
        {"", 5, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(wrapPanelText(c.text, c.columns), c.wrapped) << c.text;
}

// The scales of a message set with the given frames, frame by frame, until
// it has run out.
std::vector<float> scalesOf(int32_t frames)
{
    messageBox = MESSAGEBOX{};
    setMessage("1UP", "   ", 0xFF123456u, frames);
    std::vector<float> scales;
    while (messageBox.messageTimer > 0) scales.push_back(advancePopUp());
    return scales;
}

TEST(PopUp, SwellsHoldsAndShrinks)
{
    const std::vector<float> scales = scalesOf(120);
    ASSERT_EQ(scales.size(), 120u);
    int visible = 0;
    for (float scale : scales) visible += scale > 0;
    // About 83 frames: the 13th step of the swell reaches full size, which
    // holds until 50 frames are left; the 13th step of the shrink reaches 0.
    EXPECT_EQ(visible, 82);
    EXPECT_LT(scales[11], 0.75f);
    EXPECT_FLOAT_EQ(scales[12], 0.75f);
    EXPECT_FLOAT_EQ(scales[69], 0.75f);
    EXPECT_LT(scales[70], 0.75f);
    EXPECT_GT(scales[81], 0);
    EXPECT_EQ(scales[82], 0);
    EXPECT_EQ(scales.back(), 0);
    EXPECT_EQ(advancePopUp(), 0);   // run out: nothing more happens
    EXPECT_EQ(messageBox.messageTimer, 0);

    // The colour keeps its own red, green and blue; its alpha follows the level.
    scalesOf(120);
    messageBox.messageTimer = 0;
    setMessage("OUCH!!!", "       ", 0xFF00FF00u, 120);
    advancePopUp();
    EXPECT_EQ(messageBox.messageColor, 0x1400FF00u);
}

TEST(PopUp, ANewMessageStartsAtTheSizeOfTheOneShown)
{
    scalesOf(0);
    setMessage("1UP", "   ", 0xFFFFFFFFu, 120);
    for (int i = 0; i < 20; i++) advancePopUp();
    EXPECT_EQ(messageBox.messageAlpha, 255);
    setMessage("Checkpoint", "          ", 0xFFFFFFFFu, 120);
    advancePopUp();
    EXPECT_EQ(messageBox.messageAlpha, 255);
    EXPECT_EQ(messageBox.messageText, "Checkpoint");

    // A short message shrinks from its first frame.
    scalesOf(0);
    setMessage("1UP", "   ", 0xFFFFFFFFu, 10);
    EXPECT_EQ(advancePopUp(), 0);
}

}  // namespace

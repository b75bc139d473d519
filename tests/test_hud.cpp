// The HUD's item slots and the pop-up message's swell and fade, without a
// window; the HUD on the screen is in test_level_drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hud.h"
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

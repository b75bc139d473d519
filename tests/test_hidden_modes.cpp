// The title's hidden sequences: each one switches its own mode on with a
// ring of its colour; wrong or sideways pushes send the machine back to rest.
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/particles.h"
#include "game/game_state.h"
#include "game/hidden_modes.h"

namespace {

struct Stick {
    float x, y;
};

Stick stickFor(StickPush push, float amount = 1)
{
    switch (push) {
        case StickPush::Up: return {0, -amount};
        case StickPush::Down: return {0, amount};
        case StickPush::Left: return {-amount, 0};
        case StickPush::Right: return {amount, 0};
        case StickPush::None: break;
    }
    return {0, 0};
}

void hold(Stick stick, int frames)
{
    for (int i = 0; i < frames; i++) stepHiddenModes(stick.x, stick.y);
}

// Each push held for a few frames and let go for a few, as a hand does.
void enter(const std::vector<StickPush>& pushes)
{
    for (StickPush push : pushes) {
        hold(stickFor(push), 4);
        hold({0, 0}, 3);
    }
}

std::vector<StickPush> pushesOf(const HiddenSequence& sequence)
{
    return {sequence.pushes, sequence.pushes + sequence.length};
}

class HiddenModes : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearHiddenModes();
        ZENT_CLEARPARTICLES();
    }
    void TearDown() override
    {
        clearHiddenModes();
        ZENT_CLEARPARTICLES();
    }
};

TEST_F(HiddenModes, EachSequenceSwitchesItsModeOn)
{
    struct Case {
        const HiddenSequence& sequence;
        int32_t length;
        int32_t* flag;
        uint32_t ringRgb;
    };
    const Case cases[] = {
        {debugSequence, 8, &cheatDebug, 0x00FF00u},
        {levelSelectSequence, 6, &cheatLevelSelect, 0x0000FFu},
        {livesSequence, 6, &cheatLives, 0xFF0000u},
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(c.sequence.length, c.length) << c.sequence.name;
        std::vector<StickPush> pushes = pushesOf(c.sequence);
        enter({pushes.begin(), pushes.end() - 1});
        EXPECT_EQ(*c.flag, 0) << c.sequence.name;
        EXPECT_NE(cheatStep, 0) << c.sequence.name;   // under way: a cleared level is not saved
        hold(stickFor(pushes.back()), 1);
        EXPECT_EQ(cheatDebug + cheatLevelSelect + cheatLives, 1) << c.sequence.name;
        EXPECT_EQ(*c.flag, 1) << c.sequence.name;
        EXPECT_EQ(cheatStep, 0) << c.sequence.name;
        ASSERT_GE(particleSlot, 0);
        const PARTICLE& ring = particles[particleSlot];
        EXPECT_EQ(ring.color & 0xFFFFFFu, c.ringRgb) << c.sequence.name;
        EXPECT_EQ(ring.frame, 41);
        EXPECT_EQ(ring.blend, 3);
        hold({0, 0}, 3);
    }
    // The three start in different directions.
    EXPECT_NE(debugSequence.pushes[0], levelSelectSequence.pushes[0]);
    EXPECT_NE(debugSequence.pushes[0], livesSequence.pushes[0]);
    EXPECT_NE(levelSelectSequence.pushes[0], livesSequence.pushes[0]);
}

TEST_F(HiddenModes, WrongPushesGoBackToRest)
{
    const std::vector<StickPush> debug = pushesOf(debugSequence);

    // The fourth direction starts nothing.
    StickPush unused = StickPush::Up;
    for (StickPush push : {StickPush::Up, StickPush::Down, StickPush::Left, StickPush::Right}) {
        if (push != debugSequence.pushes[0] && push != levelSelectSequence.pushes[0] &&
            push != livesSequence.pushes[0]) {
            unused = push;
        }
    }
    enter({unused});
    EXPECT_EQ(cheatStep, 0);

    // Started, then the stick pushed sideways. (Held there, it would start
    // the sequence that begins that way, as from any rest.)
    enter({debug[0]});
    ASSERT_NE(cheatStep, 0);
    hold({1, 0}, 1);
    EXPECT_EQ(cheatStep, 0);
    hold({0, 0}, 1);

    // A push the opposite way of the one awaited.
    enter({debug[0], debug[1]});
    ASSERT_NE(cheatStep, 0);
    const Stick next = stickFor(debug[2]);
    hold({-next.x, -next.y}, 1);
    EXPECT_EQ(cheatStep, 0);
    hold({0, 0}, 1);

    // A slight sideways drift while the next push is awaited.
    enter({debug[0]});
    const Stick ahead = stickFor(debug[1]);
    hold({ahead.y * 0.2f, ahead.x * 0.2f}, 1);
    EXPECT_EQ(cheatStep, 0);
    EXPECT_EQ(cheatDebug, 0);
}

TEST_F(HiddenModes, OnlyFullReleasedPushesCount)
{
    const std::vector<StickPush> lives = pushesOf(livesSequence);
    // Held for long, the first push counts once: the machine waits for it to
    // be let go.
    hold(stickFor(lives[0]), 50);
    const int32_t held = cheatStep;
    EXPECT_NE(held, 0);
    hold({0, 0}, 1);
    const int32_t released = cheatStep;
    EXPECT_NE(released, held);
    // Half a push of the next direction is neither a push nor a mistake.
    hold(stickFor(lives[1], 0.4f), 5);
    EXPECT_EQ(cheatStep, released);
    enter({lives[1], lives[2], lives[3], lives[4]});
    EXPECT_EQ(cheatLives, 0);
    hold(stickFor(lives[5]), 1);
    EXPECT_EQ(cheatLives, 1);

    clearHiddenModes();
    EXPECT_EQ(cheatLives, 0);
    EXPECT_EQ(cheatStep, 0);
}

}  // namespace

// The ball's move, frame by frame, on small levels written by the tests:
// jumps, spins, spikes, hits and the way back, ladders, wrapping.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "game/game_state.h"
#include "game/level_map.h"
#include "game/messages.h"
#include "game/player.h"
#include "test_support.h"

namespace {

// Ground line of a ball standing on a block of row r: one unit above its top.
double standingOn(int32_t row)
{
    return row * 32 - 16 - 1;
}

class Player : public ::testing::Test {
protected:
    PLAYER ball;

    void SetUp() override
    {
        seedGameRandom(1);
        gameOver = 0;
    }

    // Loads the level text and makes the ball a fresh one on its start.
    void load(const std::string& text)
    {
        std::string dir = makeTempDir();
        writeFile(dir + "/level.map", text);
        ball = PLAYER{};
        ball.lives = 3;
        INITPLAYER(ball);
        LOADMAP(dir + "/level.map", levelMap, ball, enemies);
        removeTree(dir);
    }

    void move(float axisX, float axisY, int32_t jumpButton, int frames = 1)
    {
        for (int i = 0; i < frames; i++) {
            ball.axisX = axisX;
            ball.axisY = axisY;
            ball.jumpButton = jumpButton;
            MOVEPLAYER(ball);
        }
    }
};

const char* const flatFloor =
    "          \n"
    "          \n"
    "          \n"
    "    x     \n"
    "##########\n";

TEST_F(Player, JumpRisesFasterWhileTheButtonIsHeld)
{
    struct Case {
        int32_t laterButton;        // the button state after the frame it went down
        std::vector<double> rises;  // y change of the frames after the jump
    };
    const Case cases[] = {
        {2, {-8.5, -8.0, -7.5, -7.0}},  // held: gravity 0.5 a frame
        {0, {-8.5, -7.5, -6.5, -5.5}},  // released at once: 1.0 a frame
    };
    for (const Case& c : cases) {
        load(flatFloor);
        ASSERT_EQ(ball.y, standingOn(5));
        move(0, 0, 1);
        EXPECT_EQ(ball.vy, -9);
        EXPECT_EQ(ball.y, standingOn(5) - 1);
        EXPECT_EQ(ball.landPending, 1);
        for (double rise : c.rises) {
            double before = ball.y;
            move(0, 0, c.laterButton);
            EXPECT_DOUBLE_EQ(ball.y - before, rise) << "button " << c.laterButton;
        }
    }
}

TEST_F(Player, JumpLandsBackOnTheGround)
{
    load(flatFloor);
    move(0, 0, 1);
    move(0, 0, 2, 40);
    EXPECT_EQ(ball.y, standingOn(5));
    EXPECT_EQ(ball.vy, 0);
    EXPECT_EQ(ball.landPending, 0);
    EXPECT_EQ(ball.state, 0);
}

TEST_F(Player, SpinSpeedsTheBallUpAndItsJumpGoesHigher)
{
    load(flatFloor);
    // The ground's friction (0.93) comes first: the spin starts at vx 2.
    ball.vx = 2 / 0.93;
    move(0, 1, 0);
    EXPECT_NEAR(ball.vx, 3.2, 1e-9);
    EXPECT_EQ(ball.roll, 45);  // started at 25, turned on by 20 while rolling
    EXPECT_EQ(ball.airborne, 1);
    move(0, 0, 1);
    EXPECT_EQ(ball.vy, -10);

    // Too slow for a spin: the ball looks down instead.
    load(flatFloor);
    ball.vx = 1;
    move(0, 1, 0);
    EXPECT_EQ(ball.roll, 0);
    EXPECT_EQ(ball.animFrame, 3);
    EXPECT_EQ(ball.look, 2);
}

TEST_F(Player, FloorSpikesAreSafeOnlyAtFullSpeed)
{
    const char* const spikes =
        "                    \n"
        "                    \n"
        "                    \n"
        "    x               \n"
        "#####MMMMMM#########\n";
    struct Case {
        double vx;
        bool hurt;
    };
    for (Case c : {Case{3.0, false}, Case{2.9, true}}) {
        load(spikes);
        ball.x = 6 * 32;  // over the first spikes
        ball.vx = c.vx;
        move(1, 0, 0);
        EXPECT_EQ(ball.state == -3, c.hurt) << "vx " << c.vx;
        if (c.hurt) {
            EXPECT_EQ(ball.y, standingOn(5) + 8);
        }
    }

    // Across the whole row at full speed, unhurt.
    load(spikes);
    ball.vx = 3;
    for (int i = 0; i < 60 && ball.state == 0; i++) move(1, 0, 0);
    EXPECT_EQ(ball.state, 0);
    EXPECT_GT(ball.x, 12 * 32);

    // Landing on them always hurts, whatever the speed.
    load(spikes);
    ball.x = 7 * 32;
    ball.y = standingOn(5) - 40;
    ball.vx = 3;
    for (int i = 0; i < 20 && ball.state == 0; i++) move(1, 0, 0);
    EXPECT_EQ(ball.state, -3);
}

TEST_F(Player, SideSpikesHurtFromTheirPointedSideOnly)
{
    struct Case {
        const char* row;   // the row the ball rolls along, on a floor
        float axisX;       // the way it rolls
        bool hurt;
    };
    const Case cases[] = {
        {"    x3    ", 1, true},    // "3" points left: the ball rolls into its points
        {"     3x   ", -1, false},  // its back
        {"     Ex   ", -1, true},   // "E" points right
        {"    xE    ", 1, false},
    };
    for (const Case& c : cases) {
        load(std::string("          \n          \n          \n") + c.row + "\n##########\n");
        double startX = ball.x;
        for (int i = 0; i < 30 && ball.state == 0; i++) move(c.axisX, 0, 0);
        EXPECT_EQ(ball.state == -3, c.hurt) << c.row;
        if (!c.hurt) {
            EXPECT_EQ(ball.vx, 0) << c.row;
            EXPECT_LT(std::fabs(ball.x - startX), 16) << c.row;  // stopped by the block
        }
    }
}

TEST_F(Player, SpikesAboveHurtAJumpingBall)
{
    load("          \n"
         "          \n"
         "    W     \n"
         "          \n"
         "    x     \n"
         "##########\n");
    ball.x = 5 * 32;
    move(0, 0, 1);
    for (int i = 0; i < 20 && ball.state == 0; i++) move(0, 0, 2);
    EXPECT_EQ(ball.state, -3);
}

TEST_F(Player, HitBlinksThenReturnsToTheCheckpoint)
{
    load(flatFloor);
    ball.lives = 1;
    ball.x += 200;
    ball.state = -3;
    move(0, 0, 0);
    EXPECT_EQ(ball.lives, 0);
    EXPECT_EQ(ball.state, -2);
    EXPECT_EQ(messageBox.messageText, "OUCH!!!");
    EXPECT_EQ(messageBox.messageTimer, 120);

    // Blinking for 120 frames, input ignored.
    bool hidden = false;
    for (int i = 0; i < 120; i++) {
        move(1, 0, 1);
        ASSERT_EQ(ball.state, -2);
        hidden = hidden || ball.animFrame == -1;
    }
    EXPECT_TRUE(hidden);
    move(0, 0, 0);
    EXPECT_EQ(ball.state, -1);

    int frames = 0;
    while (ball.state == -1 && frames < 200) {
        move(1, 1, 1);
        frames++;
    }
    EXPECT_EQ(ball.state, 0);
    EXPECT_EQ(ball.x, ball.startX);
    EXPECT_EQ(ball.y, ball.startY);
    EXPECT_EQ(ball.groundY, standingOn(5));
    EXPECT_EQ(ball.invulnerable, 60);
    EXPECT_EQ(ball.lives, 0);
    EXPECT_EQ(gameOver, 0);
    // 200 units back: 16 steps of 9 to 56, 18 of 3 to 2, then the exact one.
    EXPECT_EQ(frames, 35);
}

TEST_F(Player, HitWithoutLivesEndsTheGameAfterTheBlinking)
{
    load(flatFloor);
    ball.lives = 0;
    ball.state = -3;
    move(0, 0, 0, 1 + 120);
    EXPECT_EQ(gameOver, 0);
    EXPECT_EQ(ball.lives, -1);
    move(0, 0, 0);
    EXPECT_EQ(gameOver, 1);
    EXPECT_EQ(ball.state, -1);
}

TEST_F(Player, SpinAngleWrapsBySteps0f361)
{
    load(flatFloor);
    ball.y -= 100;   // in the air
    ball.roll = 170;
    move(0, 0, 0);
    EXPECT_EQ(ball.roll, -171);
}

TEST_F(Player, PositionWrapsAroundTheWorld)
{
    load(flatFloor);
    struct Case {
        double from, to;
    };
    for (Case c : {Case{40000, 8000}, Case{-10, 31990}, Case{32000, 32000}, Case{0.5, 32000.5}}) {
        ball.state = -99;   // free flight moves without colliding
        ball.x = c.from;
        ball.y = c.from;
        move(0, 0, 0);
        EXPECT_EQ(ball.x, c.to) << c.from;
        EXPECT_EQ(ball.y, c.to) << c.from;
    }
}

TEST_F(Player, FreeFlight)
{
    load(flatFloor);
    ball.state = -99;
    ball.lives = -1;
    double x = ball.x, y = ball.y;
    move(1, -1, 0, 3);
    EXPECT_EQ(ball.x, x + 15);
    EXPECT_EQ(ball.y, y - 15);
    EXPECT_EQ(ball.groundY, ball.y);
    EXPECT_EQ(ball.lives, 0);
    // Through the floor: nothing collides.
    move(0, 1, 0, 20);
    EXPECT_EQ(ball.y, y + 85);
}

const char* const ladderLevel =
    "          \n"
    "          \n"
    "###=######\n"
    "   =      \n"
    "  x=      \n"
    "##########\n";

TEST_F(Player, ClimbsUpALadderAndOffOntoTheFloorAbove)
{
    load(ladderLevel);
    ball.x = 4 * 32;
    move(0, -1, 0);
    EXPECT_EQ(ball.state, 1);
    EXPECT_EQ(ball.y, standingOn(6) - 2);

    int frames = 0;
    while (ball.state == 1 && frames < 100) {
        move(0, -1, 0);
        frames++;
        if (ball.state == 1) {
            ASSERT_EQ(ball.noShadow, 1);
        }
    }
    // Pushing up at the top jumps off the ladder.
    EXPECT_EQ(ball.state, 0);
    EXPECT_EQ(ball.vy, -8);
    EXPECT_EQ(ball.landPending, 1);
    EXPECT_LT(ball.y, standingOn(3) + 32);

    // Steering right in that jump lands on the floor above.
    move(1, 0, 0, 25);
    EXPECT_EQ(ball.state, 0);
    EXPECT_EQ(ball.y, standingOn(3));
    EXPECT_GT(ball.x, 4 * 32 + 16);
}

TEST_F(Player, ClimbsDownALadderOntoTheFloor)
{
    load(ladderLevel);
    ball.x = 4 * 32;
    ball.y = standingOn(3) - 40;   // above the ladder's top, falling
    for (int i = 0; i < 30 && ball.state != 1; i++) move(0, 1, 0);
    ASSERT_EQ(ball.state, 1);   // grabbed it on the way down
    for (int i = 0; i < 200 && ball.state == 1; i++) move(0, 1, 0);
    EXPECT_EQ(ball.state, 0);
    EXPECT_EQ(ball.y, standingOn(6));
    EXPECT_EQ(ball.vx, 0);

    // Jumping leaves a ladder at once.
    load(ladderLevel);
    ball.x = 4 * 32;
    move(0, -1, 0, 10);
    ASSERT_EQ(ball.state, 1);
    move(0, 0, 1);
    EXPECT_EQ(ball.state, 0);
    EXPECT_EQ(ball.airborne, 1);
}

TEST_F(Player, WallsStopTheBall)
{
    load("          \n"
         "          \n"
         "       #  \n"
         "    x  #  \n"
         "##########\n");
    for (int i = 0; i < 60; i++) move(1, 0, 0);
    EXPECT_EQ(ball.state, 0);
    EXPECT_LT(ball.x + 8, 8 * 32 - 16);   // never inside the wall
    EXPECT_GT(ball.x + 8, 7 * 32);
    EXPECT_EQ(ball.vx, 0);
}

TEST_F(Player, WalkingOffAnEdgeFalls)
{
    load("          \n"
         "    x     \n"
         "######    \n"
         "          \n"
         "##########\n");
    int frames = 0;
    while (ball.landPending == 0 && frames < 60) {
        move(1, 0, 0);
        frames++;
    }
    EXPECT_EQ(ball.airborne, 1);
    for (int i = 0; i < 60; i++) move(0, 0, 0);
    EXPECT_EQ(ball.y, standingOn(5));
    EXPECT_EQ(ball.landPending, 0);
}

TEST(PlayerStart, NewGameAndNextLevel)
{
    PLAYER ball;
    ball.state = -1;
    ball.roll = 40;
    ball.score = 777;
    ball.collected = "RK";
    ball.vx = 2;
    messageBox.messageText = "1UP";
    messageBox.messageTimer = 50;
    messageBox.messageAlpha = 200;
    INITPLAYER(ball);
    EXPECT_EQ(ball.lives, 5);
    EXPECT_EQ(ball.score, 0);
    EXPECT_EQ(ball.collected, "");
    EXPECT_EQ(ball.vx, 0);
    EXPECT_EQ(ball.heading, 1);
    EXPECT_EQ(ball.state, -1);   // left as it was
    EXPECT_EQ(ball.roll, 40);
    EXPECT_EQ(messageBox.messageText, "");
    EXPECT_EQ(messageBox.messageTimer, 0);
    EXPECT_EQ(messageBox.messageAlpha, 0);

    ball.lives = 2;
    ball.score = 1234;
    ball.nextLifeAt = 1;
    INITPLAYER(ball);
    EXPECT_EQ(ball.lives, 2);
    EXPECT_EQ(ball.score, 1234);
    EXPECT_EQ(ball.nextLifeAt, 1);
}

}  // namespace

// Walkers and bouncers on small maps: patrols, walls, colours and speeds,
// bounces, angles, the wrapped world, and the sprites they queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/numbers.h"
#include "engine/graphics/sprites.h"
#include "game/enemies.h"
#include "level_fixture.h"

namespace {

// Each test builds a small map from text rows, moves enemies with MOVEENEMY or draws them with
// DRAWENEMY, and checks the changed record or the queued sprites. Enemies come either from the
// map, where the first one sits at enemies[1], or from walkerAt as a loose record. The fixture's
// player matters as input too: its x decides which way a standing walker sets off, and its
// collected string decides the walker's colour and speed. Walkers have a random part in each step,
// so their steps are checked against ranges, not exact values.
class EnemyTest : public LevelTest {
protected:
    // Returns a copy that is not in the enemies array, so a test can place it at a fraction of a
    // cell. With dir 0 the first MOVEENEMY picks the direction from the player's side; with -1 or
    // 1 it is already under way.
    ENEMY walkerAt(double x, double y, int32_t dir)
    {
        ENEMY walker;
        walker.kind = 1;
        walker.x = x;
        walker.y = walker.groundY = y;
        walker.dir = dir;
        return walker;
    }
};

TEST_F(EnemyTest, WalkerPatrolsItsPlatformTurningAtTheEdges)
{
    load({"    e    ", "  ####   "});
    player.x = 1000;   // to the walker's right: it sets off that way
    ENEMY& walker = enemies[1];
    int turns = 0;
    for (int frame = 0; frame < 1000; frame++) {
        const int32_t dir = walker.dir;
        const double before = walker.x;
        MOVEENEMY(walker, player);
        // y stays at 47, the last unit above the second row, so y + 1 reads the platform tile
        // under the walker's feet.
        ASSERT_EQ(GETTILE(walker.x, walker.y + 1).solid, 1) << "frame " << frame;
        ASSERT_DOUBLE_EQ(walker.y, 47);
        // Setting off changes dir from 0 to 1 and is not counted as a turn. On a real turn only
        // dir flips and x stays put, so the step check below must be skipped for that frame.
        if (dir != 0 && walker.dir != dir) {
            turns++;
            EXPECT_DOUBLE_EQ(walker.x, before);
            continue;
        }
        // White and slow with nothing collected; the random part always pushes right.
        const double step = walker.x - before;
        if (walker.dir == 1) {
            EXPECT_GE(step, 0.5);
            EXPECT_LT(step, 0.6);
        } else {
            EXPECT_GE(step, -0.5);
            EXPECT_LT(step, -0.4);
        }
    }
    // The platform is four cells, 128 units, wide. At about half a unit a frame a crossing takes
    // some 230 to 290 frames, which leaves room for four turns in 1000 frames.
    EXPECT_GE(turns, 4);
    EXPECT_EQ(walker.color, 0xFFFFFFFFu);
    EXPECT_EQ(walker.vx, 0);
}

TEST_F(EnemyTest, WalkerTreatsDormantColourBlocksAsWalls)
{
    load({"   e  r  ", "#########"});
    player.x = 1000;
    ENEMY& walker = enemies[1];
    double furthest = 0;
    bool turned = false;
    for (int frame = 0; frame < 300; frame++) {
        MOVEENEMY(walker, player);
        furthest = std::max(furthest, walker.x);
        turned = turned || walker.dir == -1;
    }
    EXPECT_TRUE(turned);
    // The r is the seventh character, so its cell is centred on 7 * 32 = 224 and begins at 208.
    // The walker's x has to stay below that edge.
    EXPECT_LT(furthest, 6 * 32 + 16);
    // The ball would pass through the block.
    EXPECT_EQ(GETTILE(7 * 32, 47).solid, 0);
}

TEST_F(EnemyTest, WalkerBoxedInBacksOffInsteadOfTurning)
{
    // Walls on both sides of a gap one cell wide: the step left meets the
    // left wall, and the right wall is right behind.
    load({" # # ", "#####"});
    ENEMY walker = walkerAt(95.5, 47, -1);
    MOVEENEMY(walker, player);
    // The gap is the third cell, from 80 to 112. Backing off by half a cell gives 111.5, still
    // inside it, and dir stays -1 because a turn would only face the other wall.
    EXPECT_DOUBLE_EQ(walker.x, 95.5 + 16);
    EXPECT_EQ(walker.dir, -1);
}

TEST_F(EnemyTest, WalkerTakesAColourCollectedAndItsSpeed)
{
    // Forty cells of ground put x = 640 far from any edge or wall, so the single move in each pass
    // is a plain step and never a turn.
    std::string ground(40, '#');
    load({" ", ground});
    struct Case {
        std::string collected;
        // False means that all 200 walkers must stay white; true means that at least one must take
        // a colour.
        bool coloursPossible;
    };
    for (const Case& c : {Case{"ROYGBDP", true}, Case{"RK", true}, Case{"K", false}}) {
        SCOPED_TRACE(c.collected);
        player.collected = c.collected;
        int coloured = 0, white = 0;
        for (uint64_t seed = 1; seed <= 200; seed++) {
            // Seeding before each walker makes the draws repeatable, while 200 different seeds
            // cover both the white and the coloured outcomes.
            seedGameRandom(seed);
            ENEMY walker = walkerAt(640, 47, 0);
            player.x = seed % 2 ? 0 : 1000;
            MOVEENEMY(walker, player);
            ASSERT_EQ(walker.dir, seed % 2 ? -1 : 1);
            // For a walker vx is not a velocity: it holds the index into player.collected of the
            // colour taken, and 0 when the walker is white.
            const int32_t slot = roundToInt(walker.vx);
            if (walker.color == 0xFFFFFFFFu) {
                EXPECT_EQ(walker.vx, 0);
                white++;
            } else {
                ASSERT_LT(slot, static_cast<int32_t>(c.collected.size()));
                EXPECT_EQ(walker.color, CHAR2COLOR(c.collected[static_cast<size_t>(slot)]));
                coloured++;
            }
            // Each slot of colour a tenth of a unit faster.
            const double base = (0.5 + 0.1 * walker.vx) * walker.dir;
            // For example, slot 3 going left gives (0.5 + 0.3) * -1 = -0.8, so the walker must end
            // at 639.2 or up to 0.1 further right.
            EXPECT_GE(walker.x - 640 - base, 0);
            EXPECT_LT(walker.x - 640 - base, 0.1);
        }
        EXPECT_GT(white, 40);
        EXPECT_EQ(coloured > 0, c.coloursPossible);
    }

    // With nothing collected a walker keeps what it had.
    player.collected = "";
    ENEMY walker = walkerAt(640, 47, 0);
    walker.color = 0xFF00FF00u;
    walker.vx = 3;
    MOVEENEMY(walker, player);
    EXPECT_EQ(walker.color, 0xFF00FF00u);
    EXPECT_EQ(walker.vx, 3);
}

TEST_F(EnemyTest, BouncersSpeedUpSpinAndTurnAtWalls)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int32_t kind;
        int32_t firstAngle;
    };
    const std::vector<Case> cases = {
        {"vertical", {" # ", "   ", "   ", "   ", "   ", " s ", "   ", "   ", "   ", "   ", "   ", " # "}, 2, 355},
        // round(-2.5) is -2: the first turn of a horizontal bouncer is 358.
        {"horizontal", {"#                  S                #"}, 3, 358},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        for (const std::string& row : c.rows) text += row + "\n";
        loadText(text);
        ENEMY& ball = enemies[1];
        ASSERT_EQ(ball.kind, c.kind);
        ball.vx = ball.vy = 0;
        ball.angle = 0;
        MOVEENEMY(ball, player);
        // The first turn goes below zero and is wrapped into 0 to 359: -5 becomes 355 and -2
        // becomes 358.
        EXPECT_EQ(ball.angle, c.firstAngle);
        double fastest = 0;
        bool turnedBack = false, turnedOn = false;
        for (int frame = 0; frame < 2000; frame++) {
            MOVEENEMY(ball, player);
            // A vertical bouncer (kind 2) keeps its speed in vy, a horizontal one (kind 3) in vx.
            const double speed = c.kind == 2 ? ball.vy : ball.vx;
            fastest = std::max(fastest, std::fabs(speed));
            // A speed of exactly 1 or -1 is taken as the mark of a rebound, so both directions
            // have to be seen during the run.
            turnedBack = turnedBack || speed == 1;
            turnedOn = turnedOn || speed == -1;
            ASSERT_GE(ball.angle, 0);
            ASSERT_LE(ball.angle, 359);
            // Never inside a wall.
            ASSERT_EQ(GETTILE(ball.x, ball.y - 16).solid, 0) << "frame " << frame;
        }
        EXPECT_TRUE(turnedBack);
        EXPECT_TRUE(turnedOn);
        // The speed is capped at a third of a cell a frame, so a ball cannot jump across a 32-unit
        // wall in one move.
        EXPECT_DOUBLE_EQ(fastest, 32.0 / 3);
    }
}

TEST_F(EnemyTest, BouncerWithoutWallsTravelsAcrossTheWrappedWorld)
{
    load({"   S   "});
    ENEMY& ball = enemies[1];
    bool wrapped = false;
    // At the full 32 / 3 units a frame, 4000 frames cover about 42,600 units, more than the whole
    // 32,000-unit world.
    for (int frame = 0; frame < 4000; frame++) {
        const double before = ball.x;
        MOVEENEMY(ball, player);
        ASSERT_GE(ball.x, 1);
        ASSERT_LE(ball.x, 32000);
        // The ball ends up travelling left, so a rise in x stands for the jump from the low end of
        // the world to the high end.
        wrapped = wrapped || ball.x > before;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_DOUBLE_EQ(ball.vx, -32.0 / 3);
}

TEST_F(EnemyTest, EmptyRecordNeitherMovesNorDraws)
{
    load({"   ", "###"});
    // The kind is left at its default. The speed of 2 is there so that any movement would show in
    // x.
    ENEMY none;
    none.x = 64;
    none.y = 47;
    none.vx = 2;
    const ENEMY before = none;
    MOVEENEMY(none, player);
    EXPECT_EQ(none.x, before.x);
    EXPECT_EQ(none.y, before.y);
    EXPECT_EQ(none.vx, before.vx);
    EXPECT_EQ(none.angle, before.angle);
    createSpriteTable();
    DRAWENEMY(none);
    EXPECT_EQ(spriteCount, 0);
}

TEST_F(EnemyTest, WalkerIsDrawnOverItsShadowAndBouncersAsSpikedBalls)
{
    createSpriteTable();
    shadowColor = 0x7F000000u;
    ENEMY walker = walkerAt(100, 47, -1);
    // Differs from y on purpose: the shadow's expected 49.9 can only come from groundY, not from
    // the walker's own 47.
    walker.groundY = 50;
    walker.animFrame = 1;
    walker.angle = 10;
    walker.color = 0xFFFF7F00u;
    DRAWENEMY(walker);
    ASSERT_EQ(spriteCount, 2);
    // Sprites count from 1 and the shadow is queued before the body. Both use frame 40, the shadow
    // squashed to a tenth of its height.
    const SPRITE& shadow = sprites[1];
    EXPECT_FLOAT_EQ(shadow.x, 101);
    EXPECT_FLOAT_EQ(shadow.y, 49.9f);
    EXPECT_FLOAT_EQ(shadow.z, 92);
    EXPECT_EQ(shadow.frame, 40);
    EXPECT_FLOAT_EQ(shadow.angle, -15);
    EXPECT_FLOAT_EQ(shadow.zoomY, 0.1f);
    EXPECT_FLOAT_EQ(shadow.stretchY, 0.01f);
    EXPECT_EQ(shadow.mirrorX, 1);
    EXPECT_EQ(shadow.color, 0x7F000000u);
    EXPECT_EQ(shadow.facing, 4);
    const SPRITE& body = sprites[2];
    EXPECT_FLOAT_EQ(body.z, 98);
    EXPECT_EQ(body.frame, 40);
    EXPECT_FLOAT_EQ(body.offsetY, -15);
    EXPECT_EQ(body.color, 0xFFFF7F00u);
    EXPECT_EQ(body.facing, -1);
    EXPECT_EQ(body.texture, tiles);

    createSpriteTable();
    for (int32_t kind : {2, 3}) {
        ENEMY ball;
        ball.kind = kind;
        ball.angle = 90;
        DRAWENEMY(ball);
    }
    // A fresh table starts the count again, so two sprites for two balls means one each and no
    // shadows.
    ASSERT_EQ(spriteCount, 2);
    EXPECT_EQ(sprites[1].frame, 45);
    EXPECT_FLOAT_EQ(sprites[1].angle, 90);
    EXPECT_EQ(sprites[1].color, 0xFFFFFFFFu);
    EXPECT_EQ(sprites[1].mirrorX, 0);
}

}  // namespace

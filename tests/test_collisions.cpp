// The ball against the enemies on small maps: who hurts whom, the bounce off
// a beaten walker, and the walker's respawn search, which must end on every map.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/collisions.h"
#include "level_fixture.h"

namespace {

class CollisionTest : public LevelTest {
protected:
    // Flat ground, the walker standing on it at (192, 47) facing right, its
    // spawn point far from the ball.
    void SetUp() override
    {
        LevelTest::SetUp();
        load({"            ", "############"});
        enemyCount = 1;
        ENEMY& walker = enemies[1];
        walker.kind = 1;
        walker.x = 192;
        walker.y = walker.groundY = 47;
        walker.dir = 1;
        walker.spawnX = 5000;
        walker.spawnY = 47;
        walker.color = 0xFFFF0000u;
    }
};

TEST_F(CollisionTest, WhoWinsDependsOnHowTheBallComes)
{
    struct Case {
        const char* what;
        int32_t kind;
        double dx, dy;   // ball relative to the enemy's foot point
        int32_t airborne, landPending, invulnerable;
        bool hurt, beaten;
    };
    const std::vector<Case> cases = {
        {"landing on a walker", 1, 0, -7, 1, 1, 0, false, true},
        {"landing on a walker while invulnerable", 1, 0, -7, 1, 1, 60, false, true},
        {"spinning into a walker on the ground", 1, -12, 0, 1, 0, 0, false, true},
        {"walking into a walker", 1, -12, 0, 0, 0, 0, true, false},
        {"walking into a walker while invulnerable", 1, -12, 0, 0, 0, 60, false, false},
        {"meeting a walker's face in the air", 1, 12, -2, 1, 1, 0, true, false},
        {"meeting a walker's face while invulnerable", 1, 12, 0, 1, 1, 60, false, false},
        {"just out of a walker's reach", 1, -16, 0, 0, 0, 0, false, false},
        {"landing on a vertical bouncer", 2, 0, -7, 1, 1, 0, true, false},
        {"spinning into a horizontal bouncer", 3, -20, 0, 1, 0, 0, true, false},
        {"landing on a bouncer while invulnerable", 2, 0, -7, 1, 1, 60, false, false},
        {"just out of a bouncer's reach", 3, -24, 0, 0, 0, 0, false, false},
        {"an empty record", 0, 0, -7, 1, 1, 0, false, false},
    };
    const ENEMY start = enemies[1];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enemies[1] = start;
        enemies[1].kind = c.kind;
        if (c.kind != 1) enemies[1].dir = 0;
        player.x = start.x + c.dx;
        player.y = start.y + c.dy;
        player.groundY = start.y;
        player.vx = c.dy == 0 ? 3 : 0;
        player.vy = c.dy == 0 ? 0 : 3;
        player.airborne = c.airborne;
        player.landPending = c.landPending;
        player.invulnerable = c.invulnerable;
        player.state = 0;
        player.score = 0;
        CHECKCOLLISION(player, enemies);
        EXPECT_EQ(player.state, c.hurt ? -3 : 0);
        EXPECT_EQ(player.score, c.beaten ? 10 : 0);
        if (c.beaten) {
            EXPECT_EQ(enemies[1].dir, 0);
            EXPECT_NE(enemies[1].x, start.x);
        } else {
            EXPECT_EQ(enemies[1].x, start.x);
            EXPECT_EQ(enemies[1].dir, c.kind == 1 ? 1 : 0);
        }
    }
}

TEST_F(CollisionTest, BeatenWalkerBouncesTheBall)
{
    // Landing: up by at least 6 a frame, a third of the fall's speed more.
    player.x = 192;
    player.y = 40;
    player.groundY = 47;
    player.vy = 3;
    player.airborne = player.landPending = 1;
    CHECKCOLLISION(player, enemies);
    EXPECT_DOUBLE_EQ(player.vy, -7);
    EXPECT_DOUBLE_EQ(player.y, 33);

    // A spin on the ground: a fifth faster and off the ground's friction.
    enemies[1].x = 192;
    enemies[1].y = 47;
    enemies[1].dir = 1;
    player.x = 180;
    player.y = player.groundY = 47;
    player.vx = 3;
    player.vy = 0;
    player.landPending = 0;
    player.airborne = 1;
    CHECKCOLLISION(player, enemies);
    EXPECT_DOUBLE_EQ(player.vx, 3.6);
    EXPECT_EQ(player.airborne, 1);
    EXPECT_DOUBLE_EQ(player.y, 47);
    EXPECT_EQ(player.score, 20);
}

TEST_F(CollisionTest, BeatenWalkerFliesOffInItsColour)
{
    player.x = 192;
    player.y = 40;
    player.groundY = 47;
    player.airborne = player.landPending = 1;
    enemies[1].dir = -1;
    CHECKCOLLISION(player, enemies);
    // The flattened walker, a star, eight sparks.
    ASSERT_EQ(particleTop, 9);
    const PARTICLE& flat = particles[0];
    EXPECT_EQ(flat.frame, 39);
    EXPECT_EQ(flat.color, 0xFFFF0000u);
    EXPECT_EQ(flat.mirrorX, 1);
    EXPECT_FLOAT_EQ(flat.x, 192);
    EXPECT_FLOAT_EQ(flat.y, 31);
    EXPECT_EQ(particles[1].frame, 46);
    EXPECT_FLOAT_EQ(particles[1].y, (40.0f + 47.0f) / 2 - 16);
    for (int i = 2; i <= 9; i++) {
        EXPECT_EQ(particles[i].frame, 41);
        EXPECT_EQ(particles[i].ground, 47);
    }

    // With colours collected the star is additive and a ring in the sky's colour joins it.
    ZENT_CLEARPARTICLES();
    skyColor = 0x24330000u | (0x33u << 8);
    player.collected = "R";
    enemies[1].x = 192;
    enemies[1].y = 47;
    player.x = 192;
    player.y = 40;
    CHECKCOLLISION(player, enemies);
    ASSERT_EQ(particleTop, 10);
    EXPECT_EQ(particles[1].blend, 3);
    EXPECT_EQ(particles[2].frame, 41);
    EXPECT_EQ(particles[2].color & 0xFFFFFFu, 0x331A00u);   // red, half the green rounded to even
}

TEST_F(CollisionTest, OnlyTheFirstEnemyTouchedCounts)
{
    enemyCount = 3;
    enemies[2] = enemies[1];
    enemies[3] = enemies[1];
    enemies[3].kind = 2;
    player.x = 192;
    player.y = 40;
    player.groundY = 47;
    player.airborne = player.landPending = 1;
    CHECKCOLLISION(player, enemies);
    EXPECT_EQ(player.score, 10);
    EXPECT_EQ(player.state, 0);
    EXPECT_EQ(enemies[2].dir, 1);   // still where it was

    // Nothing at all outside play.
    player.state = -1;
    player.x = enemies[2].x;
    CHECKCOLLISION(player, enemies);
    EXPECT_EQ(player.score, 10);
}

TEST_F(CollisionTest, WalkerGoesBackToItsSpawnWhenTheBallIsFarFromIt)
{
    ENEMY& walker = enemies[1];
    walker.spawnX = 64;
    walker.spawnY = 48;
    walker.x = 700;
    player.x = 700;
    player.y = 47;
    respawnEnemy(walker, player);
    EXPECT_DOUBLE_EQ(walker.x, 64);
    EXPECT_DOUBLE_EQ(walker.y, 47);
    EXPECT_DOUBLE_EQ(walker.groundY, 47);
    EXPECT_EQ(walker.dir, 0);
}

TEST_F(CollisionTest, WalkerNearItsSpawnJumpsAwayFromTheBall)
{
    ENEMY& walker = enemies[1];
    walker.spawnX = 192;
    walker.spawnY = 47;
    for (uint64_t seed = 1; seed <= 20; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        seedGameRandom(seed);
        walker.x = 192;
        walker.y = 47;
        walker.dir = 1;
        player.x = 200;
        player.y = 47;
        respawnEnemy(walker, player);
        EXPECT_TRUE(std::fabs(walker.x - player.x) > 400 || std::fabs(walker.y - player.y) > 200);
        EXPECT_GE(walker.x, 32 - 64);
        EXPECT_LE(walker.x, mapWidth * 32 - 32 + 64);
        EXPECT_DOUBLE_EQ(walker.y, GETGROUND(walker.x, walker.y));
        EXPECT_EQ(walker.dir, 0);
    }
}

TEST_F(CollisionTest, RespawnSearchEndsOnEveryMap)
{
    struct Case {
        const char* what;
        std::string text;
        int32_t spawnX, spawnY, dir;
        double ballX;
        bool stays;   // left where it was beaten
    };
    const std::vector<Case> cases = {
        // No line break: one row, one column; the wrap has no range to bring it into.
        {"a map of one row", "  e  ###", 96, 48, 1, 100, true},
        // Two rows: the wrap steps by one unit.
        {"a map of two rows", "  e  ###\n", 96, 48, 1, 100, false},
        // A wall behind the spawn point over a drop: sent back and shifted for ever.
        {"a spawn point that always shifts", " e#\n   \n", 64, 48, -1, 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadText(c.text);
        ENEMY& walker = enemies[1];
        walker.kind = 1;
        walker.spawnX = c.spawnX;
        walker.spawnY = c.spawnY;
        walker.x = c.ballX;
        walker.y = 47;
        walker.dir = c.dir;
        player.x = c.ballX;
        player.y = 47;
        respawnEnemy(walker, player);
        if (c.stays) {
            EXPECT_DOUBLE_EQ(walker.x, c.ballX);
        } else {
            EXPECT_GT(std::fabs(walker.x - player.x), 400);
        }
        EXPECT_DOUBLE_EQ(walker.y, GETGROUND(walker.x, 47));
        EXPECT_EQ(walker.dir, 0);
    }
}

}  // namespace

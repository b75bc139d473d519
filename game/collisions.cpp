// collisions.cpp -- the ball against the enemies.
//
// Depends on the map queries, the score rules, the particle table, the sound
// effects, the rumble binding and the game's random source (the respawn
// changes the game; the sparks only look).
#include "game/collisions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/audio/sound_effects.h"
#include "engine/core/numbers.h"
#include "engine/core/random.h"
#include "engine/graphics/particles.h"
#include "engine/input/rumble.h"
#include "game/assist.h"
#include "game/level_colours.h"
#include "game/level_map.h"
#include "game/media.h"
#include "game/pickups.h"

namespace {

constexpr int32_t frameFlatWalker = 39;
constexpr int32_t frameRing = 41;
constexpr int32_t frameStar = 46;

int32_t signOf(double value) { return (value > 0) - (value < 0); }

// Whether two points, each rounded to whole units first, lie closer than `reach`.
bool closerThan(double ax, double ay, double bx, double by, int32_t reach)
{
    const int64_t dx = static_cast<int64_t>(roundToInt(ax)) - roundToInt(bx);
    const int64_t dy = static_cast<int64_t>(roundToInt(ay)) - roundToInt(by);
    return dx * dx + dy * dy < static_cast<int64_t>(reach) * reach;
}

// The flattened walker flying off, a star between ball and walker (with a
// coloured ring once colours are collected) and eight sparks that fall to
// the walker's ground.
void beatenWalkerParticles(const PLAYER& player, const ENEMY& enemy)
{
    const float vx = static_cast<float>(player.vx + player.axisX + player.heading);
    const float spin = static_cast<float>(player.heading + player.vx);
    ZENT_PARTICLE(static_cast<float>(enemy.x), static_cast<float>(enemy.y - 16), 95, tilesTexture, 1, 1, 0.01f,
                  0.01f, frameFlatWalker, frameFlatWalker, 120, vx, -5, 0, 0.5f, noGround, 0, spin,
                  enemy.dir == 1 ? 0 : 1, 0, 1, static_cast<int32_t>((enemy.color >> 16) & 0xFFu),
                  static_cast<int32_t>((enemy.color >> 8) & 0xFFu), static_cast<int32_t>(enemy.color & 0xFFu), 255, 0,
                  "");

    const float middleX = static_cast<float>((player.x + enemy.x) / 2);
    const float middleY = static_cast<float>((player.y + enemy.y) / 2 - 16);
    const bool coloured = !player.collected.empty();
    ZENT_PARTICLE(middleX, middleY, 95, tilesTexture, 0.1f, 0.1f, 0.15f, 0.15f, frameStar, frameStar, 15, 0, 0, 0, 0,
                  noGround, 0, 3, 0, 0, coloured ? 3 : 1, 255, 255, 255, 255, coloured ? 5.0f : 0.0f, "");
    if (coloured) {
        const int32_t skyRed = static_cast<int32_t>((skyColor >> 16) & 0xFFu);
        const int32_t skyGreen = static_cast<int32_t>((skyColor >> 8) & 0xFFu);
        ZENT_PARTICLE(middleX, middleY, 95, tilesTexture, 0.1f, 0.1f, 0.25f, 0.25f, frameRing, frameRing, 20, 0, 0,
                      0, 0, noGround, static_cast<float>(effectRandom() * 360), 20, 0, 0, 3, skyRed,
                      roundToInt(skyGreen / 2.0), 0, 255, 15, "");
    }

    const int32_t ground = GETGROUND(enemy.x, enemy.y);
    for (int i = 0; i < 8; i++) {
        double r[6];
        for (double& value : r) value = effectRandom();
        ZENT_PARTICLE(static_cast<float>(enemy.x + 3 - 6 * r[0]), static_cast<float>(enemy.y - 8 * r[1]), 96,
                      tilesTexture, 0.1f, 0.1f, -0.0022f, -0.0022f, frameRing, frameRing, 260,
                      static_cast<float>(3 * r[2] - 3 * r[3]), static_cast<float>(-4 - r[4]), 0,
                      static_cast<float>(0.2 + 0.3 * r[5]), ground, 0, 0, 0, 0, 1, 255, 255, 255, 255, 0, "");
    }
}

void beatWalker(PLAYER& player, ENEMY& enemy)
{
    ZENT_TREMBLO(1, 30, 30, 150);
    ZENT_PLAYSOUND3D(sndHit, static_cast<float>(enemy.x - player.camX), static_cast<float>(enemy.y - player.camY),
                     100, -1, 0);
    addPoints(player, 10);
    beatenWalkerParticles(player, enemy);
    if (player.landPending) {
        player.vy = -6 - std::fabs(player.vy / 3);
        player.y += player.vy;
    } else {
        // A spin on the ground: the ball rolls on, faster.
        player.airborne = 1;
        player.vx *= 1.2;
    }
    respawnEnemy(enemy, player);
}

// Brings a coordinate into the map's range of `cells` rows or columns by
// steps of one map length less a cell. Fails, leaving it as it is, on a map
// one cell long: there the step is negative and no position is in range.
bool wrapIntoMap(double& position, int32_t cells)
{
    const double last = cells * static_cast<double>(cellSize) - 32;
    const double step = cells * static_cast<double>(cellSize) - 63;
    if (step <= 0) return false;
    while (position > last) position -= step;
    while (position < 32) position += step;
    return true;
}

}  // namespace

void respawnEnemy(ENEMY& enemy, const PLAYER& player)
{
    const double beatenX = enemy.x, beatenY = enemy.y;
    bool placed = false;
    for (int32_t round = 0; round < maxRespawnRounds && !placed; round++) {
        if (std::fabs(player.y - enemy.spawnY) > 200 || std::fabs(player.x - enemy.spawnX) > 400) {
            enemy.x = enemy.spawnX;
            enemy.y = enemy.spawnY;
        } else {
            enemy.y += gameRandom() < 0.5 ? 288 : -288;
            enemy.x += gameRandom() < 0.5 ? 384 : -384;
            if (!wrapIntoMap(enemy.y, mapHeight) || !wrapIntoMap(enemy.x, mapWidth)) break;
        }
        enemy.groundY = enemy.y;
        if (std::fabs(enemy.y - player.y) <= 200 && std::fabs(enemy.x - player.x) <= 400) continue;
        // Not with a wall at its back over a drop in front: it would walk off.
        const int32_t d = signOf(enemy.dir);
        if (GETTILE(enemy.x - 16 * d, enemy.y - 15).faceFront >= 0 && !GETTILE(enemy.x + 16 * d, enemy.y + 1).solid) {
            enemy.x += 64 * enemy.dir;
        } else if (GETTILE(enemy.x + 16 * d, enemy.y - 15).faceFront >= 0 &&
                   !GETTILE(enemy.x - 16 * d, enemy.y + 1).solid) {
            enemy.x -= 64 * enemy.dir;
        } else {
            placed = true;
        }
    }
    if (!placed) {
        enemy.x = beatenX;
        enemy.y = beatenY;
    }
    enemy.groundY = enemy.y = GETGROUND(enemy.x, enemy.y);
    enemy.dir = 0;
}

void CHECKCOLLISION(PLAYER& player, ENEMY (&enemies)[maxEnemies + 1])
{
    if (player.state < 0) return;
    const double ballY = player.y - 16;
    const int32_t count = std::min(enemyCount, maxEnemies);
    for (int32_t i = 1; i <= count; i++) {
        ENEMY& enemy = enemies[i];
        if (enemy.kind == 0) continue;
        // Touching a walker's face hurts, also from the air.
        if (closerThan(enemy.x + 16 * enemy.dir, enemy.y - 16, player.x, ballY, 5)) {
            if (player.invulnerable != 0 || assist.invulnerable != 0) continue;
            player.state = -3;
            return;
        }
        if (!closerThan(enemy.x, enemy.y - 16, player.x, ballY, enemy.kind == 1 ? 16 : 24)) continue;
        const bool ballAttacks = player.y != player.groundY || player.airborne != 0;
        if (ballAttacks && enemy.kind == 1) {
            beatWalker(player, enemy);
            return;
        }
        if (player.invulnerable != 0 || assist.invulnerable != 0) continue;
        player.state = -3;
        return;
    }
}

// enemies.cpp -- walkers and bouncers.
//
// Depends on the map queries (walls are cells with a front face, whatever
// their solid flag), the game's random source, the sprite queue and the
// sound effects.
#include "game/enemies.h"

#include <cmath>
#include <string>

#include "engine/audio/sound_effects.h"
#include "engine/core/numbers.h"
#include "engine/core/random.h"
#include "engine/graphics/sprites.h"
#include "game/level_colours.h"
#include "game/level_map.h"
#include "game/media.h"

namespace {

constexpr uint32_t white = 0xFFFFFFFFu;
constexpr double maxBouncerSpeed = 32.0 / 3;
constexpr int32_t frameWalker = 39;
constexpr int32_t frameSpikeBall = 45;

int32_t signOf(double value) { return (value > 0) - (value < 0); }

// NOTE: the enemies see walls by their front faces, not by solid: dormant
// colour blocks and spikes stop them too.
bool wallAt(double x, double y) { return GETTILE(x, y).faceFront != -1; }

int32_t wrapAngle(int32_t angle)
{
    angle %= 360;
    return angle < 0 ? angle + 360 : angle;
}

double clampSpeed(double speed) { return std::fmax(-maxBouncerSpeed, std::fmin(maxBouncerSpeed, speed)); }

// The bounce of a spiked ball, heard only near the ball.
void bounceSound(const ENEMY& enemy, const PLAYER& player)
{
    if (std::fabs(enemy.x - player.x) >= 300 || std::fabs(enemy.y - player.y) >= 200) return;
    ZENT_PLAYSOUND3D(sndBall, static_cast<float>(enemy.x - player.camX), static_cast<float>(enemy.y - player.camY),
                     600, -1, 0);
}

// A walker without a direction picks one towards the ball and, once letters
// are collected, maybe one of their colours: the colour's slot sets its speed.
void chooseWalkerDirection(ENEMY& enemy, const PLAYER& player)
{
    enemy.dir = player.x > enemy.x ? 1 : -1;
    const std::string& collected = player.collected;
    if (collected.empty()) return;
    if (gameRandom() < 0.4) {
        enemy.color = white;
    } else {
        const size_t slot = static_cast<size_t>(std::floor(static_cast<double>(collected.size() + 1) * gameRandom()));
        enemy.vx = static_cast<double>(slot);
        enemy.color = slot < collected.size() ? CHAR2COLOR(collected[slot]) : white;
    }
    if (enemy.color == white) enemy.vx = 0;
}

void moveWalker(ENEMY& enemy, const PLAYER& player)
{
    enemy.prevX = enemy.x;
    enemy.prevY = enemy.y;
    if (enemy.dir == 0) chooseWalkerDirection(enemy, player);
    enemy.x += (0.5 + 0.1 * enemy.vx) * enemy.dir + 0.1 * gameRandom();
    if (++enemy.animCount > 3) {
        enemy.animCount = 0;
        enemy.animFrame = enemy.animFrame == 0 ? 1 : 0;
    }
    const int32_t d = signOf(enemy.dir);
    if (wallAt(enemy.x + 16 * d, enemy.y - 15) || !GETTILE(enemy.x + 8 * d, enemy.y + 1).solid) {
        enemy.x = enemy.prevX;
        if (!wallAt(enemy.x - 16 * d, enemy.y - 15)) {
            enemy.dir = -enemy.dir;
        } else {
            // Walls on both sides: it backs off instead of turning.
            enemy.x -= 16 * enemy.dir;
        }
    }
    enemy.y = enemy.groundY = GETGROUND(enemy.x, enemy.y);
}

void moveVerticalBouncer(ENEMY& enemy, const PLAYER& player)
{
    enemy.prevY = enemy.y;
    if (enemy.vy == 0) enemy.vy = -1;
    enemy.angle = wrapAngle(roundToInt(enemy.angle + 5 * enemy.vy));
    enemy.vy = clampSpeed(enemy.vy * 1.05);
    enemy.y += enemy.vy;
    enemy.animFrame = 0;
    if (wallAt(enemy.x, enemy.y - 32)) {
        bounceSound(enemy, player);
        enemy.vy = 1;
        enemy.y = enemy.prevY;
    }
    if (wallAt(enemy.x, enemy.y - 2)) {
        bounceSound(enemy, player);
        enemy.vy = -1;
        enemy.y = enemy.prevY;
    }
}

void moveHorizontalBouncer(ENEMY& enemy, const PLAYER& player)
{
    enemy.prevX = enemy.x;
    if (enemy.vx == 0) enemy.vx = -1;
    enemy.angle = wrapAngle(roundToInt(enemy.angle + 2.5 * enemy.vx));
    enemy.vx = clampSpeed(enemy.vx * 1.04);
    enemy.x += enemy.vx;
    enemy.animFrame = 0;
    if (wallAt(enemy.x - 32.0 / 3, enemy.y - 16)) {
        bounceSound(enemy, player);
        enemy.vx = 1;
        enemy.x = enemy.prevX;
    }
    if (wallAt(enemy.x + 32.0 / 3, enemy.y - 16)) {
        bounceSound(enemy, player);
        enemy.vx = -1;
        enemy.x = enemy.prevX;
    }
}

}  // namespace

void MOVEENEMY(ENEMY& enemy, const PLAYER& player)
{
    switch (enemy.kind) {
        case 1: moveWalker(enemy, player); break;
        case 2: moveVerticalBouncer(enemy, player); break;
        case 3: moveHorizontalBouncer(enemy, player); break;
        default: return;
    }
    enemy.x = wrapWorldPosition(enemy.x);
    enemy.y = wrapWorldPosition(enemy.y);
}

void DRAWENEMY(const ENEMY& enemy)
{
    const float x = static_cast<float>(enemy.x), y = static_cast<float>(enemy.y);
    if (enemy.kind == 1) {
        const int32_t flip = enemy.dir == -1 ? 1 : 0;
        const int32_t frame = enemy.animFrame + frameWalker;
        ZENT_SPRITE(x + 1, static_cast<float>(enemy.groundY - 0.1), 92, tilesTexture, frame, 0,
                    static_cast<float>(-enemy.angle - 5), 1, 0.1f, 1, 0.01f, flip, 0, 0, 0, 1, 1, shadowColor, 4);
        ZENT_SPRITE(x, y, 98, tilesTexture, frame, 0, static_cast<float>(enemy.angle), 1, 1, 1, 1, flip, 0, 0, -15, 1,
                    1, enemy.color, -1);
    } else if (enemy.kind == 2 || enemy.kind == 3) {
        ZENT_SPRITE(x, y, 98, tilesTexture, frameSpikeBall, 0, static_cast<float>(enemy.angle), 1, 1, 1, 1, 0, 0, 0,
                    -15, 1, 1, 0xFFFFFFFFu, -1);
    }
}

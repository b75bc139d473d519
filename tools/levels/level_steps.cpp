// level_steps.cpp -- the held inputs and the state key of the searches.
//
// Depends on the player's and the enemies' records.
#include "level_steps.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/core/numbers.h"
#include "game/game_state.h"
#include "game/level_map.h"

namespace {

uint64_t mix(uint64_t hash, int64_t value)
{
    hash ^= static_cast<uint64_t>(value) + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    return hash * 0xFF51AFD7ED558CCDull;
}

}  // namespace

PlayStretch actionStretch(int32_t action, int32_t frames)
{
    PlayStretch stretch;
    stretch.frames = frames;
    // The stick at rest and straight sideways come first: of two inputs that
    // lead to the same state, the search keeps the first.
    constexpr float positions[3] = {0, 1, -1};
    stretch.axisX = positions[action % 3];
    stretch.axisY = -positions[action / 3 % 3];
    stretch.jump = action >= 9;
    return stretch;
}

bool startsSpin(const PlayStretch& stretch, double speedBefore, int32_t rollBefore)
{
    return stretch.axisY > 0 && rollBefore == 0 && player.roll != 0 && std::fabs(player.vx) > speedBefore * 1.2;
}

uint64_t stateKey()
{
    const PLAYER& p = player;
    uint64_t hash = std::hash<std::string>{}(p.collected);
    hash = mix(hash, roundToInt(p.x / 6));
    hash = mix(hash, roundToInt(p.y / 6));
    hash = mix(hash, roundToInt(p.vx * 2));
    hash = mix(hash, roundToInt(p.vy / 2));
    hash = mix(hash, p.state);
    hash = mix(hash, p.airborne);
    hash = mix(hash, p.landPending);
    hash = mix(hash, p.roll / 45);
    const int32_t inUse = std::clamp(enemyCount, 0, maxEnemies);
    for (int32_t i = 1; i <= inUse; i++) {
        const ENEMY& enemy = enemies[i];
        if (enemy.kind == 0 || std::fabs(enemy.x - p.x) > 320 || std::fabs(enemy.y - p.y) > 240) continue;
        hash = mix(hash, i);
        hash = mix(hash, roundToInt(enemy.x / 16));
        hash = mix(hash, roundToInt(enemy.y / 16));
        hash = mix(hash, enemy.dir);
    }
    return hash;
}

uint64_t reachStateKey()
{
    const PLAYER& p = player;
    uint64_t hash = mix(0, roundToInt(p.x / 16));
    hash = mix(hash, roundToInt(p.y / 16));
    hash = mix(hash, roundToInt(p.vx));
    // Rising and falling never share a key: a rising state standing for a
    // falling one would never come down.
    hash = mix(hash, static_cast<int64_t>(std::floor(p.vy / 4)));
    hash = mix(hash, p.state);
    hash = mix(hash, p.airborne);
    hash = mix(hash, p.landPending);
    // In the air the ball turns all the time; only on the ground does its
    // roll change what it does next.
    hash = mix(hash, p.y >= p.groundY ? (p.roll > 0) - (p.roll < 0) : 2);
    return hash;
}

uint64_t reachEnemyKey()
{
    const PLAYER& p = player;
    uint64_t hash = 0;
    const int32_t inUse = std::clamp(enemyCount, 0, maxEnemies);
    for (int32_t i = 1; i <= inUse; i++) {
        const ENEMY& enemy = enemies[i];
        if (enemy.kind == 0 || std::fabs(enemy.x - p.x) > reachEnemyNearX || std::fabs(enemy.y - p.y) > reachEnemyNearY) {
            continue;
        }
        // Where it is, a cell at a time, and which way it goes.
        const int32_t heading = enemy.kind == 1 ? enemy.dir : enemy.kind == 2 ? (enemy.vy > 0) : (enemy.vx > 0);
        hash = mix(hash, i);
        hash = mix(hash, roundToInt(enemy.x / cellSize));
        hash = mix(hash, roundToInt(enemy.y / cellSize));
        hash = mix(hash, heading);
    }
    return hash;
}

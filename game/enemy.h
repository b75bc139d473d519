// enemy.h -- the enemy record and the size of the enemy table.
//
// The table has maxEnemies records indexed 1..maxEnemies (element 0 is never
// used), owned by the game's main flow and reused from level to level without
// being cleared: the level loader fills records 1..enemyCount. At program
// start every record is zero except its colour, white.
#pragma once

#include <cstdint>

constexpr int32_t maxEnemies = 200;

struct ENEMY {
    int32_t kind = 0;              // 0 none, 1 walker, 2 vertical bouncer, 3 horizontal bouncer
    double x = 0, y = 0;           // foot point of a walker, centre line of a bouncer
    double prevX = 0, prevY = 0;   // position before the current move
    double vx = 0;                 // bouncers: horizontal speed; walkers: colour slot of their speed
    double vy = 0;                 // vertical bouncers: vertical speed
    double groundY = 0;            // walkers: ground line (for the shadow)
    int32_t spawnX = 0, spawnY = 0;   // where a walker is put back
    int32_t animCount = 0;
    int32_t animFrame = 0;         // walker frame offset, 0 or 1
    int32_t dir = 0;               // walkers: 1 right, -1 left, 0 = choose on the next move
    int32_t angle = 0;             // degrees, 0..359
    uint32_t color = 0xFFFFFFFFu;  // walker tint, ARGB
};

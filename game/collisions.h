// collisions.h -- the ball against the enemies: who hurts whom, the bounce
// off a beaten walker and where the walker comes back.
//
// The level loop runs CHECKCOLLISION after the enemies have moved.
#pragma once

#include "game/enemy.h"
#include "game/player.h"

// Hurts the ball (state -3) or lets it beat the first enemy it touches.
// Only in states >= 0; enemies of kind 0 are passed over.
void CHECKCOLLISION(PLAYER& player, ENEMY (&enemies)[maxEnemies + 1]);

// Puts a beaten walker somewhere out of the ball's way: back at its spawn
// point when the ball is far from it, otherwise a jump of 9 rows and 12
// columns in a random direction, wrapped into the map, again and again until
// it lands away from the ball and not with a wall behind it over a drop.
// A search that cannot succeed (a map of one row or one column, or one so
// small that every place is near the ball) gives up after maxRespawnRounds
// rounds and leaves the walker where it was beaten. Either way it is then
// stood on the ground and chooses its direction afresh.
void respawnEnemy(ENEMY& enemy, const PLAYER& player);

constexpr int32_t maxRespawnRounds = 1000;

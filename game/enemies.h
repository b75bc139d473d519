// enemies.h -- the enemies' moves and their sprites: walkers that patrol a
// platform in the colours collected, and spiked balls that bounce between
// walls, vertically or horizontally.
//
// The level loop moves the enemies near the camera and draws a slightly
// larger neighbourhood; touching them is CHECKCOLLISION's.
#pragma once

#include "game/enemy.h"
#include "game/player.h"

// One frame of one enemy. Reads the ball's position, the camera (for the
// bounce sound) and the letters collected.
void MOVEENEMY(ENEMY& enemy, const PLAYER& player);
// Queues the enemy's sprites: a walker and its shadow, or a spiked ball.
void DRAWENEMY(const ENEMY& enemy);

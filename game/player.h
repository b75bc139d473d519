// player.h -- the player's record: the ball, its camera and its start point.
//
// One record, owned by the game's main flow for the whole run. The level
// loader places the ball and the camera at the level's start; the movement,
// camera and scoring code keep the rest of the record.
#pragma once

#include <cstdint>

struct PLAYER {
    double x = 0, y = 0;           // the ball's foot point; standing, y equals groundY
    double groundY = 0;            // where the ball would stand (GETGROUND of the position)
    double camGroundY = 0;
    double camX = 0, camY = 0;
    double camTargetX = 0, camTargetY = 0;
    int32_t startX = 0, startY = 0;   // the level's start, later the last checkpoint
};

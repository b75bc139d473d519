// player.h -- the player's record: the ball, its camera, its score and lives,
// and the colours collected in the level.
//
// One record, owned by the game's main flow for the whole run. At program
// start every field is 0 or empty, except lives = -999 (no game played yet).
#pragma once

#include <cstdint>
#include <string>

struct PLAYER {
    double x = 0, y = 0;           // the ball's foot point; standing, y equals groundY
    double prevX = 0, prevY = 0;   // position at the start of the current move
    double vx = 0, vy = 0;         // speed per frame
    double groundY = 0;            // where the ball would stand (GETGROUND of the position)
    double camGroundY = 0;
    double camX = 0, camY = 0;
    double camTargetX = 0, camTargetY = 0;
    double camDX = 0, camDY = 0;
    double look = 0, lookOffset = 0;
    double tilt = 0;
    int32_t startX = 0, startY = 0;   // the level's start, later the last checkpoint
    // 0 normal, 1 climbing, -1 returning to the checkpoint, -2 blinking,
    // -3 hit (lasts one move), -99 free flight
    int32_t state = 0;
    int32_t animCount = 0;
    int32_t animFrame = 0;         // offset into the sheet's player frames (25 + animFrame); -1 = not drawn
    int32_t heading = 0;           // 1 right, -1 left
    int32_t roll = 0;              // spin angle in degrees, also the sprite's rotation
    int32_t noShadow = 0;
    int32_t landPending = 0;       // a jump or fall started; the landing sound plays once
    int32_t airborne = 0;          // in the air or spinning: the weaker friction
    int32_t invulnerable = 0;      // frames during which enemies cannot hurt the ball
    float axisX = 0, axisY = 0;    // player 1's stick this frame
    int32_t jumpButton = 0;        // buttons 1 to 4 of player 1, combined by bitwise or
    int64_t score = 0;
    int32_t lives = -999;          // -999 before the first game; negative after the last life
    int32_t dots = 0;
    int32_t nextLifeAt = 0;        // 5000-point steps already rewarded
    std::string collected;         // colour letters taken in this level, in order ("K" for the key)
    int64_t bestScore = 0;
};

// Level start: a new game (lives < 0) gets 5 lives and a score of 0; every
// start clears the ball's motion, input, collected colours and the pop-up
// message. The state, spin, frame, shadow, invulnerability, look and tilt are
// left as they were.
void INITPLAYER(PLAYER& player);
// Advances the ball by one frame in its current state, through the map
// queries only; plays its sounds and rumbles. Ends with the position brought
// into the world's range.
void MOVEPLAYER(PLAYER& player);
// Queues the ball's sprite on the tile sheet and, unless noShadow is set,
// its shadow lying flat on the ground line. Nothing while animFrame is -1.
void DRAWPLAYER(const PLAYER& player);

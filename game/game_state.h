// game_state.h -- the state the game's main flow owns for the whole run: the
// player, the enemy table, the level being played and its flags.
//
// Per-level parts (levelFrames, gameOver, exitReached, hudBlend) are set back
// by the level start; the rest lives from program start to exit.
#pragma once

#include <cstdint>

#include "game/enemy.h"
#include "game/player.h"

extern PLAYER player;
extern ENEMY enemies[maxEnemies + 1];   // 1..maxEnemies; element 0 is never used

extern int32_t currentLevel;   // 1-based
extern int32_t levelFrames;    // frames since the level started
extern int32_t gameOver;       // set when a hit costs the last life
extern int32_t exitReached;    // set by the exit door
extern int32_t hudBlend;       // the HUD's blend mode
extern double skyScroll;       // background scroll phase; never reset between levels

// Hidden modes switched on at the title screen, and its sequence state.
extern int32_t cheatDebug;
extern int32_t cheatLevelSelect;
extern int32_t cheatLives;
extern int32_t cheatStep;

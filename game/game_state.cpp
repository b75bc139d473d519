// game_state.cpp -- storage of the game's main-flow state.
#include "game/game_state.h"

PLAYER player;
ENEMY enemies[maxEnemies + 1];

int32_t currentLevel = 1;
int32_t levelFrames = 0;
int32_t gameOver = 0;
int32_t exitReached = 0;
int32_t hudBlend = 0;
double skyScroll = 0;

int32_t cheatDebug = 0;
int32_t cheatLevelSelect = 0;
int32_t cheatLives = 0;
int32_t cheatStep = 0;

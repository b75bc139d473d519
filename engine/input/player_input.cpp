// player_input.cpp -- storage of the player input table.
#include "engine/input/player_input.h"

PlayerInput players[maxPlayers + 1];
int32_t joysticksFound = 0;
int32_t inputStarted = 0;

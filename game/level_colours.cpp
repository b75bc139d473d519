// level_colours.cpp -- storage of the level's colour state.
#include "game/level_colours.h"

uint32_t lifeItemColor = 0xFFFFFFFFu;

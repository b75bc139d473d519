// level_colours.cpp -- storage of the level's colour state.
#include "game/level_colours.h"

uint32_t lifeItemColor = 0xFFFFFFFFu;
uint32_t shadowColor = 0xFF000000u;
uint32_t skyColor = 0xFF000000u;
uint32_t starColor = 0x7F000000u;

// level_colours.h -- the tints of a level that change as colour letters are
// collected.
//
// Set back to their level-start values by the level start; changed by the
// colour pickups.
#pragma once

#include <cstdint>

extern uint32_t lifeItemColor;   // ARGB tint of the extra-life items ("m" cells)
extern uint32_t shadowColor;     // ARGB of the shadows under the ball, walkers and items
extern uint32_t skyColor;        // ARGB tint of the sky layer; black until colours are taken
extern uint32_t starColor;       // ARGB tint of the star layer

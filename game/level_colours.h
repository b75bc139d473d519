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

// The relative luminance of an ARGB colour's red, green and blue (sRGB),
// from 0 for black to 1 for white.
double relativeLuminance(uint32_t colour);
// Whether text or an item of this colour is rimmed by a light halo rather
// than a dark one: a dark rim would not stand out from it.
bool takesLightHalo(uint32_t colour);
// The light halo of a dark colour: the colour paled towards white, so that
// the glow still says which colour it is; the alpha is the colour's.
uint32_t lightHaloColour(uint32_t colour);

// random.h -- the engine's two random sources.
//
// gameRandom drives everything that changes the game's state (level variants,
// walkers, respawns); effectRandom drives cosmetic effects (particle angles,
// sparks). Keeping them apart means a replay of recorded input with the same
// game seed reproduces the same play whatever the effects did.
#pragma once

#include <cstdint>

double gameRandom();     // uniform in [0, 1)
double effectRandom();   // uniform in [0, 1)
void seedGameRandom(uint64_t seed);
// The game source's whole state: seedGameRandom of it carries on from here
// (the level tool's solver keeps it in its snapshots).
uint64_t gameRandomState();
void seedEffectRandom(uint64_t seed);

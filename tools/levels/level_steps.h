// level_steps.h -- what the searches over the level frame update share: the
// held inputs tried from every state, and the key under which states that
// differ by no more than a few units count as one.
#pragma once

#include <cstdint>

#include "game/level_play.h"

// The held inputs tried from every state: the stick in nine positions, with
// and without pressing the jump button at the step's start.
constexpr int32_t actionCount = 18;

// Frames of one held input.
constexpr int32_t defaultStepFrames = 6;

// Held input number `action` (0 .. actionCount - 1) for `frames` frames.
PlayStretch actionStretch(int32_t action, int32_t frames);

// Whether the frame just run, of a step of `stretch`, started a spin (Down
// while rolling, which starts the roll and throws the ball forward), given
// the ball's speed and roll before it.
bool startsSpin(const PlayStretch& stretch, double speedBefore, int32_t rollBefore);

// Where the ball is, how it moves and what it holds, coarsely enough that
// states a few units apart count as one; the enemies near the ball are part
// of the place. Read from the game's records as they are now.
uint64_t stateKey();

// The key of the reach proof's ball: the solver's, coarser (half a cell of
// place, whole units of speed sideways, four of rising or falling, whether
// the ball spins on the ground rather than how far), without the letters
// collected (the proof keeps them beside it) and without the enemies.
uint64_t reachStateKey();

// How far from the ball an enemy counts for the reach proof: about the
// length of a jump across, and a floor's height up or down. A ball further
// off can still change its mind before they meet.
constexpr double reachEnemyNearX = 128;
constexpr double reachEnemyNearY = 64;

// The enemies near the ball, a cell at a time, with their heading; 0 when
// none is near. The reach proof keeps a few states of one ball key that
// differ in this, so that the ball can meet a walker or bouncer at another
// moment than the first it came by (a jump onto a walker needs it below the
// landing), without the enemies of the whole level multiplying its states.
uint64_t reachEnemyKey();

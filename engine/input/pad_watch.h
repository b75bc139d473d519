// pad_watch.h -- pads plugged in and pulled out while the game runs.
//
// Once a second (never every frame) the joystick device files' names are
// looked at; when the set has changed, the player table is built again as
// at start (the [PnINPUT] sections decide who gets which pad) and a short
// note at the foot of the screen names the pad. A pad no player's usegamepad
// names goes to player 1 when player 1 has none. Rumble follows, as it goes
// by the pad's device file.
//
// Depends on the joystick devices, the player table and the screen note.
// Main thread, between the input worker's join and its next start.
#pragma once

#include <cstdint>

// 1 from the look that found a pad in use pulled out until the next look,
// so that the frame after it can pause the game.
extern int32_t padPulledOut;

// Called by the frame sync once a frame; does its work once a second.
void watchPads();
// Forgets what was seen (tests, and a fresh input table).
void resetPadWatch();

// pickups.h -- the rules of the items: colour orbs, the key, dots, extra
// lives, the exit door and checkpoints; points and extra lives; the colours
// of the level that follow the letters collected.
//
// Works on the player's record, levelMap and the level's colour globals;
// plays its sounds, rumbles and particles through the engine. The level loop
// runs the pickup step after MOVEPLAYER.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/player.h"

// The seven colour letters in the order of the debug key that collects them all.
constexpr std::string_view colourOrbLetters = "ROYGBDP";

// Adds points: keeps the best score and gives one extra life for each 5000
// points reached, at most one a call; a jump over two steps gives the second
// at the next call that scores.
void addPoints(PLAYER& player, int64_t points);

// Sets the life item tint, the HUD blending, the shadow tint, the sky and the
// stars from the letters collected. Without the key the sky is not set but
// added to: every letter collected so far adds its fifth again.
void updateLevelColours(const PLAYER& player);

// Turns every dormant block of the given colours (letters of either case)
// into solid ground, keeping its tint, gives every extra life the current
// life item tint and merges the faces of the map again.
void releaseColours(std::string_view letters);

// Shows every exit door of the map (cells of "k") and makes it an item.
void openExitDoors();

// The pickup step: the item the ball touches, if any. Only in states >= 0.
void takePickup(PLAYER& player);

// The debug keys: the key without its pickup (F2), every colour at once (F3).
void debugTakeKey(PLAYER& player);
void debugTakeAllColours(PLAYER& player);

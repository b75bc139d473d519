// rumble.h -- the binding of the rumble library: opened at program start from
// the program's lib32/ folder, asked to shake a player's joystick, released by
// ZENT_END. Without the library every rumble request is silently dropped.
#pragma once

#include <cstdint>

// The library's one entry point: joystick number (1-based), strong and weak
// motor strength in percent, duration in milliseconds.
using RumbleProc = int32_t (*)(int32_t joystick, int32_t strong, int32_t weak, int32_t duration);

extern void* rumbleLibrary;     // null when the library could not be opened
extern RumbleProc rumbleProc;   // null when the library or its entry point is missing

// Called by ZENT_PROGRAMSTART, whatever the rumble setting.
void loadRumbleLibrary();
// Called by ZENT_END after the sound libraries: releases the library and
// writes its unloading line.
void unloadRumbleLibrary();

// Shakes the joystick of `player` (1 to playerCount); a no-op without the
// library, with rumble switched off, or for a player whose joystick cannot rumble.
void ZENT_TREMBLO(int32_t player, int32_t strong, int32_t weak, int32_t duration);

// input_devices.h -- building the table of four players: joysticks found on
// the Linux device tree, default key bindings, the [P1INPUT] to [P4INPUT]
// sections of the configuration file, and the key names those sections use.
#pragma once

#include <cstdint>
#include <string>

#include "engine/input/player_input.h"

// Builds the player table once (again after ZENT_CLEAR): `playerTotal` players
// (1 to 4) are set up; `buttons` and `axes` are accepted and not used.
void ZENT_INITINPUT(int32_t& playerTotal, int32_t& buttons, int32_t& axes);

// Scan code of a key name as the configuration file writes it ("SPACE",
// "num8", ","); 0 for a name not in the table. `name` becomes upper case.
int32_t ZENT_SCANCODE(std::string& name);

// The key with this scan code as a player reads it on the keyboard ("Left",
// "Space", ",", "L"); "key N" for a code without a name, "" for 0 (unbound).
std::string keyLabel(int32_t code);

// Gives player p joystick `joystick` (1-based index of the devices found)
// with the plain button and axis mapping; nothing when it does not answer.
void attachJoystick(int32_t p, int32_t joystick);

// Sets player p's keys to what they are without a configuration file (keys
// for players 1 and 2, none for the others).
void applyDefaultKeys(int32_t p);

// Applies the [P1INPUT] to [P4INPUT] sections of a configuration file's
// content to players 1 to `playerTotal` (steps of ZENT_INITINPUT).
void applyInputConfiguration(const std::string& content, int32_t playerTotal);

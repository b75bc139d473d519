// player_input.h -- the per-player input record and the engine's table of four.
//
// Each record says which keys and which joystick feed a player, how the
// joystick's buttons and axes map onto the player's logical ones, and holds
// the polled state. Arrays are indexed from 1; element 0 is never used.
#pragma once

#include <cstdint>
#include <string>

struct PlayerInput {
    int32_t usekeyboard = 0;
    int32_t joystick = 0;         // 1-based joystick number; 0 = none
    int32_t pausebutton = 0;
    int32_t cancelbutton = 0;
    std::string name;
    std::string jsDevice;         // "/dev/input/js" + jsNumber
    int32_t jsNumber = -1;        // N of the joystick's device file; -1 none
    std::string eventDevice;      // "/dev/input/event<n>"
    int32_t forceFeedback = 0;    // the joystick can rumble and rumble is enabled
    int32_t jaxis[33] = {};       // logical axis 1..16 -> joystick axis 1..8
    int32_t jbutton[33] = {};     // logical button 1..32 -> joystick button
    int32_t axisKey[33] = {};     // 2a-1 negative, 2a positive key of axis a
    int32_t buttonKey[33] = {};   // scan code of logical button b
    float keyAxis[17] = {};
    int32_t keyButton[33] = {};
    float joyAxis[17] = {};
    int32_t joyButtons = 0;
    float axis[17] = {};
    int32_t button[33] = {};      // 0 up, 1 pressed since the previous poll, 2 held
    int32_t lastButton[33] = {};
};

constexpr int32_t maxPlayers = 4;

// Players 1 to 4; element 0 is never used.
extern PlayerInput players[maxPlayers + 1];
extern int32_t joysticksFound;
extern int32_t inputStarted;

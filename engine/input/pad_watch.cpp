// pad_watch.cpp -- finding pads plugged in and pulled out.
#include "engine/input/pad_watch.h"

#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/screen_note.h"
#include "engine/input/input_devices.h"
#include "engine/input/player_input.h"
#include "engine/platform/joystick.h"
#include "engine/platform/system.h"

// Detects pads coming and going by comparing a bitmask of device numbers, bit N for device N,
// between one look and the next. The first look only records a baseline; a later difference
// rebuilds the player table, may hand a new pad to player 1 and shows at most one note. Names of
// pads in use are copied before the rebuild, which fills the records anew.
int32_t padPulledOut = 0;

namespace {

bool watching = false;
uint32_t knownDevices = 0;
double nextLook = 0;

// Kept within 1 to maxPlayers so the loops stay inside the table: a playerCount of 0 gives 1, 7
// gives 4.
int32_t servedPlayers() { return playerCount < 1 ? 1 : (playerCount > maxPlayers ? maxPlayers : playerCount); }

// Players with a pad, by the pad's device number.
std::vector<std::pair<int32_t, std::string>> padsInUse()
{
    std::vector<std::pair<int32_t, std::string>> pads;
    for (int32_t p = 1; p <= servedPlayers(); p++) {
        if (players[p].joystick != 0 && players[p].jsNumber >= 0) pads.emplace_back(players[p].jsNumber, players[p].name);
    }
    return pads;
}

}  // namespace

// With `watching` false the next watchPads ignores nextLook and takes what it finds as the new
// baseline, without a note.
void resetPadWatch()
{
    watching = false;
    knownDevices = 0;
    nextLook = 0;
    padPulledOut = 0;
}

void watchPads()
{
    // Cleared on each call, even one that returns early, so a set flag lasts only until the
    // following call.
    padPulledOut = 0;
    if (inputStarted == 0) return;
    const double now = platformTimer();
    if (watching && now < nextLook) return;
    nextLook = now + 1.0;
    const uint32_t present = joystickDevicesPresent();
    if (!watching) {
        watching = true;
        knownDevices = present;
        return;
    }
    if (present == knownDevices) return;
    // Known 0b01 and present 0b10 give 0b10: device 1 is new, and the loss of device 0 is found
    // through padsInUse.
    const uint32_t added = present & ~knownDevices;
    knownDevices = present;

    std::string pulledOut;
    for (const auto& [number, name] : padsInUse()) {
        if (!(present & (1u << number)) && pulledOut.empty()) pulledOut = name;
    }

    logLine("Input: The pads have changed; looking for them again.");
    // Zero marks the table as not built, which lets ZENT_INITINPUT build it again.
    inputStarted = 0;
    int32_t total = servedPlayers(), buttons = 32, axes = 16;
    ZENT_INITINPUT(total, buttons, axes);

    // A new pad that no player took goes to player 1 when it has none.
    for (int32_t index = 0; index < maxJoysticks && players[1].joystick == 0; index++) {
        const int32_t number = joystickDeviceNumber(index);
        if (number < 0 || !(added & (1u << number))) continue;
        bool taken = false;
        for (int32_t p = 1; p <= servedPlayers(); p++) taken = taken || players[p].joystick == index + 1;
        if (!taken) attachJoystick(1, index + 1);
    }

    std::string note;
    for (int32_t p = 1; p <= servedPlayers(); p++) {
        const PlayerInput& player = players[p];
        if (player.joystick == 0 || player.jsNumber < 0 || !(added & (1u << player.jsNumber))) continue;
        note = "Pad connected: " + player.name + " - player " + std::to_string(p);
        break;
    }
    // Replaces a "connected" note from the same look, so losing a pad takes precedence.
    if (!pulledOut.empty()) {
        padPulledOut = 1;
        note = "Pad unplugged: " + pulledOut;
    }
    if (!note.empty()) ZENT_NOTE(note, 180);
}

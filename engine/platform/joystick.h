// joystick.h -- the Linux joystick devices (/dev/input/jsN, /dev/jsN).
//
// Device index n is the n-th joystick device that opens, trying
// "/dev/input/js" 0 to 15 and then "/dev/js" 0 to 15. The devices are found
// once and kept open; a device that goes away answers no more until the next
// joystickRescan. Calls are serialised inside, so any thread may query.
#pragma once

#include <cstdint>

constexpr int32_t maxJoysticks = 16;
constexpr int32_t joystickAxes = 8;
// Axis value of an axis the device does not have.
constexpr float missingAxis = -1000.0f;

// The N of the device file ("/dev/input/jsN" or "/dev/jsN") that joystick
// `index` was found at, -1 when there is no such joystick. Hot-plugged pads
// leave gaps, so index and N differ.
int32_t joystickDeviceNumber(int32_t index);
// Which device files are there now: bit N set while "/dev/input/jsN" or
// "/dev/jsN" exists. Only looks at the names; opens nothing.
uint32_t joystickDevicesPresent();

// Forgets the devices found so far (closing them); the next query looks again.
void joystickRescan();
// The state of joystick `index` (0 to 15): bit b-1 of `buttons` set while
// button b is down, axes from -1 to +1 (missingAxis for the axes the device
// lacks). False when there is no such joystick; then `buttons` is 0 and every
// axis missingAxis.
bool joystickQuery(int32_t index, uint32_t& buttons, float axes[joystickAxes]);

// hidden_modes.h -- the title screen's hidden input sequences: pushes of
// player 1's stick that switch on the debug mode, the level select or the
// lives mode.
//
// The title runs one step a frame with the stick's two axes. cheatStep holds
// where a sequence has got to (0 at rest), so that a sequence begun also
// keeps the cleared level from being saved.
#pragma once

#include <cstdint>

enum class StickPush { None, Up, Down, Left, Right };

// The pushes of each mode's sequence, in order.
struct HiddenSequence {
    const char* name;
    const StickPush* pushes;
    int32_t length;
};
extern const HiddenSequence debugSequence;         // 8 pushes, starts up
extern const HiddenSequence levelSelectSequence;   // 6 pushes, starts right
extern const HiddenSequence livesSequence;         // 6 pushes, starts left

// One frame of the sequence machine with the stick's axes (-1..1). A
// completed sequence switches its mode on with a sound and a ring of light
// in the mode's colour in the middle of the screen.
void stepHiddenModes(float axisX, float axisY);

// The modes off and the machine at rest, as every showing of the title does.
void clearHiddenModes();

// hidden_modes.cpp -- the sequence machine of the title screen.
//
// Depends on the game's mode flags, the engine's sound effects and
// particles, and the tile sheet's ring frame.
#include "game/hidden_modes.h"

#include <cmath>

#include "engine/audio/sound_effects.h"
#include "engine/core/random.h"
#include "engine/graphics/particles.h"
#include "game/assist.h"
#include "game/game_state.h"
#include "game/media.h"

namespace {

constexpr float pushed = 0.5f;     // beyond this a direction counts as pushed
constexpr float centred = 0.1f;    // within this an axis is back at the centre

constexpr StickPush debugPushes[] = {StickPush::Up,   StickPush::Left, StickPush::Down, StickPush::Right,
                                     StickPush::Up,   StickPush::Left, StickPush::Down, StickPush::Right};
constexpr StickPush levelSelectPushes[] = {StickPush::Right, StickPush::Left, StickPush::Right,
                                           StickPush::Left,  StickPush::Up,   StickPush::Up};
constexpr StickPush livesPushes[] = {StickPush::Left, StickPush::Up,    StickPush::Left,
                                     StickPush::Up,   StickPush::Right, StickPush::Right};

// cheatStep = sequence number (1..3) * 100 + pushes made * 2 + 1 while the
// next push is awaited, + 0 while the last pushed axis returns to the centre.
constexpr int32_t sequenceUnit = 100;

struct Mode {
    const HiddenSequence& sequence;
    int32_t& flag;
    int32_t& sound;
    int32_t red, green, blue;
};

const Mode& modeOf(int32_t number)
{
    static const Mode modes[] = {
        {debugSequence, cheatDebug, sndZeum, 0, 255, 0},
        {levelSelectSequence, cheatLevelSelect, sndChpoint, 0, 0, 255},
        {livesSequence, cheatLives, sndLife, 255, 0, 0},
    };
    return modes[number - 1];
}

bool vertical(StickPush push) { return push == StickPush::Up || push == StickPush::Down; }

// The axis of a push and the sign a push that way gives it (y grows downwards).
float along(StickPush push, float axisX, float axisY)
{
    switch (push) {
        case StickPush::Up: return -axisY;
        case StickPush::Down: return axisY;
        case StickPush::Left: return -axisX;
        case StickPush::Right: return axisX;
        case StickPush::None: break;
    }
    return 0;
}

float across(StickPush push, float axisX, float axisY) { return vertical(push) ? axisX : axisY; }

// The direction the stick is pushed beyond the threshold, if only one.
StickPush pushOf(float axisX, float axisY)
{
    for (StickPush push : {StickPush::Up, StickPush::Down, StickPush::Left, StickPush::Right}) {
        if (along(push, axisX, axisY) > pushed && std::fabs(across(push, axisX, axisY)) <= pushed) return push;
    }
    return StickPush::None;
}

void switchOn(const Mode& mode)
{
    mode.flag = 1;
    ZENT_PLAYSOUND(mode.sound, 255, 255, -1, 0);
    const RingLight light = ringLight();
    ZENT_PARTICLE(0, -6, 95, tilesTexture, 0.001f, 0.001f, 1.5f, 1.5f, 41, 41, 400, 0, 0, 0, 0, -9999,
                  static_cast<float>(effectRandom() * 360), 20, 0, 0, 3, mode.red, mode.green, mode.blue, light.alpha,
                  light.fade, "");
}

}  // namespace

const HiddenSequence debugSequence{"debug", debugPushes, 8};
const HiddenSequence levelSelectSequence{"level select", levelSelectPushes, 6};
const HiddenSequence livesSequence{"lives", livesPushes, 6};

void clearHiddenModes()
{
    cheatDebug = 0;
    cheatLevelSelect = 0;
    cheatLives = 0;
    cheatStep = 0;
}

void stepHiddenModes(float axisX, float axisY)
{
    if (cheatStep == 0) {
        const StickPush push = pushOf(axisX, axisY);
        for (int32_t number = 1; number <= 3; number++) {
            if (push != StickPush::None && modeOf(number).sequence.pushes[0] == push) {
                cheatStep = number * sequenceUnit + 2;   // one push made; its axis returns next
            }
        }
        return;
    }

    const int32_t number = cheatStep / sequenceUnit;
    const int32_t made = (cheatStep % sequenceUnit) / 2;
    const bool awaiting = cheatStep % 2 != 0;
    const Mode& mode = modeOf(number);
    const StickPush last = mode.sequence.pushes[made - 1];

    if (!awaiting) {
        // The stick leaving the pushed axis for the other one, while the
        // push is still being released, ends the sequence.
        if (std::fabs(across(last, axisX, axisY)) > centred) {
            cheatStep = 0;
        } else if (std::fabs(along(last, axisX, axisY)) < centred) {
            cheatStep++;
        }
        return;
    }

    const StickPush next = mode.sequence.pushes[made];
    if (std::fabs(across(next, axisX, axisY)) > centred || along(next, axisX, axisY) < -pushed) {
        cheatStep = 0;
    } else if (along(next, axisX, axisY) > pushed) {
        if (made + 1 == mode.sequence.length) {
            cheatStep = 0;
            switchOn(mode);
        } else {
            cheatStep = number * sequenceUnit + (made + 1) * 2;
        }
    }
}

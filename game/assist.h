// assist.h -- the player's helps: a shape for every colour, a slower game,
// a ball that nothing hurts, lives without end, and steady light in place of
// flashes. Each is its own key of the configuration file, off by default.
//
// The record is read once after the engine's start-up and lives to exit. The
// rules read it where a help changes them; with every help off the game and
// the level toolkit play exactly as without it.
#pragma once

#include <cstdint>
#include <string>

#include "game/level_loop.h"

struct ASSISTOPTIONS {
    int32_t colorSymbols = 0;     // each colour's orb, blocks, HUD letter and message carry its shape
    int32_t gameSpeed = 100;      // percent of the rules' 60 steps a second: 50, 60, ... 100
    int32_t invulnerable = 0;     // spikes, spike balls and enemies do not hurt
    int32_t unlimitedLives = 0;   // a hit or a restart costs no life
    int32_t lessFlashing = 0;     // sudden whole-screen changes and fast blinking become steady
    // Not helps, but settings of play kept beside them: the run timer over
    // the level (always on in a time trial) and the ghost of the best run in
    // a time trial (on unless switched off).
    int32_t runTimer = 0;
    int32_t ghost = 1;
};
extern ASSISTOPTIONS assist;

constexpr int32_t slowestGameSpeed = 50;
constexpr int32_t fullGameSpeed = 100;

// The configuration keys, in section CONFIG.
constexpr const char* colorSymbolsKey = "colorsymbols";
constexpr const char* gameSpeedKey = "gamespeed";
constexpr const char* invulnerableKey = "invulnerability";
constexpr const char* unlimitedLivesKey = "unlimitedlives";
constexpr const char* lessFlashingKey = "lessflashing";
constexpr const char* runTimerKey = "runtimer";
constexpr const char* ghostKey = "ghost";

// The helps as a settings text gives them (section CONFIG): on/off words
// (on, off, 1, 0, true, false) for the switches, a whole percent for the
// speed, brought down to a step of ten within 50..100. A missing or unreadable
// value leaves the help off.
ASSISTOPTIONS assistOptionsFrom(const std::string& settings);
// Reads the helps from the configuration files in use into `assist` and logs
// the ones that are on.
void readAssistOptions();

// True while a help that makes the game easier is on (speed, invulnerability,
// lives): the HUD shows its mark and the best score is left as it was.
// Symbols and steady light change nothing of the play.
bool assistModeOn();

// The frame rate stays the display's; the rules take `speed` percent of the
// drawn frames. Each drawn frame adds the speed to `credit`; a rule step is
// due for every full hundred.
int32_t ruleStepsDue(int32_t& credit, int32_t speed);

// Input read at every drawn frame and handed to the rule steps: a jump
// pressed in a drawn frame without a step still reaches the next step as a
// press, so that a slowed game loses no tap.
struct HeldInput {
    int32_t pressPending = 0;
};
LevelInput inputForStep(HeldInput& held, const LevelInput& input, int32_t steps);

// The ring of light that grows over the whole view at an orb, the key and a
// hidden mode: its first alpha and its fade a frame. With less flashing it is
// a faint wash that fades slowly.
struct RingLight {
    int32_t alpha;
    float fade;
};
RingLight ringLight();
// With less flashing the sky and the stars do not jump to a new colour: each
// channel moves by at most `step` a drawn frame towards the target.
uint32_t easeColour(uint32_t shown, uint32_t target, int32_t step);
constexpr int32_t skyEaseStep = 6;   // black to white in about 43 frames

// assist.cpp -- the player's helps: reading them from the configuration and
// the clock that slows the rules under a display that keeps its rate.
//
// Depends on the settings files and their reader, the console log.
#include "game/assist.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/config_file.h"
#include "engine/core/log.h"
#include "engine/core/player_files.h"

// Turns settings text into the record of helps and does the small calculations that depend on
// them. Each value is cleaned before it is read as a switch or a speed, and the result becomes the
// shared record that assistModeOn and ringLight consult. The step clock and the held jump keep
// their state with the caller, who must pass the same credit and HeldInput every drawn frame and
// ask for the due steps before preparing the input.
ASSISTOPTIONS assist;

namespace {

std::string settingValue(const std::string& settings, const char* key)
{
    std::string value = INIGETSTRING(settings, "CONFIG", key, "");
    for (char& c : value) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    const size_t first = value.find_first_not_of(" \t\r");
    // The percent sign is trimmed only at the end, so " 80 % " becomes "80".
    const size_t last = value.find_last_not_of(" \t\r%");
    if (first == std::string::npos || last == std::string::npos || last < first) return "";
    return value.substr(first, last - first + 1);
}

int32_t switchValue(const std::string& settings, const char* key)
{
    const std::string value = settingValue(settings, key);
    return value == "on" || value == "1" || value == "true" || value == "yes" ? 1 : 0;
}

int32_t speedValue(const std::string& settings)
{
    const std::string value = settingValue(settings, gameSpeedKey);
    // The length limit keeps the number small enough for strtol never to overflow.
    if (value.empty() || value.size() > 6) return fullGameSpeed;
    char* end = nullptr;
    const long percent = std::strtol(value.c_str(), &end, 10);
    if (*end != 0) return fullGameSpeed;
    const long clamped = std::clamp<long>(percent, slowestGameSpeed, fullGameSpeed);
    // Rounding down after the clamp stays in range because both limits are multiples of ten: 87
    // gives 80, and 30 gives 50.
    return static_cast<int32_t>(clamped - clamped % 10);
}

}  // namespace

ASSISTOPTIONS assistOptionsFrom(const std::string& settings)
{
    ASSISTOPTIONS options;
    options.colorSymbols = switchValue(settings, colorSymbolsKey);
    options.gameSpeed = speedValue(settings);
    options.invulnerable = switchValue(settings, invulnerableKey);
    options.unlimitedLives = switchValue(settings, unlimitedLivesKey);
    options.lessFlashing = switchValue(settings, lessFlashingKey);
    options.runTimer = switchValue(settings, runTimerKey);
    // Only an empty or missing value means on here; an unknown word switches the ghost off.
    options.ghost = settingValue(settings, ghostKey).empty() ? 1 : switchValue(settings, ghostKey);
    return options;
}

void readAssistOptions()
{
    assist = assistOptionsFrom(loadSettings("Game", false));
    if (assist.colorSymbols) logLine("Game : Colour symbols are on");
    if (assist.gameSpeed != fullGameSpeed) logLine("Game : Game speed is " + std::to_string(assist.gameSpeed) + " %");
    if (assist.invulnerable) logLine("Game : Invulnerability is on");
    if (assist.unlimitedLives) logLine("Game : Unlimited lives are on");
    if (assist.lessFlashing) logLine("Game : Less flashing is on");
}

bool assistModeOn()
{
    return assist.gameSpeed < fullGameSpeed || assist.invulnerable != 0 || assist.unlimitedLives != 0;
}

int32_t ruleStepsDue(int32_t& credit, int32_t speed)
{
    credit += std::clamp(speed, 1, fullGameSpeed);
    const int32_t steps = credit / fullGameSpeed;
    // The remainder carries over: at speed 70 from credit 0, three frames give 0, 1 and 1 steps
    // and leave 10.
    credit %= fullGameSpeed;
    return steps;
}

LevelInput inputForStep(HeldInput& held, const LevelInput& input, int32_t steps)
{
    LevelInput step = input;
    if (steps <= 0) {
        if (input.jumpButton == 1) held.pressPending = 1;
        return step;
    }
    // A remembered tap replaces a released or held state in the first frame with a step, and is
    // then cleared so it counts once.
    if (held.pressPending && step.jumpButton != 1) step.jumpButton = 1;
    held.pressPending = 0;
    return step;
}

RingLight ringLight()
{
    if (assist.lessFlashing) return {60, 2};
    return {255, 7};
}

uint32_t easeColour(uint32_t shown, uint32_t target, int32_t step)
{
    uint32_t eased = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const int32_t from = static_cast<int32_t>((shown >> shift) & 0xFFu);
        const int32_t to = static_cast<int32_t>((target >> shift) & 0xFFu);
        // Clamping the difference prevents overshoot: from 250 to 255 with step 6 adds only 5.
        const int32_t channel = from + std::clamp(to - from, -step, step);
        eased |= static_cast<uint32_t>(channel) << shift;
    }
    return eased;
}

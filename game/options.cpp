// options.cpp -- the options pages' tables and the actions on them.
#include "game/options.h"

#include <algorithm>

#include "engine/audio/audio_device.h"
#include "engine/audio/sound_effects.h"
#include "engine/core/config_writer.h"
#include "engine/core/display.h"
#include "engine/core/engine_state.h"
#include "engine/core/startup.h"
#include "engine/core/string_utils.h"
#include "game/assist.h"
#include "game/media.h"

namespace {

// Cuts the text at its commas and keeps empty items: "Off,On" gives "Off" and "On", "a," gives "a"
// and an empty item, and an empty text gives a single empty item.
std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> items;
    size_t start = 0;
    // The test is <= so that an empty text, or the place after a trailing comma, still gets its
    // pass; the last item moves start to size + 1, which ends the loop.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        items.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

std::string sizeLabel(int32_t width, int32_t height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// --- how the engine's settings are read and put in force ---

OptionBinding screenModeBinding()
{
    return {[] { return engine.fullscreen; },
            [](int32_t index) {
                if (index != engine.fullscreen) changeScreenMode(index);
            }};
}

OptionBinding windowSizeBinding()
{
    return {[] {
                const std::vector<std::string> labels = windowSizeLabels();
                const auto found = std::find(labels.begin(), labels.end(), sizeLabel(windowedWidth, windowedHeight));
                return static_cast<int32_t>(found - labels.begin());
            },
            [](int32_t index) {
                const std::vector<std::string> labels = windowSizeLabels();
                if (index < 0 || index >= static_cast<int32_t>(labels.size())) return;
                const ScreenSize size = screenSizeFromText(labels[static_cast<size_t>(index)]);
                windowedWidth = size.width;
                windowedHeight = size.height;
                // Under full screen the new size is only stored; in a window, mode 0 is set again
                // although it is already in force, because the size alone has changed.
                if (engine.fullscreen == 0) changeScreenMode(0);
            }};
}

OptionBinding vsyncBinding()
{
    // Only mode 1 reads as On; any other mode shows as Off.
    return {[] { return engine.vsyncMode == 1 ? 1 : 0; },
            [](int32_t index) {
                engine.vsyncMode = index;
                ZENT_SETVSYNC(index);
            }};
}

OptionBinding widescreenBinding()
{
    return {[] { return engine.widescreen; }, [](int32_t index) { applyWidescreen(index); }};
}

// NOTE: an effect plays at the new volume, so that the player hears the
// level chosen; the music plays on under the menus already.
OptionBinding effectsVolumeBinding()
{
    // The index is the level itself because the page's numbers start at 0. setSoundLevels takes
    // both volumes and the switch together, so the other two are passed on as they stand.
    return {[] { return sfxLevel; },
            [](int32_t level) {
                setSoundLevels(level, musicLevel, soundOn);
                ZENT_PLAYSOUND(sndBeep, 255, 255, -1, 0);
            }};
}

OptionBinding musicVolumeBinding()
{
    return {[] { return musicLevel; }, [](int32_t level) { setSoundLevels(sfxLevel, level, soundOn); }};
}

OptionBinding soundBinding()
{
    return {[] { return soundOn; },
            [](int32_t on) {
                setSoundLevels(sfxLevel, musicLevel, on);
                // Played after the new state is set, and only for On.
                if (on) ZENT_PLAYSOUND(sndBeep, 255, 255, -1, 0);
            }};
}

// The speed in steps of ten percent from the slowest; the game's level loop
// takes the new speed at its next frame.
OptionBinding gameSpeedBinding()
{
    // Whole-number division: a speed 30 above the slowest is index 3, and one 37 above it also
    // reads as 3. The other way, index 3 gives the slowest plus 30.
    return {[] { return (assist.gameSpeed - slowestGameSpeed) / 10; },
            [](int32_t index) { assist.gameSpeed = slowestGameSpeed + 10 * index; }};
}

// Makes the table that optionEntries stores. Bindings deal in indexes, so the order of the labels
// is the meaning of the stored number: "Easy" is 0 in gameLevel and "Ultimate" is 3. Reordering
// labels without their setting would change what a value does.
std::vector<OptionEntry> buildPage(OptionPage page)
{
    switch (page) {
        case OptionPage::Picture:
            return {
                {"Display", "fullscreen", choices("Window,Full screen", "off,on"), screenModeBinding()},
                {"Window size", "windowsize", OptionValues{windowSizeLabels(), windowSizeLabels(), true},
                 windowSizeBinding()},
                {"Vertical sync", "vsync", onOff(), vsyncBinding()},
                {"Widescreen", "widescreen", onOff(), widescreenBinding()},
                {"Frame-rate counter", "debugfps", onOff(), bind(engine.debugFps)},
            };
        case OptionPage::Sound:
            return {
                {"Music volume", "musicvolume", numbers(0, 10), musicVolumeBinding()},
                {"Effects volume", "sfxvolume", numbers(0, 10), effectsVolumeBinding()},
                {"Sound", "sound", onOff(), soundBinding()},
            };
        case OptionPage::Game:
            // The speeds are kept as bare numbers, without the labels' percent sign; the
            // difficulty gives no words and is kept as its labels in lower case.
            return {
                {"Difficulty", "gamelevel", choices("Easy,Normal,Hard,Ultimate"), bind(gameLevel)},
                {"Colour symbols", colorSymbolsKey, onOff(), bind(assist.colorSymbols)},
                {"Game speed", gameSpeedKey, choices("50 %,60 %,70 %,80 %,90 %,100 %", "50,60,70,80,90,100"),
                 gameSpeedBinding()},
                {"Invulnerability", invulnerableKey, onOff(), bind(assist.invulnerable)},
                {"Unlimited lives", unlimitedLivesKey, onOff(), bind(assist.unlimitedLives)},
                {"Less flashing", lessFlashingKey, onOff(), bind(assist.lessFlashing)},
                {"Run timer", runTimerKey, onOff(), bind(assist.runTimer)},
                {"Time trial ghost", ghostKey, onOff(), bind(assist.ghost)},
            };
    }
    return {};
}

}  // namespace

// Off comes first, so the index 0 or 1 serves directly as the value of a flag.
OptionValues onOff() { return choices("Off,On", "off,on"); }

OptionValues numbers(int32_t first, int32_t last)
{
    OptionValues values;
    for (int32_t n = first; n <= last; n++) {
        values.labels.push_back(std::to_string(n));
        values.words.push_back(std::to_string(n));
    }
    // Makes stepOption stop at the ends: Right on a volume of 10 stays at 10 instead of jumping to
    // 0.
    values.wraps = false;
    return values;
}

OptionValues choices(const std::string& labels, const std::string& words)
{
    OptionValues values;
    values.labels = split(labels);
    values.words = split(words.empty() ? lowerCase(labels) : words);
    // setOption looks up the word by the label's index, so both lists must be equally long:
    // surplus words are dropped and missing ones become empty.
    values.words.resize(values.labels.size());
    return values;
}

// Both functions keep the address of the setting, not its value, so the setting must outlive the
// binding. The entries stay in static tables until the program ends, so a local variable must not
// be bound for them.
OptionBinding bind(int32_t& setting, void (*after)(int32_t))
{
    int32_t* place = &setting;
    return {[place] { return *place; },
            [place, after](int32_t index) {
                *place = index;
                // Runs after the store, so the callback already finds the new value in the
                // setting.
                if (after) after(index);
            }};
}

std::vector<OptionEntry>& optionEntries(OptionPage page)
{
    // Indexed by the value of OptionPage; a fourth page needs both arrays enlarged.
    static std::vector<OptionEntry> pages[3];
    static bool built[3] = {};
    const size_t n = static_cast<size_t>(page);
    if (!built[n]) {
        pages[n] = buildPage(page);
        built[n] = true;
    }
    if (page == OptionPage::Picture) {
        // The desktop, and so the sizes that fit it, are known once the
        // screen is open.
        for (OptionEntry& entry : pages[n]) {
            // Replaces only the values inside the entry, so the vector and references to its
            // entries stay valid. A size's label is also its configuration word.
            if (entry.key == "windowsize") entry.values.labels = entry.values.words = windowSizeLabels();
        }
    }
    return pages[n];
}

int32_t optionIndex(const OptionEntry& entry)
{
    const int32_t count = static_cast<int32_t>(entry.values.labels.size());
    // Without this test the clamp below would get an upper bound of -1, under its lower one, which
    // std::clamp does not allow.
    if (count == 0) return 0;
    return std::clamp(entry.binding.current(), 0, count - 1);
}

std::string optionValueLabel(const OptionEntry& entry)
{
    if (entry.values.labels.empty()) return "";
    return entry.values.labels[static_cast<size_t>(optionIndex(entry))];
}

void setOption(const OptionEntry& entry, int32_t index)
{
    const int32_t count = static_cast<int32_t>(entry.values.labels.size());
    if (index < 0 || index >= count) return;
    // Applied first and read back afterwards: only a value that is really in force reaches the
    // configuration.
    entry.binding.apply(index);
    // A value the game could not put in force (no full screen for the
    // software renderer) is not kept either.
    if (entry.binding.current() != index) return;
    if (!entry.key.empty()) keepSetting(entry.key, entry.values.words[static_cast<size_t>(index)]);
}

bool stepOption(const OptionEntry& entry, int32_t step)
{
    const int32_t count = static_cast<int32_t>(entry.values.labels.size());
    if (count == 0) return false;
    const int32_t from = optionIndex(entry);
    int32_t to = from + step;
    // The second remainder handles steps below zero: with four values, Left from 0 gives -1, then
    // 3; Right from 3 gives 4, then 0.
    if (entry.values.wraps) to = ((to % count) + count) % count;
    else to = std::clamp(to, 0, count - 1);
    // At the end of a range, or with a single value, nothing is applied or written, so a volume
    // held at 10 does not replay its beep.
    if (to == from) return false;
    setOption(entry, to);
    return true;
}

// Merges the window's own size into the list of fitting ones, relying on that list rising by
// width, then height. A 1000x700 window between 800x600 and 1280x720 is added just before
// 1280x720; one equal to a listed size is not added twice.
std::vector<std::string> windowSizeLabels()
{
    std::vector<std::string> labels;
    bool ownListed = false;
    for (const ScreenSize& size : windowSizesFitting(engine.desktopWidth, engine.desktopHeight)) {
        if (size.width == windowedWidth && size.height == windowedHeight) ownListed = true;
        // The window's own size takes its place in the order.
        if (!ownListed && (size.width > windowedWidth || (size.width == windowedWidth && size.height > windowedHeight)) &&
            windowedWidth > 0) {
            labels.push_back(sizeLabel(windowedWidth, windowedHeight));
            ownListed = true;
        }
        labels.push_back(sizeLabel(size.width, size.height));
    }
    // Reached when no listed size is equal or larger, or the list is empty: the own size then
    // comes last. A width of 0 means there is no own size to show.
    if (!ownListed && windowedWidth > 0) labels.push_back(sizeLabel(windowedWidth, windowedHeight));
    return labels;
}

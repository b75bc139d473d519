// options.h -- the settings a player changes from the game: the pages of
// the options screen, each a table of entries, and the actions on them.
//
// An entry is one line of its page's table: what the page calls it, the
// CONFIG key it is kept under, its values and how it is read and put in
// force. Changing an entry puts the new value in force at once and writes
// that one key to the configuration file in use; a setting given on the
// command line is never written unless the player changes it here.
//
// Depends on the engine's settings, display, audio and configuration writer.
// The actions run without a window; the screen is options_screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The values of an entry, in the order Left and Right step through them.
struct OptionValues {
    std::vector<std::string> labels;  // as the page shows them
    std::vector<std::string> words;   // as the configuration file keeps them
    bool wraps = true;                // past the last comes the first again
};

// Off and On, kept as "off" and "on".
OptionValues onOff();
// The whole numbers first to last; they stop at either end.
OptionValues numbers(int32_t first, int32_t last);
// Named values ("Easy,Normal") kept as the words ("easy,normal"), both
// separated by ","; without words the labels are kept in lower case.
OptionValues choices(const std::string& labels, const std::string& words = "");

// How an entry reads the value in force (as an index into its values) and
// puts a value in force.
struct OptionBinding {
    std::function<int32_t()> current;
    std::function<void(int32_t)> apply;
};
// An int32 setting that holds the index itself; `after` (when given) runs
// after each change, with the new index.
OptionBinding bind(int32_t& setting, void (*after)(int32_t) = nullptr);

struct OptionEntry {
    std::string label;
    std::string key;          // CONFIG key the value is kept under; "" not kept
    OptionValues values;
    OptionBinding binding;
};

enum class OptionPage { Picture, Sound, Game };

// The entries of a page, in the order the page shows them. Built once; the
// values of the window size follow the desktop.
std::vector<OptionEntry>& optionEntries(OptionPage page);

// The index of the value in force, brought into the entry's values.
int32_t optionIndex(const OptionEntry& entry);
std::string optionValueLabel(const OptionEntry& entry);
// Moves the entry's value by `step` (-1 Left, +1 Right), puts it in force and
// keeps it. False when the value did not change (the end of a range).
bool stepOption(const OptionEntry& entry, int32_t step);
// Puts the value at `index` in force and keeps it.
void setOption(const OptionEntry& entry, int32_t index);

// The window sizes offered: those that fit the desktop, with the window's
// own size among them.
std::vector<std::string> windowSizeLabels();

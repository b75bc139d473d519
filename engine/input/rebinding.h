// rebinding.h -- the actions of a player's controls as the options screen
// shows them, and changing their keys and pad buttons.
//
// An action reads its key and pad button from the player's record: the
// directions are the keys of axes 1 and 2 (and the stick), the jumps logical
// buttons 1 to 4, pause and cancel the logical buttons `pausebutton` and
// `cancelbutton` name (so cancel shares its key and button with the jump of
// that number). A change is made in the record at once and kept in the
// player's section of the configuration file ("P1INPUT"...).
//
// Depends on the player table, the key names and the configuration writer.
#pragma once

#include <cstdint>
#include <string>

enum class ControlAction { Left, Right, Up, Down, Jump1, Jump2, Jump3, Jump4, Pause, Cancel };
constexpr int32_t controlActionCount = 10;

std::string controlActionLabel(ControlAction action);
// The action's key (scan code, 0 none) and pad button (1-based, 0 none; the
// directions have the stick instead and answer 0).
int32_t actionKey(int32_t player, ControlAction action);
int32_t actionPadButton(int32_t player, ControlAction action);
// What the page shows in the key and pad columns.
std::string actionKeyText(int32_t player, ControlAction action);
std::string actionPadText(int32_t player, ControlAction action);

// The name the configuration file keeps a key under ("LEFT", ",", "F1"),
// one its reader gives back the same code for; empty for a key it has no
// name for (such a key cannot be bound).
std::string keyConfigName(int32_t code);

// What a change did besides its own action: the action that had the key or
// button before and got the old one in exchange (none when nothing else had it).
struct BindingChange {
    bool done = false;           // the binding was made
    bool swapped = false;
    ControlAction other = ControlAction::Left;
    std::string otherNow;        // the swapped action's new key or button, as shown
    std::string failure;         // why it could not be kept, when it was not
};

// Gives the action the key; a key another action of the same player has is
// swapped with it. Keys without a configuration name are refused.
BindingChange bindActionKey(int32_t player, ControlAction action, int32_t code);
// Gives the action the pad button (1-based); swapped like keys. The
// directions take no button.
BindingChange bindActionPadButton(int32_t player, ControlAction action, int32_t button);
// The player's keys and pad buttons as they are without a configuration
// file, kept in the file as well.
BindingChange resetControls(int32_t player);

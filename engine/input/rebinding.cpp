// rebinding.cpp -- the controls' actions and changing their bindings.
#include "engine/input/rebinding.h"

#include <utility>
#include <vector>

#include "engine/core/config_writer.h"
#include "engine/input/input_devices.h"
#include "engine/input/player_input.h"

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// Where an action's key lives: a direction's in axisKey, a button's in
// buttonKey (and its pad button in jbutton) under the same number.
struct Slot {
    bool direction = false;
    int32_t index = 0;   // axisKey 1..4, or the logical button 1..32
    // Both members count, so direction 1 (left) and button 1 differ. Two actions can still share a
    // slot, as Jump 2 and Cancel do while cancelbutton is 2.
    bool operator==(const Slot&) const = default;
};

bool validPlayer(int32_t p) { return p >= 1 && p <= maxPlayers; }

// Directions use the axisKey layout: axis 1 has keys 1 and 2, axis 2 has keys 3 and 4. Pause and
// Cancel follow the player's own button numbers, falling back to 9 and 2 when those lie outside 1
// to 32, so their slots move when the numbers change. The player must be valid.
Slot slotOf(int32_t p, ControlAction action)
{
    const PlayerInput& player = players[p];
    switch (action) {
        case ControlAction::Left: return {true, 1};
        case ControlAction::Right: return {true, 2};
        case ControlAction::Up: return {true, 3};
        case ControlAction::Down: return {true, 4};
        case ControlAction::Jump1: return {false, 1};
        case ControlAction::Jump2: return {false, 2};
        case ControlAction::Jump3: return {false, 3};
        case ControlAction::Jump4: return {false, 4};
        case ControlAction::Pause: return {false, player.pausebutton >= 1 && player.pausebutton <= 32 ? player.pausebutton : 9};
        case ControlAction::Cancel:
            return {false, player.cancelbutton >= 1 && player.cancelbutton <= 32 ? player.cancelbutton : 2};
    }
    return {};
}

// Returns a reference into the players table, so assigning to the result rebinds the key at once.
int32_t& keyAt(int32_t p, const Slot& slot)
{
    return slot.direction ? players[p].axisKey[slot.index] : players[p].buttonKey[slot.index];
}

std::string keyConfigKey(const Slot& slot)
{
    static const char* const directions[] = {"left", "right", "up", "down"};
    return slot.direction ? directions[slot.index - 1] : "button" + std::to_string(slot.index);
}

// A code without a configuration name is written as "none", so an unbound key still gets an
// explicit entry.
std::string keyValue(int32_t code)
{
    const std::string name = keyConfigName(code);
    return name.empty() ? "none" : name;
}

std::string section(int32_t p) { return "P" + std::to_string(p) + "INPUT"; }

// A failed save only fills in `failure`; the players table keeps the new binding and `done` stays
// set.
void keep(int32_t p, const Values& values, BindingChange& change)
{
    std::string reason;
    if (!saveConfigValues(section(p), values, reason)) change.failure = reason;
}

ControlAction actionAt(int32_t index) { return static_cast<ControlAction>(index); }

}  // namespace

std::string controlActionLabel(ControlAction action)
{
    // Indexed by the action's number, so the order must match ControlAction.
    static const char* const labels[] = {"Left",   "Right",  "Up",     "Down",  "Jump 1",
                                         "Jump 2", "Jump 3", "Jump 4", "Pause", "Cancel"};
    return labels[static_cast<int32_t>(action)];
}

int32_t actionKey(int32_t player, ControlAction action)
{
    if (!validPlayer(player)) return 0;
    return keyAt(player, slotOf(player, action));
}

// Returns 0 for an invalid player and for directions, which have no pad button here; actionPadText
// answers "Stick" for those before it gets this far.
int32_t actionPadButton(int32_t player, ControlAction action)
{
    if (!validPlayer(player)) return 0;
    const Slot slot = slotOf(player, action);
    return slot.direction ? 0 : players[player].jbutton[slot.index];
}

std::string actionKeyText(int32_t player, ControlAction action)
{
    const int32_t code = actionKey(player, action);
    return code == 0 ? "-" : keyLabel(code);
}

std::string actionPadText(int32_t player, ControlAction action)
{
    if (action == ControlAction::Left || action == ControlAction::Right) return "Stick";
    if (action == ControlAction::Up || action == ControlAction::Down) return "Stick";
    const int32_t button = actionPadButton(player, action);
    return button == 0 ? "-" : "Button " + std::to_string(button);
}

// Binds a key and, if another action already has it, gives that action the old key. With Jump 1 on
// key 30 and Jump 2 on 48, binding 48 to Jump 1 leaves Jump 2 on 30, and both entries are saved
// together. An invalid player or a key without a configuration name changes nothing and leaves
// `done` as it was.
BindingChange bindActionKey(int32_t p, ControlAction action, int32_t code)
{
    BindingChange change;
    if (!validPlayer(p) || keyConfigName(code).empty()) return change;
    const Slot slot = slotOf(p, action);
    const int32_t old = keyAt(p, slot);
    Values values;
    // When the action already has this key there is nothing to swap, so the search is skipped.
    for (int32_t i = 0; i < controlActionCount && old != code; i++) {
        const Slot other = slotOf(p, actionAt(i));
        // An action sharing the slot is no conflict: it moves along with the one being bound.
        if (other == slot || keyAt(p, other) != code) continue;
        keyAt(p, other) = old;
        values.push_back({keyConfigKey(other), keyValue(old)});
        change.swapped = true;
        change.other = actionAt(i);
        change.otherNow = old == 0 ? "-" : keyLabel(old);
        break;
    }
    keyAt(p, slot) = code;
    values.push_back({keyConfigKey(slot), keyValue(code)});
    // foldKeyboard skips players whose usekeyboard is 0, so the new key would have no effect
    // without this.
    if (players[p].usekeyboard == 0) {
        players[p].usekeyboard = 1;
        values.push_back({"usekeyboard", "1"});
    }
    change.done = true;
    keep(p, values, change);
    return change;
}

BindingChange bindActionPadButton(int32_t p, ControlAction action, int32_t button)
{
    BindingChange change;
    // The range matches the 32 joystick buttons that combine() accepts as a source; 0 there means
    // unbound.
    if (!validPlayer(p) || button < 1 || button > 32) return change;
    const Slot slot = slotOf(p, action);
    if (slot.direction) return change;
    int32_t* jbutton = players[p].jbutton;
    const int32_t old = jbutton[slot.index];
    Values values;
    for (int32_t i = 0; i < controlActionCount && old != button; i++) {
        const Slot other = slotOf(p, actionAt(i));
        // Directions must be skipped, because their index counts axisKey entries and would pick an
        // unrelated jbutton.
        if (other.direction || other == slot || jbutton[other.index] != button) continue;
        jbutton[other.index] = old;
        values.push_back({"jbutton" + std::to_string(other.index), std::to_string(old)});
        change.swapped = true;
        change.other = actionAt(i);
        change.otherNow = old == 0 ? "-" : "Button " + std::to_string(old);
        break;
    }
    jbutton[slot.index] = button;
    values.push_back({"jbutton" + std::to_string(slot.index), std::to_string(button)});
    change.done = true;
    keep(p, values, change);
    return change;
}

BindingChange resetControls(int32_t p)
{
    BindingChange change;
    if (!validPlayer(p)) return change;
    PlayerInput& player = players[p];
    applyDefaultKeys(p);
    // Both numbers must be set before the loop, since slotOf reads them to place Pause at button 9
    // and Cancel at button 2.
    player.pausebutton = 9;
    player.cancelbutton = 2;
    Values values;
    for (int32_t i = 0; i < controlActionCount; i++) {
        const Slot slot = slotOf(p, actionAt(i));
        // Jump 2 and Cancel now share button 2, so its entries are added twice with equal values.
        values.push_back({keyConfigKey(slot), keyValue(keyAt(p, slot))});
        if (!slot.direction) {
            // Maps logical button N to pad button N, for the buttons that belong to an action; the
            // other jbutton entries keep their values.
            player.jbutton[slot.index] = slot.index;
            values.push_back({"jbutton" + std::to_string(slot.index), std::to_string(slot.index)});
        }
    }
    values.push_back({"pausebutton", "9"});
    values.push_back({"cancelbutton", "2"});
    values.push_back({"usekeyboard", std::to_string(player.usekeyboard)});
    change.done = true;
    keep(p, values, change);
    return change;
}

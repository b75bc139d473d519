// controls_page.cpp -- the Controls page.
#include "game/controls_page.h"

#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/screen_note.h"
#include "engine/graphics/screen_capture.h"
#include "engine/input/input_devices.h"
#include "engine/input/input_polling.h"
#include "engine/input/player_input.h"
#include "engine/platform/window.h"
#include "game/options_screen.h"

namespace {

// Runs the page on which a player's keys and pad buttons are rebound. runControlsPage fills a page
// description with callbacks for building rows, stepping sideways and choosing, then hands it to
// the options screen's runner. The callbacks know a row only by its index, so the order in which
// rows are pushed must match the row constants. Choosing an action enters waitForBinding, which
// draws the page itself until an input arrives; the result goes to the binding calls, and their
// outcome becomes a note on screen.
constexpr int32_t keyEscape = 1, keyAlt = 56, keyF11 = 87;
constexpr int32_t playerRow = 0, firstActionRow = 1;
constexpr int32_t resetRow = firstActionRow + controlActionCount, backRow = resetRow + 1;

// Counts from 1, and keeps its value between visits to the page.
int32_t shownPlayer = 1;

ControlAction actionOfRow(int32_t row) { return static_cast<ControlAction>(row - firstActionRow); }

bool isActionRow(int32_t row) { return row >= firstActionRow && row < resetRow; }

std::string padName(int32_t p)
{
    const PlayerInput& player = players[p];
    std::string name = player.joystick != 0 ? player.name : "no pad";
    // A cut name is 16 characters plus two dots, so no name exceeds 18.
    if (name.size() > 18) name = name.substr(0, 16) + "..";
    return name;
}

void showChange(const BindingChange& change)
{
    const std::string note = bindingNote(change);
    if (!note.empty()) ZENT_NOTE(note, 240);
}

// Waits for the next key (column 0) or pad button (column 1) over the page;
// Escape gives up. 0 when given up, else the key's code or the button.
int32_t waitForBinding(const OptionPageView& view, int32_t row, int32_t column)
{
    // Without this, the key that chose the row could still be down and be taken as the new
    // binding.
    ZENT_WAITKEYRELEASE();
    const std::string what = column == 0 ? "a key" : "a pad button";
    const std::string prompt = "Press " + what + " for " + controlActionLabel(actionOfRow(row));
    uint32_t heldButtons = static_cast<uint32_t>(players[shownPlayer].joyButtons);
    // Every way out of the loop goes through done, which clears this flag again.
    optionPageWaiting = 1;
    // The wait is over before the key is let go.
    auto done = [](int32_t got) {
        optionPageWaiting = 0;
        ZENT_WAITKEYRELEASE();
        return got;
    };
    for (;;) {
        ZENT_SYNC(0);
        ZENT_RESTOREFRAMEBUFFER();
        drawOptionPage(view, row, column, prompt);
        // Tested before either column's input, so Escape also ends a wait for a pad button and can
        // never be returned as a key.
        if (windowKeyHeld(keyEscape)) return done(0);
        if (column == 0) {
            uint8_t held[128];
            windowKeyStates(held);
            // Starts at 1 because 0 means given up; with several keys down, the lowest acceptable
            // code wins.
            for (int32_t code = 1; code < 128; code++) {
                if (!held[code] || code == keyAlt || code == keyF11 || keyConfigName(code).empty()) continue;
                return done(code);
            }
        } else {
            // A button counts once it goes down after the wait began.
            const uint32_t buttons = static_cast<uint32_t>(players[shownPlayer].joyButtons);
            const uint32_t pressed = buttons & ~heldButtons;
            // Updated each round, so a button held from the start counts after it is let go and
            // pressed again. With buttons 1 and 2 down and only 1 held before, the loop returns 2.
            heldButtons = buttons;
            for (int32_t b = 0; b < 32; b++) {
                if (pressed & (1u << b)) return done(b + 1);
            }
        }
    }
}

}  // namespace

std::string bindingNote(const BindingChange& change)
{
    if (!change.done) return "";
    // A failed save is reported ahead of a swap, so the swap line does not appear then.
    if (!change.failure.empty()) return "Could not save the settings: " + change.failure;
    if (change.swapped) return "Swapped: " + controlActionLabel(change.other) + " now has " + change.otherNow;
    return "";
}

void runControlsPage()
{
    OptionPageView view;
    view.title = "CONTROLS";
    view.valueColumns = {10, 95};
    view.textSize = 0.5f;
    view.rowHeight = 11;
    view.help = "Enter: change   Left/Right: key or pad   Esc: back";
    // Reads the current bindings on each call, so rebuilt rows show the latest change.
    view.rows = [] {
        std::vector<OptionRow> rows;
        rows.push_back({"Player", {std::to_string(shownPlayer), padName(shownPlayer)}});
        for (int32_t i = 0; i < controlActionCount; i++) {
            const ControlAction action = static_cast<ControlAction>(i);
            std::string key = actionKeyText(shownPlayer, action);
            // Escape pauses and cancels whatever the keys say.
            if (key == "-" && (action == ControlAction::Pause || action == ControlAction::Cancel)) key = "Esc";
            rows.push_back({controlActionLabel(action), {key, actionPadText(shownPlayer, action)}});
        }
        rows.push_back({"Reset to defaults", {}});
        rows.push_back({"Back", {}});
        return rows;
    };
    view.step = [](int32_t row, int32_t step, int32_t& column) {
        if (row == playerRow) {
            // Adding maxPlayers keeps the remainder from going negative: with four players,
            // stepping -1 from player 1 gives (0 - 1 + 4) % 4 + 1 = 4.
            shownPlayer = (shownPlayer - 1 + step + maxPlayers) % maxPlayers + 1;
            column = 0;
        } else if (isActionRow(row)) {
            // With two columns, a step either way goes to the other one.
            column = column == 0 ? 1 : 0;
        }
    };
    // Holds view by reference because the wait redraws this same page, so the callback must not
    // outlive this function. Only the Back row returns true.
    view.choose = [&view](int32_t row, int32_t column) {
        if (row == backRow) return true;
        if (row == resetRow) {
            const BindingChange change = resetControls(shownPlayer);
            if (!change.failure.empty()) showChange(change);
            else ZENT_NOTE("Player " + std::to_string(shownPlayer) + " has the default controls", 180);
            return false;
        }
        if (row == playerRow) {
            shownPlayer = shownPlayer % maxPlayers + 1;
            return false;
        }
        const ControlAction action = actionOfRow(row);
        // The directions of a pad are its stick.
        if (column == 1 && actionPadButton(shownPlayer, action) == 0 && actionPadText(shownPlayer, action) == "Stick") {
            return false;
        }
        const int32_t got = waitForBinding(view, row, column);
        // Giving up leaves the bindings as they were and shows no note.
        if (got == 0) return false;
        showChange(column == 0 ? bindActionKey(shownPlayer, action, got)
                               : bindActionPadButton(shownPlayer, action, got));
        return false;
    };
    runOptionPage(view);
}

// input_polling.cpp -- keyboard and joystick polling, the input worker's
// hand-over, and the button, axis, direction and mouse queries.
#include "engine/input/input_polling.h"

#include <cmath>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/input/input_devices.h"
#include "engine/input/player_input.h"
#include "engine/platform/joystick.h"
#include "engine/platform/window.h"

namespace {

// One player's numbers that a poll reads and writes. A poll works on its own
// copy and publishes the results into the players table in one go.
struct PolledPlayer {
    int32_t joystick = 0;
    int32_t jaxis[33] = {};
    int32_t jbutton[33] = {};
    float keyAxis[17] = {};
    int32_t keyButton[33] = {};
    float joyAxis[17] = {};
    int32_t joyButtons = 0;
    float axis[17] = {};
    int32_t button[33] = {};
    int32_t lastButton[33] = {};
};

struct Poll {
    int32_t count = 0;
    PolledPlayer player[maxPlayers + 1];
};

// The worker's poll: filled on the main thread before the worker starts,
// written only by the worker while it runs, published at the join.
Poll workerPoll;
thread_local bool pollingInWorker = false;

int32_t servedPlayers()
{
    if (playerCount < 0) return 0;
    return playerCount > maxPlayers ? maxPlayers : playerCount;
}

int32_t clampPlayer(int32_t player)
{
    return player < 1 ? 1 : (player > maxPlayers ? maxPlayers : player);
}

template <typename T, size_t N>
void copyArray(T (&to)[N], const T (&from)[N])
{
    for (size_t i = 0; i < N; i++) to[i] = from[i];
}

void loadPoll(Poll& poll)
{
    poll.count = servedPlayers();
    for (int32_t p = 1; p <= maxPlayers; p++) {
        const PlayerInput& from = players[p];
        PolledPlayer& to = poll.player[p];
        to.joystick = from.joystick;
        copyArray(to.jaxis, from.jaxis);
        copyArray(to.jbutton, from.jbutton);
        copyArray(to.keyAxis, from.keyAxis);
        copyArray(to.keyButton, from.keyButton);
        copyArray(to.joyAxis, from.joyAxis);
        to.joyButtons = from.joyButtons;
        copyArray(to.axis, from.axis);
        copyArray(to.button, from.button);
        copyArray(to.lastButton, from.lastButton);
    }
}

void publishPoll(const Poll& poll)
{
    for (int32_t p = 1; p <= maxPlayers; p++) {
        const PolledPlayer& from = poll.player[p];
        PlayerInput& to = players[p];
        copyArray(to.joyAxis, from.joyAxis);
        to.joyButtons = from.joyButtons;
        copyArray(to.axis, from.axis);
        copyArray(to.button, from.button);
        copyArray(to.lastButton, from.lastButton);
    }
}

void readJoysticks(Poll& poll)
{
    for (int32_t p = 1; p <= poll.count; p++) {
        PolledPlayer& player = poll.player[p];
        if (player.joystick == 0) continue;
        uint32_t buttons = 0;
        float axes[joystickAxes];
        // A joystick that has gone away reads as all buttons up and axes centred.
        joystickQuery(player.joystick - 1, buttons, axes);
        player.joyButtons = static_cast<int32_t>(buttons);
        for (int a = 0; a < joystickAxes; a++) player.joyAxis[a + 1] = axes[a] < -2.0f ? 0.0f : axes[a];
    }
}

void combine(Poll& poll)
{
    for (int32_t p = 1; p <= poll.count; p++) {
        PolledPlayer& player = poll.player[p];
        for (int a = 1; a <= 8; a++) {
            player.axis[a] = player.keyAxis[a];
            // Configured axis numbers outside the table count as unbound.
            int32_t source = player.jaxis[a];
            if (player.joystick != 0 && player.axis[a] == 0.0f && source >= 1 && source <= 16) {
                player.axis[a] = player.joyAxis[source];
            }
        }
        for (int b = 1; b <= 32; b++) {
            player.lastButton[b] = player.button[b];
            player.button[b] = player.keyButton[b];
            int32_t source = player.jbutton[b];
            if (player.button[b] == 0 && player.joystick != 0 && source >= 1 && source <= 32) {
                player.button[b] = (static_cast<uint32_t>(player.joyButtons) >> (source - 1)) & 1u;
            }
            if (player.button[b] != 0 && player.lastButton[b] != 0) player.button[b] = 2;
        }
    }
}

void rebuildInputIfCleared()
{
    if (inputStarted != 0) return;
    int32_t total = playerCount, buttons = 32, axes = 16;
    ZENT_INITINPUT(total, buttons, axes);
    logDebug("Input : Starting...");
}

void joinWorker()
{
    if (inputThread.joinable() && inputThread.get_id() != std::this_thread::get_id()) {
        inputThread.join();
        publishPoll(workerPoll);
    }
}

// A normal exit (a test program returning from main) must not destroy a
// worker that is still joinable, which would end the program abnormally.
void joinWorkerAtExit()
{
    if (inputThread.joinable()) inputThread.join();
}

void runWorker()
{
    pollingInWorker = true;
    (inputThreadProc ? inputThreadProc : ZENT_POLLINPUT)();
}

int32_t anyJoystickPlayer(int32_t PlayerInput::*which)
{
    for (int32_t p = 1; p <= servedPlayers(); p++) {
        if (players[p].joystick == 0) continue;
        int32_t state = ZENT_BUTTON(p, players[p].*which);
        if (state != 0) return state;
    }
    return 0;
}

}  // namespace

void foldKeyboard(const uint8_t held[128])
{
    auto isHeld = [&](int32_t code) { return code >= 0 && code < 128 && held[code] != 0; };
    for (int32_t p = 1; p <= servedPlayers(); p++) {
        PlayerInput& player = players[p];
        if (player.usekeyboard == 0) continue;
        for (int a = 1; a <= 16; a++) {
            if (player.axisKey[2 * a - 1] == 0) continue;
            player.keyAxis[a] = static_cast<float>((isHeld(player.axisKey[2 * a]) ? 1 : 0) -
                                                   (isHeld(player.axisKey[2 * a - 1]) ? 1 : 0));
        }
        for (int b = 1; b <= 32; b++) {
            if (player.buttonKey[b] != 0) player.keyButton[b] = isHeld(player.buttonKey[b]) ? 1 : 0;
        }
        if (p != 1) continue;
        // Enter, Delete and Space stand in for player 1's buttons 1 to 3.
        const int32_t fixedKeys[] = {28, 83, 57};
        for (int b = 1; b <= 3; b++) {
            bool bound = player.buttonKey[b] != 0 && isHeld(player.buttonKey[b]);
            player.keyButton[b] = bound || isHeld(fixedKeys[b - 1]) ? 1 : 0;
        }
        if (player.cancelbutton == 1) std::swap(player.keyButton[1], player.keyButton[2]);
        else if (player.cancelbutton == 3) std::swap(player.keyButton[3], player.keyButton[2]);
    }
}

void ZENT_POLLINPUT_KEYBOARD()
{
    uint8_t held[128];
    windowKeyStates(held);
    foldKeyboard(held);
}

void combinePlayerInput()
{
    Poll poll;
    loadPoll(poll);
    combine(poll);
    publishPoll(poll);
}

void ZENT_POLLINPUT()
{
    if (pollingInWorker) {
        readJoysticks(workerPoll);
        combine(workerPoll);
        return;
    }
    // NOTE: a direct poll waits for the worker's, so that two polls never
    // write the players at once.
    joinWorker();
    rebuildInputIfCleared();
    Poll poll;
    loadPoll(poll);
    readJoysticks(poll);
    combine(poll);
    publishPoll(poll);
}

void finishInputWorker()
{
    if (inputThread.joinable()) joinWorker();
    else ZENT_POLLINPUT();
}

void startInputWorker()
{
    joinWorker();
    // The table is rebuilt here, on the main thread, when ZENT_CLEAR asked
    // for it: the frame may read the players while the worker runs.
    rebuildInputIfCleared();
    loadPoll(workerPoll);
    static const bool joinAtExit = atexit(joinWorkerAtExit) == 0;
    (void)joinAtExit;
    try {
        inputThread = std::thread(runWorker);
    } catch (const std::system_error&) {
        // Without a thread to spare, the poll runs here.
        pollingInWorker = true;
        ZENT_POLLINPUT();
        pollingInWorker = false;
        publishPoll(workerPoll);
    }
}

int32_t ZENT_BUTTON(int32_t player, int32_t button)
{
    const PlayerInput& record = players[clampPlayer(player)];
    if (button == -1) {
        for (int b = 1; b <= 32; b++) {
            if (record.button[b] != 0) return record.button[b];
        }
        return 0;
    }
    button = button < 1 ? 1 : (button > 32 ? 32 : button);
    return record.button[button];
}

double ZENT_AXIS(int32_t player, int32_t axis, float threshold)
{
    axis = axis < 1 ? 1 : (axis > 16 ? 16 : axis);
    float value = players[clampPlayer(player)].axis[axis];
    return std::fabs(value) > threshold ? value : 0.0;
}

int32_t ZENT_AXISDIR(int32_t player, float threshold)
{
    const PlayerInput& record = players[clampPlayer(player)];
    auto sign = [&](float value) { return value < -threshold ? -1 : (value > threshold ? 1 : 0); };
    static const int32_t directions[3][3] = {
        // Y negative, centred, positive
        {8, 7, 6},   // X negative
        {1, 0, 5},   // X centred
        {2, 3, 4},   // X positive
    };
    return directions[sign(record.axis[1]) + 1][sign(record.axis[2]) + 1];
}

int32_t ZENT_PAUSEBUTTON(int32_t player)
{
    if (player == -999) return anyJoystickPlayer(&PlayerInput::pausebutton);
    int32_t p = clampPlayer(player);
    return ZENT_BUTTON(p, players[p].pausebutton);
}

int32_t ZENT_CANCELBUTTON(int32_t player)
{
    if (player == -999) return anyJoystickPlayer(&PlayerInput::cancelbutton);
    int32_t p = clampPlayer(player);
    return ZENT_BUTTON(p, players[p].cancelbutton);
}

void ZENT_MOUSEHIDE()
{
    engine.mouseIdle = 240;
    engine.mouseHidden = 1;
}

void ZENT_MOUSETOUCHSCREEN(int32_t flag) { engine.mouseTouchscreen = flag == 0 ? 0 : 1; }

int32_t ZENT_MOUSEX() { return engine.mouseX; }

int32_t ZENT_MOUSEY() { return -engine.mouseY; }

int32_t ZENT_MOUSECLIP()
{
    if (engine.mouseIdle >= 240) engine.mouseHidden = 1;
    return engine.mouseHidden;
}

int32_t ZENT_MOUSEBUTTON(int32_t button)
{
    if (button < -1 || button > 4) return 0;
    if (engine.mouseHidden != 0 || engine.mouseButtons == 0) return 0;
    int32_t clicked = engine.mouseClick(button);
    if (clicked == 0) return 0;
    engine.mouseClick(button) = 2;
    return clicked;
}

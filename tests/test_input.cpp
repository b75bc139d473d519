// Key names, the keyboard poll, the combination of keyboard and joystick into
// logical buttons and axes, and the queries the game asks.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/input/input_devices.h"
#include "engine/input/input_polling.h"
#include "engine/input/player_input.h"

namespace {

void resetPlayers()
{
    for (PlayerInput& player : players) player = PlayerInput{};
    playerCount = 4;
}

struct Keys {
    uint8_t held[128] = {};
    Keys(std::initializer_list<int> codes)
    {
        for (int code : codes) held[code] = 1;
    }
};

// One keyboard poll and one combination, as a frame does them.
void pollFrame(const Keys& keys)
{
    foldKeyboard(keys.held);
    combinePlayerInput();
}

}  // namespace

TEST(KeyNames, ScanCodes)
{
    struct { const char* name; int32_t code; const char* upper; } cases[] = {
        {"num8", 72, "NUM8"}, {"home", 199, "HOME"}, {"", 0, ""}, {"space", 57, "SPACE"}, {" ", 57, " "},
        {"~", 41, "~"}, {"`", 41, "`"}, {"esc", 1, "ESC"}, {"1", 2, "1"}, {"9", 10, "9"}, {"0", 11, "0"},
        {"_", 12, "_"}, {"=", 13, "="}, {"|", 43, "|"}, {"caps", 58, "CAPS"}, {"lctrl", 29, "LCTRL"},
        {"ralt", 184, "RALT"}, {"rcontrol", 157, "RCONTROL"}, {"rshift", 54, "RSHIFT"}, {"enter", 28, "ENTER"},
        {"q", 16, "Q"}, {"p", 25, "P"}, {"{ ", 26, "{ "}, {"{", 0, "{"}, {"}", 27, "}"}, {"a", 30, "A"},
        {"l", 38, "L"}, {":", 39, ":"}, {"\"", 40, "\""}, {"'", 40, "'"}, {"z", 44, "Z"}, {"m", 50, "M"},
        {"<", 51, "<"}, {".", 52, "."}, {"?", 53, "?"}, {"f1", 59, "F1"}, {"f10", 68, "F10"}, {"f11", 87, "F11"},
        {"f12", 88, "F12"}, {"ins", 210, "INS"}, {"del", 211, "DEL"}, {"end", 207, "END"}, {"pageup", 201, "PAGEUP"},
        {"pgdown", 209, "PGDOWN"}, {"left", 75, "LEFT"}, {"right", 77, "RIGHT"}, {"up", 72, "UP"},
        {"down", 80, "DOWN"}, {"num lock", 69, "NUM LOCK"}, {"num/", 181, "NUM/"}, {"num*", 55, "NUM*"},
        {"num-", 74, "NUM-"}, {"num7", 71, "NUM7"}, {"num5", 76, "NUM5"}, {"num3", 81, "NUM3"},
        {"numinsert", 82, "NUMINSERT"}, {"num+", 78, "NUM+"}, {"numenter", 156, "NUMENTER"},
        {"none", 0, "NONE"}, {"shift ", 0, "SHIFT "}, {"f13", 0, "F13"},
    };
    for (auto c : cases) {
        std::string name = c.name;
        EXPECT_EQ(ZENT_SCANCODE(name), c.code) << '"' << c.name << '"';
        EXPECT_EQ(name, c.upper);
    }
}

TEST(InputQueries, AxisDirectionTable)
{
    resetPlayers();
    struct { float x, y, threshold; int32_t direction; } cases[] = {
        {0, -1, 0.5f, 1},  {1, -1, 0.5f, 2},  {1, 0, 0.5f, 3},   {1, 1, 0.5f, 4},
        {0, 1, 0.5f, 5},   {-1, 1, 0.5f, 6},  {-1, 0, 0.5f, 7},  {-1, -1, 0.5f, 8},
        {0, 0, 0.5f, 0},   {0.5f, -0.5f, 0.001f, 2}, {0.001f, 0, 0.001f, 0},
        {0.5f, 0.5f, 0.5f, 0},  // a value equal to the threshold is centred
    };
    for (auto c : cases) {
        players[2].axis[1] = c.x;
        players[2].axis[2] = c.y;
        EXPECT_EQ(ZENT_AXISDIR(2, c.threshold), c.direction) << c.x << "," << c.y;
    }
    // Player numbers are clamped to 1..4.
    EXPECT_EQ(ZENT_AXISDIR(-3, 0.5f), ZENT_AXISDIR(1, 0.5f));
}

TEST(InputQueries, AxisThresholdAndClamping)
{
    resetPlayers();
    players[1].axis[1] = 0.5f;
    EXPECT_EQ(ZENT_AXIS(1, 1, 0.5f), 0.0);
    players[1].axis[1] = 0.6f;
    EXPECT_FLOAT_EQ(static_cast<float>(ZENT_AXIS(1, 1, 0.5f)), 0.6f);
    EXPECT_FLOAT_EQ(static_cast<float>(ZENT_AXIS(1, -4, 0.5f)), 0.6f);
    players[1].axis[16] = 0.0f;
    EXPECT_EQ(ZENT_AXIS(1, 20, 0), 0.0);
    players[4].axis[2] = -0.9f;
    EXPECT_FLOAT_EQ(static_cast<float>(ZENT_AXIS(9, 2, 0.1f)), -0.9f);
}

TEST(InputQueries, ButtonClampingAndAnyButton)
{
    resetPlayers();
    players[1].button[1] = 2;
    players[4].button[5] = 1;
    players[1].button[32] = 1;
    EXPECT_EQ(ZENT_BUTTON(1, 0), 2);     // button 0 reads button 1
    EXPECT_EQ(ZENT_BUTTON(9, 5), 1);     // player 9 reads player 4
    EXPECT_EQ(ZENT_BUTTON(1, 99), 1);    // button 99 reads button 32
    players[2].button[1] = 2;
    players[2].button[3] = 1;
    EXPECT_EQ(ZENT_BUTTON(2, -1), 2);    // the first non-zero button, in order
    EXPECT_EQ(ZENT_BUTTON(3, -1), 0);
}

TEST(InputPolling, HeldKeyGoesPressedHeldUp)
{
    resetPlayers();
    players[1].usekeyboard = 1;
    players[1].buttonKey[4] = 38;   // "L"
    int32_t seen[4];
    const Keys frames[] = {{38}, {38}, {38}, {}};
    for (int f = 0; f < 4; f++) {
        pollFrame(frames[f]);
        seen[f] = ZENT_BUTTON(1, 4);
    }
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[1], 2);
    EXPECT_EQ(seen[2], 2);
    EXPECT_EQ(seen[3], 0);
    EXPECT_EQ(players[1].lastButton[4], 2);
}

TEST(InputPolling, KeyboardAxesAndJoystickShowThrough)
{
    resetPlayers();
    PlayerInput& player = players[1];
    player.usekeyboard = 1;
    player.axisKey[1] = 75;
    player.axisKey[2] = 77;
    player.joystick = 1;
    player.jaxis[1] = 1;
    player.joyAxis[1] = 0.75f;

    pollFrame({75});
    EXPECT_EQ(player.keyAxis[1], -1.0f);
    EXPECT_EQ(player.axis[1], -1.0f);   // the keyboard wins when it gives a direction
    pollFrame({77});
    EXPECT_EQ(player.axis[1], 1.0f);
    pollFrame({75, 77});
    EXPECT_EQ(player.keyAxis[1], 0.0f);
    EXPECT_EQ(player.axis[1], 0.75f);   // both keys cancel out: the joystick shows through

    // An axis whose negative key is unbound is not updated at all.
    player.axisKey[3] = 0;
    player.axisKey[4] = 80;
    player.keyAxis[2] = 0.25f;
    pollFrame({80});
    EXPECT_EQ(player.keyAxis[2], 0.25f);
}

TEST(InputPolling, FixedKeysAndCancelSwapForPlayerOne)
{
    struct {
        int32_t cancelbutton;
        std::initializer_list<int> keys;
        int32_t b1, b2, b3;
    } cases[] = {
        {2, {28}, 1, 0, 0},          // Enter, Delete, Space back up buttons 1 to 3
        {2, {83}, 0, 1, 0},
        {2, {57}, 0, 0, 1},
        {1, {83}, 1, 0, 0},          // cancel on button 1: Delete reads as button 1...
        {1, {28}, 0, 1, 0},          // ...and Enter as button 2
        {3, {83}, 0, 0, 1},          // cancel on button 3: buttons 2 and 3 swap
        {3, {57}, 0, 1, 0},
    };
    for (auto& c : cases) {
        resetPlayers();
        players[1].usekeyboard = 1;   // no keys bound at all
        players[1].cancelbutton = c.cancelbutton;
        Keys keys(c.keys);
        foldKeyboard(keys.held);
        EXPECT_EQ(players[1].keyButton[1], c.b1) << "cancel " << c.cancelbutton;
        EXPECT_EQ(players[1].keyButton[2], c.b2) << "cancel " << c.cancelbutton;
        EXPECT_EQ(players[1].keyButton[3], c.b3) << "cancel " << c.cancelbutton;
        // Released again, the fixed keys let go even of unbound buttons.
        Keys none({});
        foldKeyboard(none.held);
        EXPECT_EQ(players[1].keyButton[1] + players[1].keyButton[2] + players[1].keyButton[3], 0);
    }

    // Player 2 has no fixed keys, and a player who does not use the keyboard reads none.
    resetPlayers();
    players[2].usekeyboard = 1;
    Keys enter({28});
    foldKeyboard(enter.held);
    EXPECT_EQ(players[2].keyButton[1], 0);
    EXPECT_EQ(players[1].keyButton[1], 0);
}

TEST(InputPolling, KeysBeyondTheKeyStateReadAsUp)
{
    resetPlayers();
    players[1].usekeyboard = 1;
    players[1].buttonKey[5] = 199;   // "HOME" as the table codes it
    players[1].axisKey[1] = 181;
    players[1].axisKey[2] = 210;
    Keys all({});
    memset(all.held, 1, sizeof all.held);
    foldKeyboard(all.held);
    EXPECT_EQ(players[1].keyButton[5], 0);
    EXPECT_EQ(players[1].keyAxis[1], 0.0f);
}

TEST(InputPolling, JoystickButtonsAndOutOfRangeMappings)
{
    resetPlayers();
    PlayerInput& player = players[3];
    player.joystick = 3;
    for (int b = 1; b <= 32; b++) player.jbutton[b] = b;
    player.jbutton[2] = 33;      // configured beyond the mask: unbound
    player.jbutton[3] = -1;
    player.jbutton[4] = 32;
    player.jaxis[1] = 40;        // configured beyond the table: unbound
    player.jaxis[2] = 9;         // axes 9 to 16 of the joystick always read 0
    player.joyAxis[1] = 0.5f;
    player.joyButtons = static_cast<int32_t>(0x80000007u);

    combinePlayerInput();
    EXPECT_EQ(player.button[1], 1);
    EXPECT_EQ(player.button[2], 0);
    EXPECT_EQ(player.button[3], 0);
    EXPECT_EQ(player.button[4], 1);   // bit 31
    EXPECT_EQ(player.axis[1], 0.0f);
    EXPECT_EQ(player.axis[2], 0.0f);
    combinePlayerInput();
    EXPECT_EQ(player.button[1], 2);

    // Players beyond the player count are not polled.
    playerCount = 2;
    player.joyButtons = 0;
    combinePlayerInput();
    EXPECT_EQ(player.button[1], 2);
}

TEST(InputQueries, PauseAndCancelForAnyPlayerAskOnlyJoystickPlayers)
{
    resetPlayers();
    for (int p = 1; p <= 4; p++) {
        players[p].pausebutton = 9;
        players[p].cancelbutton = 2;
    }
    players[1].button[9] = 1;         // keyboard player: not asked for -999
    players[3].joystick = 3;
    players[3].button[2] = 2;
    players[4].joystick = 4;
    players[4].button[9] = 2;
    EXPECT_EQ(ZENT_PAUSEBUTTON(-999), 2);
    EXPECT_EQ(ZENT_CANCELBUTTON(-999), 2);
    EXPECT_EQ(ZENT_PAUSEBUTTON(1), 1);
    EXPECT_EQ(ZENT_CANCELBUTTON(1), 0);
    players[4].button[9] = 0;
    EXPECT_EQ(ZENT_PAUSEBUTTON(-999), 0);
    playerCount = 3;
    players[4].button[9] = 1;
    EXPECT_EQ(ZENT_PAUSEBUTTON(-999), 0);   // only players 1 to playerCount
}

TEST(InputQueries, MouseQueries)
{
    engine = EngineState{};
    engine.mouseX = 12;
    engine.mouseY = 30;
    EXPECT_EQ(ZENT_MOUSEX(), 12);
    EXPECT_EQ(ZENT_MOUSEY(), -30);

    engine.mouseButtons = 1;
    engine.mouseClick(0) = 1;
    engine.mouseClick(-1) = 1;
    EXPECT_EQ(ZENT_MOUSEBUTTON(0), 1);
    EXPECT_EQ(ZENT_MOUSEBUTTON(0), 2);
    EXPECT_EQ(ZENT_MOUSEBUTTON(-1), 1);
    EXPECT_EQ(ZENT_MOUSEBUTTON(1), 0);
    EXPECT_EQ(ZENT_MOUSEBUTTON(7), 0);
    EXPECT_EQ(ZENT_MOUSEBUTTON(-2), 0);

    engine.mouseIdle = 10;
    EXPECT_EQ(ZENT_MOUSECLIP(), 0);
    ZENT_MOUSEHIDE();
    EXPECT_EQ(engine.mouseIdle, 240);
    EXPECT_EQ(ZENT_MOUSECLIP(), 1);
    EXPECT_EQ(ZENT_MOUSEBUTTON(0), 0);   // a hidden pointer reports no clicks

    ZENT_MOUSETOUCHSCREEN(5);
    EXPECT_EQ(engine.mouseTouchscreen, 1);
    ZENT_MOUSETOUCHSCREEN(0);
    EXPECT_EQ(engine.mouseTouchscreen, 0);
}

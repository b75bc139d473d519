// input_devices.cpp -- ZENT_INITINPUT, the joystick details read from sysfs,
// the per-player configuration sections and the key-name table.
#include "engine/input/input_devices.h"
#include "engine/input/rebinding.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "engine/audio/sound_library.h"
#include "engine/core/config_file.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/player_files.h"
#include "engine/core/string_utils.h"
#include "engine/platform/joystick.h"
#include "engine/platform/system.h"

namespace {

// NOTE: device names are one line of text; a stray file (binary, or far
// longer than a real device name) is cut at its first control character and
// at this length, so that it cannot flood the log or the menus.
constexpr size_t maxDeviceNameLength = 255;

std::string text(int32_t value) { return std::to_string(value); }

// Strips spaces and line ends from both ends and keeps those inside, so " Pad 1\r\n" becomes "Pad
// 1". Text made of nothing else gives an empty string.
std::string trimLine(const std::string& content)
{
    size_t first = content.find_first_not_of(" \r\n");
    if (first == std::string::npos) return "";
    size_t last = content.find_last_not_of(" \r\n");
    return content.substr(first, last - first + 1);
}

std::string deviceNameFrom(const std::string& content)
{
    // Trimming comes first, since a leading line feed would otherwise count as the first control
    // character and cut the whole name away.
    std::string name = trimLine(content);
    for (size_t i = 0; i < name.size(); i++) {
        // The cast keeps bytes from 128 up, as in UTF-8 names, from turning negative and passing
        // for control characters.
        if (static_cast<unsigned char>(name[i]) < 32) {
            name.resize(i);
            break;
        }
    }
    if (name.size() > maxDeviceNameLength) name.resize(maxDeviceNameLength);
    // Cutting may leave a blank at the new end, so the name is trimmed once more.
    return trimBlanks(name);
}

std::string readDeviceName(const std::string& path)
{
    if (!platformIsPlainFile(path)) return "";
    return deviceNameFrom(ZENT_LOADSTRING(path));
}

// The leading decimal digits of a sysfs value stand for a number other than 0.
bool leadingNumberIsNonZero(const std::string& content)
{
    // Looks at digits instead of converting them, so a value of any length cannot overflow. "007"
    // is true; "0" followed by a line feed is false.
    for (char c : content) {
        if (!isdigit(static_cast<unsigned char>(c))) break;
        if (c != '0') return true;
    }
    return false;
}

void readJoystickDetails(PlayerInput& player)
{
    // Players count joysticks from 1, the devices count from 0. If no device number is known, the
    // position serves instead, so joystick 1 becomes js0.
    int32_t n = joystickDeviceNumber(player.joystick - 1);
    if (n < 0) n = player.joystick - 1;
    player.jsNumber = n;
    std::string sysDevice = "/sys/class/input/js" + text(n) + "/device/";
    player.jsDevice = "/dev/input/js" + text(n);
    // The match is a bare entry name, which is why it can be appended to both the /dev/input/ and
    // the /sys/class/input/ path.
    std::string eventEntry = platformFirstMatch(sysDevice + "event*", false);
    player.eventDevice = "/dev/input/" + eventEntry;

    player.name = readDeviceName(sysDevice + "name");
    // The name is sought in order: the device's own file, its input:input* entry, SDL, and at last
    // a fixed text. Each later source is used only while the name is still empty.
    if (player.name.empty()) {
        std::string inputEntry = platformFirstMatch(sysDevice + "input:input*", false);
        if (!inputEntry.empty()) player.name = readDeviceName(sysDevice + inputEntry + "/name");
    }

    std::string ffPath = "/sys/class/input/" + eventEntry + "/device/capabilities/ff";
    player.forceFeedback = 0;
    // Without an event entry the path above names no device, so it is not tested at all.
    if (!eventEntry.empty() && platformIsPlainFile(ffPath) && leadingNumberIsNonZero(ZENT_LOADSTRING(ffPath))) {
        player.forceFeedback = 1;
    }
    // Comes after the detection so that the setting overrides whatever the device reports.
    if (rumbleEnabled == 0) {
        player.forceFeedback = 0;
        logDebug("Input : Rumble is disabled.");
    }

    if (sdlLibrary && sdlCalls.SDL_JoystickName && player.name.empty()) {
        const char* name = sdlCalls.SDL_JoystickName(n);
        // SDL may return null for the name; a name it does give passes through the same cleaning
        // as one read from a file.
        if (name) player.name = deviceNameFrom(name);
    }
    if (trimBlanks(player.name).empty()) player.name = "Unknown Joystick";
}

void logJoystick(const PlayerInput& player, int32_t p)
{
    logLine("Input: Player " + text(p) + " > Joystick " + text(player.joystick) + " : " + player.name);
    logLine("Input: " + player.jsDevice + "  Event: " + player.eventDevice +
            "  ForceFeedback: " + (player.forceFeedback == 1 ? "Yes" : "No"));
}

// Polls the device once and drops the values; only whether the query succeeded matters. The number
// counts from 1.
bool joystickAnswers(int32_t joystick)
{
    uint32_t buttons = 0;
    float axes[joystickAxes];
    return joystickQuery(joystick - 1, buttons, axes);
}

int32_t numberValue(const std::string& content, const std::string& section, const std::string& key,
                    const std::string& fallback)
{
    return roundToInt(textToNumber(INIGETSTRING(content, section, key, fallback)));
}

// A number of the file that names a device or a button: anything outside
// 0..highest names none, so that it is 0 from here on and no later sum on it
// can leave its type.
int32_t numberNaming(const std::string& content, const std::string& section, const std::string& key,
                     const std::string& fallback, int32_t highest)
{
    int32_t value = numberValue(content, section, key, fallback);
    // An entry out of range gives 0, not the fallback: 40 for jbutton3 with a highest of 32 yields
    // 0 rather than 3.
    return value < 0 || value > highest ? 0 : value;
}

void applyDefaultBindings(int32_t playerTotal)
{
    // Players from 3 on get no default keys.
    for (int32_t p = 1; p <= playerTotal && p <= 2; p++) applyDefaultKeys(p);
}

// One code can have several names, and some names share a code across keys, such as UP and NUM8
// with 72. Lookups by code therefore depend on the order of the table.
struct KeyName {
    const char* name;
    int32_t code;
};

// In table order; the first match wins.
const KeyName keyNames[] = {
    {"~", 41}, {"`", 41}, {"ESC", 1},
    {"1", 2}, {"2", 3}, {"3", 4}, {"4", 5}, {"5", 6}, {"6", 7}, {"7", 8}, {"8", 9}, {"9", 10}, {"0", 11},
    {"-", 12}, {"_", 12}, {"+", 13}, {"=", 13}, {"\\", 43}, {"|", 43},
    {"BACKSPACE", 14}, {"TAB", 15}, {"CAPSLOCK", 58}, {"CAPS", 58}, {"SHIFT", 42}, {"LSHIFT", 42},
    {"CONTROL", 29}, {"LCONTROL", 29}, {"LCTRL", 29}, {"ALT", 56}, {"LALT", 56}, {"SPACE", 57}, {" ", 57},
    {"RALT", 184}, {"RCTRL", 157}, {"RCONTROL", 157}, {"RSHIFT", 54}, {"ENTER", 28},
    {"Q", 16}, {"W", 17}, {"E", 18}, {"R", 19}, {"T", 20}, {"Y", 21}, {"U", 22}, {"I", 23}, {"O", 24}, {"P", 25},
    {"[", 26}, {"{ ", 26}, {"]", 27}, {"}", 27},
    {"A", 30}, {"S", 31}, {"D", 32}, {"F", 33}, {"G", 34}, {"H", 35}, {"J", 36}, {"K", 37}, {"L", 38},
    {":", 39}, {";", 39}, {"\"", 40}, {"'", 40},
    {"Z", 44}, {"X", 45}, {"C", 46}, {"V", 47}, {"B", 48}, {"N", 49}, {"M", 50},
    {"<", 51}, {",", 51}, {">", 52}, {".", 52}, {"?", 53}, {"/", 53},
    {"F1", 59}, {"F2", 60}, {"F3", 61}, {"F4", 62}, {"F5", 63}, {"F6", 64}, {"F7", 65}, {"F8", 66}, {"F9", 67},
    {"F10", 68}, {"F11", 87}, {"F12", 88},
    {"INSERT", 210}, {"INS", 210}, {"DELETE", 211}, {"DEL", 211}, {"HOME", 199}, {"END", 207},
    {"PGUP", 201}, {"PAGEUP", 201}, {"PGDOWN", 209}, {"PAGEDOWN", 209},
    {"LEFT", 75}, {"RIGHT", 77}, {"UP", 72}, {"DOWN", 80},
    {"NUMLOCK", 69}, {"NUM LOCK", 69}, {"NUM/", 181}, {"NUM*", 55}, {"NUM-", 74},
    {"NUM7", 71}, {"NUM8", 72}, {"NUM9", 73}, {"NUM4", 75}, {"NUM5", 76}, {"NUM6", 77},
    {"NUM1", 79}, {"NUM2", 80}, {"NUM3", 81}, {"NUMINS", 82}, {"NUMINSERT", 82}, {"NUM+", 78},
    {"NUMENTER", 156},
};

}  // namespace

void attachJoystick(int32_t p, int32_t joystick)
{
    // The range is tested first because p indexes players. When the joystick does not answer, the
    // player's current settings stay untouched.
    if (p < 1 || p > maxPlayers || !joystickAnswers(joystick)) return;
    PlayerInput& player = players[p];
    player.joystick = joystick;
    // Every button and axis starts out mapped to itself. The settings file is not consulted here,
    // and the player's keyboard keys are kept.
    for (int b = 1; b <= 32; b++) player.jbutton[b] = b;
    for (int a = 1; a <= 16; a++) player.jaxis[a] = a;
    player.pausebutton = 9;
    player.cancelbutton = 2;
    readJoystickDetails(player);
    logJoystick(player, p);
}

void applyDefaultKeys(int32_t p)
{
    if (p < 1 || p > maxPlayers) return;
    PlayerInput& player = players[p];
    // Old keys are cleared for any valid player, but only players 1 and 2 get new ones. For the
    // others this call leaves no keys bound and usekeyboard as it was.
    for (int32_t& key : player.buttonKey) key = 0;
    for (int32_t& key : player.axisKey) key = 0;
    if (p == 1) {
        player.usekeyboard = 1;
        // By the key table these are , . / L ; and ' for buttons 1 to 6. Element 0 of buttonKey
        // and axisKey is not assigned a key, hence the + 1.
        const int32_t oneButtons[] = {51, 52, 53, 38, 39, 40};
        for (int b = 0; b < 6; b++) player.buttonKey[b + 1] = oneButtons[b];
        // Left, right, up, down: the order applyInputConfiguration also relies on when it fills
        // axisKey.
        const int32_t oneAxes[] = {75, 77, 72, 80};
        for (int k = 0; k < 4; k++) player.axisKey[k + 1] = oneAxes[k];
    } else if (p == 2) {
        player.usekeyboard = 1;
        // Z, X and C; the directions below are A, D, W and S.
        const int32_t twoButtons[] = {44, 45, 46};
        for (int b = 0; b < 3; b++) player.buttonKey[b + 1] = twoButtons[b];
        const int32_t twoAxes[] = {30, 32, 17, 31};
        for (int k = 0; k < 4; k++) player.axisKey[k + 1] = twoAxes[k];
    }
}

std::string keyConfigName(int32_t code)
{
    // NOTE: a value that starts with a double quote loses its first and last
    // characters when read, and a "[" anywhere ends the section for the keys
    // below it; those keys are kept under the names the reader gives back
    // the same code for.
    if (code == 40) return "'";
    // The reader strips the quotes and leaves a brace followed by a space, which is exactly how
    // the table spells code 26. Without the quotes the space could be lost and the name would not
    // match.
    if (code == 26) return "\"{ \"";
    if (code == 27) return "}";
    // Codes above 127 get no name here even when the table has one, such as 210 for INSERT.
    if (code <= 0 || code > 127) return "";
    // The key's own character rather than its shifted one ("," not "<").
    static const std::string shifted[] = {"~", "_", "+", "|", ":", "<", ">", "?"};
    std::string found;
    for (const KeyName& key : keyNames) {
        if (key.code != code) continue;
        // For code 51 the table lists "<" first; it is only remembered, and the "," after it is
        // returned.
        if (std::find(std::begin(shifted), std::end(shifted), key.name) == std::end(shifted)) return key.name;
        if (found.empty()) found = key.name;
    }
    return found;
}

// Rewrites the caller's string in upper case, then needs an exact match of the whole name: "up"
// gives 72. An unknown name gives 0, the value that stands for no key.
int32_t ZENT_SCANCODE(std::string& name)
{
    name = upperCase(name);
    for (const KeyName& key : keyNames) {
        if (name == key.name) return key.code;
    }
    return 0;
}

// Makes a label for people to read, not a name for the settings file: "Page Up" for 73 is not a
// spelling ZENT_SCANCODE knows. keyConfigName gives the names that can be read back.
std::string keyLabel(int32_t code)
{
    if (code == 0) return "";
    // The character keys' rows, from the scan code of each row's first key.
    struct Row {
        int32_t first;
        const char* keys;
    };
    static const Row rows[] = {{2, "1234567890-="}, {16, "QWERTYUIOP[]"}, {30, "ASDFGHJKL;'`"}, {43, "\\ZXCVBNM,./"}};
    for (const Row& row : rows) {
        const int32_t length = static_cast<int32_t>(std::char_traits<char>::length(row.keys));
        // The offset into the row picks the character: code 18 lies in the row starting at 16,
        // offset 2, which is E. The rows cover 2-13, 16-27, 30-41 and 43-53 and do not overlap.
        if (code >= row.first && code < row.first + length) return std::string(1, row.keys[code - row.first]);
    }
    struct Named {
        int32_t code;
        const char* label;
    };
    static const Named named[] = {
        {1, "Esc"},       {14, "Backspace"}, {15, "Tab"},      {28, "Enter"},      {29, "Ctrl"},
        {42, "Shift"},    {54, "Shift"},     {56, "Alt"},      {57, "Space"},      {58, "Caps Lock"},
        {71, "Home"},     {72, "Up"},        {73, "Page Up"},  {74, "Num -"},      {75, "Left"},
        {76, "Num 5"},    {77, "Right"},     {78, "Num +"},    {79, "End"},        {80, "Down"},
        {81, "Page Down"}, {82, "Insert"},   {83, "Delete"},   {87, "F11"},        {88, "F12"},
    };
    for (const Named& key : named) {
        if (key.code == code) return key.label;
    }
    // 59 gives F1 and 68 gives F10. F11 and F12 do not continue this run of codes and so stand in
    // the table above.
    if (code >= 59 && code <= 68) return "F" + std::to_string(code - 58);
    // Codes without a label still show something, such as "key 210".
    return "key " + std::to_string(code);
}

void applyInputConfiguration(const std::string& content, int32_t playerTotal)
{
    for (int32_t p = 1; p <= playerTotal; p++) {
        // The index is not checked here, so playerTotal must not exceed maxPlayers; ZENT_INITINPUT
        // passes its limited count.
        PlayerInput& player = players[p];
        std::string section = "P" + text(p) + "INPUT";

        // Without an entry, player p asks for joystick p. An entry of 0 or beyond maxJoysticks
        // selects none.
        player.joystick = numberNaming(content, section, "usegamepad", text(p), maxJoysticks);
        if (player.joystick != 0) {
            if (!joystickAnswers(player.joystick)) {
                player.joystick = 0;
                player.name = "Keyboard " + text(p);
            } else {
                readJoystickDetails(player);
                logJoystick(player, p);
                for (int b = 1; b <= 32; b++) {
                    player.jbutton[b] = numberNaming(content, section, "jbutton" + text(b), text(b), 32);
                }
                for (int a = 1; a <= 16; a++) {
                    player.jaxis[a] = numberNaming(content, section, "jaxis" + text(a), text(a), 16);
                }
                player.pausebutton = numberNaming(content, section, "pausebutton", "9", 32);
                player.cancelbutton = numberNaming(content, section, "cancelbutton", "2", 32);
                // numberNaming turns a bad entry into 0, which would leave no pause or cancel
                // button, so both return to their defaults. The jbutton and jaxis entries keep
                // their 0.
                if (player.pausebutton < 1) player.pausebutton = 9;
                if (player.cancelbutton < 1) player.cancelbutton = 2;
            }
        }

        // The current value is the fallback, so a file without this entry changes nothing.
        player.usekeyboard = numberValue(content, section, "usekeyboard", text(player.usekeyboard));

        for (int b = 1; b <= 32; b++) {
            std::string key = INIGETSTRING(content, section, "button" + text(b), "none");
            // "none" stands both for a missing entry and for one written that way, and in either
            // case the default key stays. A name ZENT_SCANCODE does not know gives 0 and so
            // removes the key.
            if (key != "none") player.buttonKey[b] = ZENT_SCANCODE(key);
        }
        static const char* const directions[] = {"left", "right", "up", "down"};
        for (int k = 0; k < 4; k++) {
            std::string key = INIGETSTRING(content, section, directions[k], "none");
            if (key != "none") player.axisKey[k + 1] = ZENT_SCANCODE(key);
        }
    }
}

// Builds the player table in layers: empty records, then joystick p for player p where one
// answers, then the default keys, and last the settings file, which overrides what came before.
// The order matters, since applyDefaultKeys clears the keys and would wipe out what the file had
// set.
void ZENT_INITINPUT(int32_t& playerTotal, int32_t& buttons, int32_t& axes)
{
    (void)buttons;
    (void)axes;
    // Once started, a further call changes nothing; inputStarted must leave 1 before the table can
    // be built again.
    if (inputStarted == 1) {
        logDebug("Input : Already started. Aborting.");
        return;
    }
    // Limits the count to 1..maxPlayers in a local copy; the caller's variable is not corrected.
    int32_t total = playerTotal < 1 ? 1 : (playerTotal > maxPlayers ? maxPlayers : playerTotal);

    for (PlayerInput& player : players) player = PlayerInput{};
    inputStarted = 1;
    joysticksFound = 0;
    // The devices are looked for afresh with every build of the table.
    joystickRescan();

    for (int32_t p = 1; p <= total; p++) {
        PlayerInput& player = players[p];
        player.joystick = p;
        player.pausebutton = 9;
        player.cancelbutton = 2;
        if (!joystickAnswers(player.joystick)) {
            player.joystick = 0;
            player.name = "Keyboard " + text(p);
        } else {
            // Counts only joysticks that answer among the first total ones, so further devices do
            // not appear in the number logged below.
            joysticksFound++;
            for (int b = 1; b <= 32; b++) player.jbutton[b] = b;
            for (int a = 1; a <= 16; a++) player.jaxis[a] = a;
        }
        if (player.joystick != 0) {
            readJoystickDetails(player);
            logJoystick(player, p);
        } else {
            logLine("Input: Player " + text(p) + " > Keyboard");
        }
    }
    logLine("Input: " + text(joysticksFound) + " joystick(s) detected.");

    applyDefaultBindings(total);

    std::string content = loadSettings("Input", false);
    // With no settings text the detected joysticks and default keys stand as they are.
    if (!content.empty()) applyInputConfiguration(content, total);
}

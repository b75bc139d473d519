// Joysticks on a fake device tree: the input set-up's probe, names, event
// devices and force feedback from sysfs, the [PnINPUT] sections, and polling
// js_event records, including a device that goes away.
//
// Each test program runs in a private mount namespace of its own: /dev gets
// an overlay with an empty input/ folder and /sys/class/input a fresh tmpfs.
// The fake js devices are FIFOs the test writes js_event records into; the
// two joystick ioctls are answered (and recorded) by the ioctl defined below,
// which the program's own calls reach before the C library's.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <sched.h>
#include <stdarg.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/sound_library.h"
#include "engine/core/engine_state.h"
#include "engine/input/input_devices.h"
#include "engine/input/input_polling.h"
#include "engine/input/pad_watch.h"
#include "engine/input/rumble.h"
#include "engine/core/screen_note.h"
#include "engine/platform/system.h"
#include "engine/input/player_input.h"
#include "engine/platform/joystick.h"
#include "log_capture.h"
#include "test_support.h"

namespace {

struct FakeCounts {
    unsigned char axes, buttons;
};
std::mutex fakeLock;
std::map<std::string, FakeCounts> fakeJoysticks;   // device path -> counts
std::vector<std::pair<std::string, unsigned long>> ioctlCalls;

std::string pathOfFd(int fd)
{
    char link[PATH_MAX] = {};
    ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
    return n > 0 ? std::string(link, static_cast<size_t>(n)) : "";
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list list;
    va_start(list, request);
    void* argument = va_arg(list, void*);
    va_end(list);
    std::string path = pathOfFd(fd);
    {
        std::lock_guard<std::mutex> hold(fakeLock);
        auto found = fakeJoysticks.find(path);
        if (found != fakeJoysticks.end()) {
            ioctlCalls.emplace_back(path, request);
            if (request == 0x80016a11ul) {          // JSIOCGAXES
                *static_cast<unsigned char*>(argument) = found->second.axes;
                return 0;
            }
            if (request == 0x80016a12ul) {          // JSIOCGBUTTONS
                *static_cast<unsigned char*>(argument) = found->second.buttons;
                return 0;
            }
            errno = ENOTTY;
            return -1;
        }
    }
    using RealIoctl = int (*)(int, unsigned long, void*);
    static auto real = reinterpret_cast<RealIoctl>(dlsym(RTLD_NEXT, "ioctl"));
    return real(fd, request, argument);
}

namespace {

bool enterPrivateTree(std::string& why)
{
    static int state = 0;   // 0 not tried, 1 ready, -1 failed
    static std::string reason;
    if (state == 0) {
        state = -1;
        std::string top = makeTempDir();
        mkdir((top + "/upper").c_str(), 0755);
        mkdir((top + "/work").c_str(), 0755);
        std::string options = "lowerdir=/dev,upperdir=" + top + "/upper,workdir=" + top + "/work";
        if (unshare(CLONE_NEWNS) != 0) reason = "unshare: " + std::string(strerror(errno));
        else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) reason = "private mounts";
        else if (mount("overlay", "/dev", "overlay", 0, options.c_str()) != 0) reason = "overlay on /dev";
        else if (mkdir("/dev/input", 0755) != 0 && errno != EEXIST) reason = "mkdir /dev/input";
        else state = 1;
    }
    why = reason;
    return state == 1;
}

js_event jsEvent(uint8_t type, uint8_t number, int16_t value)
{
    js_event event{};
    event.type = type;
    event.number = number;
    event.value = value;
    return event;
}

class FakeDevices : public ::testing::Test {
protected:
    std::vector<int> writers;
    std::string folder;

    void SetUp() override
    {
        std::string why;
        if (!enterPrivateTree(why)) GTEST_SKIP() << "no private device tree here: " << why;
        umount2("/dev/input", MNT_DETACH);
        umount2("/sys/class/input", MNT_DETACH);
        ASSERT_EQ(mount("tmpfs", "/dev/input", "tmpfs", 0, "mode=755"), 0);
        ASSERT_EQ(mount("tmpfs", "/sys/class/input", "tmpfs", 0, "mode=755"), 0);
        {
            std::lock_guard<std::mutex> hold(fakeLock);
            fakeJoysticks.clear();
            ioctlCalls.clear();
        }
        folder = makeTempDir();
        configPath = folder + "/vokri.conf";
        inputStarted = 0;
        rumbleEnabled = 1;
        playerCount = 4;
    }

    void TearDown() override
    {
        for (int fd : writers) close(fd);
        joystickRescan();
        removeTree(folder);
    }

    // A joystick device /dev/input/js<n> with its counts; returns the end the
    // test writes js_event records into.
    int addJoystick(int n, unsigned char axes, unsigned char buttons, const std::vector<js_event>& initial = {})
    {
        std::string path = "/dev/input/js" + std::to_string(n);
        EXPECT_EQ(mkfifo(path.c_str(), 0644), 0);
        int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        writers.push_back(fd);
        {
            std::lock_guard<std::mutex> hold(fakeLock);
            fakeJoysticks[path] = {axes, buttons};
        }
        send(fd, initial);
        return fd;
    }

    static void send(int fd, const std::vector<js_event>& events)
    {
        if (!events.empty()) {
            ssize_t size = static_cast<ssize_t>(events.size() * sizeof(js_event));
            EXPECT_EQ(write(fd, events.data(), static_cast<size_t>(size)), size);
        }
    }

    // sysfs entries of js<n>: its device folder with a name file (when
    // `name` is given), an event entry and that event device's ff capabilities.
    static void addSysfs(int n, const char* name, int event, const char* ff)
    {
        std::string device = "/sys/class/input/js" + std::to_string(n) + "/device";
        std::filesystem::create_directories(device);
        if (name) writeFile(device + "/name", name);
        if (event >= 0) {
            std::string entry = "event" + std::to_string(event);
            std::filesystem::create_directories(device + "/" + entry);
            std::string caps = "/sys/class/input/" + entry + "/device/capabilities";
            std::filesystem::create_directories(caps);
            if (ff) writeFile(caps + "/ff", ff);
        }
    }

    static void initInput(int32_t total = 4)
    {
        int32_t buttons = 32, axes = 16;
        ZENT_INITINPUT(total, buttons, axes);
    }
};

std::string logLines(const std::string& text, const char* prefix)
{
    std::string out;
    for (const std::string& line : splitLines(text)) {
        if (line.rfind(prefix, 0) == 0) out += line + "\n";
    }
    return out;
}

}  // namespace

TEST_F(FakeDevices, NoJoystickMeansFourKeyboardPlayers)
{
    LogCapture log;
    initInput();
    EXPECT_EQ(logLines(log.text(), "Input"),
              "Input: Player 1 > Keyboard\nInput: Player 2 > Keyboard\nInput: Player 3 > Keyboard\n"
              "Input: Player 4 > Keyboard\nInput: 0 joystick(s) detected.\n");
    for (int p = 1; p <= 4; p++) {
        EXPECT_EQ(players[p].name, "Keyboard " + std::to_string(p));
        EXPECT_EQ(players[p].joystick, 0);
        EXPECT_EQ(players[p].pausebutton, 9);
        EXPECT_EQ(players[p].cancelbutton, 2);
    }
    // Default bindings: players 1 and 2 on the keyboard, 3 and 4 without keys.
    EXPECT_EQ(players[1].usekeyboard, 1);
    EXPECT_EQ(std::vector<int32_t>(players[1].buttonKey + 1, players[1].buttonKey + 8),
              (std::vector<int32_t>{51, 52, 53, 38, 39, 40, 0}));
    EXPECT_EQ(std::vector<int32_t>(players[1].axisKey + 1, players[1].axisKey + 5),
              (std::vector<int32_t>{75, 77, 72, 80}));
    EXPECT_EQ(std::vector<int32_t>(players[2].buttonKey + 1, players[2].buttonKey + 5),
              (std::vector<int32_t>{44, 45, 46, 0}));
    EXPECT_EQ(std::vector<int32_t>(players[2].axisKey + 1, players[2].axisKey + 5),
              (std::vector<int32_t>{30, 32, 17, 31}));
    EXPECT_EQ(players[3].usekeyboard, 0);
    EXPECT_EQ(players[3].buttonKey[1], 0);

    // Built once: a second call changes nothing until ZENT_CLEAR resets it.
    players[1].buttonKey[1] = 99;
    initInput();
    EXPECT_EQ(players[1].buttonKey[1], 99);

    // With one player, player 2 gets no keys.
    inputStarted = 0;
    initInput(1);
    EXPECT_EQ(players[2].usekeyboard, 0);
    EXPECT_EQ(players[2].buttonKey[1], 0);
    EXPECT_EQ(players[2].name, "");
}

TEST_F(FakeDevices, JoysticksFoundWithNamesEventsAndForceFeedback)
{
    addJoystick(0, 2, 10);
    addJoystick(1, 6, 12);
    addSysfs(0, "  Pad One \r\n", 3, "107030000 0\n");
    // No name file in the device folder: the input:input entry has it.
    addSysfs(1, nullptr, 7, "0\n");
    std::filesystem::create_directories("/sys/class/input/js1/device/input:input7");
    writeFile("/sys/class/input/js1/device/input:input7/name", "Second Pad\n");

    LogCapture log;
    initInput();
    EXPECT_EQ(logLines(log.text(), "Input"),
              "Input: Player 1 > Joystick 1 : Pad One\n"
              "Input: /dev/input/js0  Event: /dev/input/event3  ForceFeedback: Yes\n"
              "Input: Player 2 > Joystick 2 : Second Pad\n"
              "Input: /dev/input/js1  Event: /dev/input/event7  ForceFeedback: No\n"
              "Input: Player 3 > Keyboard\nInput: Player 4 > Keyboard\nInput: 2 joystick(s) detected.\n");
    EXPECT_EQ(joysticksFound, 2);
    EXPECT_EQ(players[1].jbutton[32], 32);
    EXPECT_EQ(players[1].jaxis[16], 16);
    EXPECT_EQ(players[3].jbutton[1], 0);

    // Both devices were asked for their axis and button counts with the
    // joystick interface's own request numbers.
    std::lock_guard<std::mutex> hold(fakeLock);
    std::vector<std::pair<std::string, unsigned long>> expected = {
        {"/dev/input/js0", JSIOCGAXES}, {"/dev/input/js0", JSIOCGBUTTONS},
        {"/dev/input/js1", JSIOCGAXES}, {"/dev/input/js1", JSIOCGBUTTONS},
    };
    EXPECT_EQ(ioctlCalls, expected);
    EXPECT_EQ(JSIOCGAXES, 0x80016a11ul);
    EXPECT_EQ(JSIOCGBUTTONS, 0x80016a12ul);
}

TEST_F(FakeDevices, DeviceDetailFallbacksAndBadFiles)
{
    struct {
        std::string nameFile;
        const char* ff;
        int32_t rumble;
        std::string name;
        int32_t forceFeedback;
    } cases[] = {
        {"", "0\n", 1, "Unknown Joystick", 0},                       // no name anywhere
        {"   \r\n", "", 1, "Unknown Joystick", 0},                     // blank name, empty ff
        {"Rumbler\n", "1 0", 0, "Rumbler", 0},                          // -norumble
        {std::string(1 << 20, 'x'), "ffff0000 0", 1, std::string(255, 'x'), 0},
        {std::string("Pad\0\x01\xff garbage", 14), "12", 1, "Pad", 1},  // binary: cut at the first control byte
        {std::string("\x01\x02\x03", 3), "7", 1, "Unknown Joystick", 1},
    };
    for (auto& c : cases) {
        TearDown();
        SetUp();
        rumbleEnabled = c.rumble;
        addJoystick(0, 2, 4);
        addSysfs(0, c.nameFile.empty() ? nullptr : c.nameFile.c_str(), 2, c.ff);
        if (!c.nameFile.empty()) writeFile("/sys/class/input/js0/device/name", c.nameFile);
        LogCapture log(true);
        initInput();
        EXPECT_EQ(players[1].name, c.name) << c.name.size();
        EXPECT_EQ(players[1].forceFeedback, c.forceFeedback) << c.name;
        EXPECT_EQ(log.text().find("Input : Rumble is disabled.") != std::string::npos, c.rumble == 0);
    }

    // Without sysfs entries at all, the sound library's name is taken.
    TearDown();
    SetUp();
    addJoystick(0, 2, 4);
    sdlCalls.SDL_JoystickName = [](int index) -> const char* { return index == 0 ? "From SDL" : nullptr; };
    initInput();
    EXPECT_EQ(players[1].name, "Unknown Joystick");   // the sound library is not loaded
    static int stand_in = 0;
    sdlLibrary = &stand_in;
    inputStarted = 0;
    initInput();
    sdlLibrary = nullptr;
    sdlCalls.SDL_JoystickName = nullptr;
    EXPECT_EQ(players[1].name, "From SDL");
    EXPECT_EQ(players[1].eventDevice, "/dev/input/");
    EXPECT_EQ(players[1].forceFeedback, 0);
}

TEST_F(FakeDevices, PollingReadsEventsAndSurvivesAVanishedDevice)
{
    int pad = addJoystick(0, 3, 8,
                          {jsEvent(JS_EVENT_AXIS | JS_EVENT_INIT, 0, -32767), jsEvent(JS_EVENT_AXIS | JS_EVENT_INIT, 1, 0),
                           jsEvent(JS_EVENT_AXIS | JS_EVENT_INIT, 2, 16384), jsEvent(JS_EVENT_BUTTON | JS_EVENT_INIT, 0, 0)});
    initInput();
    playerCount = 4;
    // Keyboard quiet: player 1's keyboard gives nothing this time.
    uint8_t none[128] = {};
    foldKeyboard(none);
    ZENT_POLLINPUT();
    PlayerInput& one = players[1];
    EXPECT_FLOAT_EQ(one.joyAxis[1], -1.0f);
    EXPECT_FLOAT_EQ(one.joyAxis[3], 16384.0f / 32767.0f);
    EXPECT_EQ(one.joyAxis[4], 0.0f);           // axes the device lacks read 0
    EXPECT_FLOAT_EQ(static_cast<float>(ZENT_AXIS(1, 1, 0.5f)), -1.0f);
    EXPECT_EQ(ZENT_AXISDIR(1, 0.5f), 7);
    EXPECT_EQ(ZENT_BUTTON(1, 1), 0);

    // Button 1 down over three polls, then up; a button beyond the device's
    // count is ignored. A record split over two writes is put back together.
    js_event down = jsEvent(JS_EVENT_BUTTON, 0, 1);
    auto* bytes = reinterpret_cast<const char*>(&down);
    ASSERT_EQ(write(pad, bytes, 3), 3);
    ZENT_POLLINPUT();
    EXPECT_EQ(ZENT_BUTTON(1, 1), 0);
    ASSERT_EQ(write(pad, bytes + 3, sizeof down - 3), static_cast<ssize_t>(sizeof down - 3));
    send(pad, {jsEvent(JS_EVENT_BUTTON, 20, 1)});
    ZENT_POLLINPUT();
    EXPECT_EQ(ZENT_BUTTON(1, 1), 1);
    EXPECT_EQ(ZENT_BUTTON(1, 21), 0);
    ZENT_POLLINPUT();
    EXPECT_EQ(ZENT_BUTTON(1, 1), 2);
    send(pad, {jsEvent(JS_EVENT_BUTTON, 0, 0), jsEvent(JS_EVENT_AXIS, 0, 0)});
    ZENT_POLLINPUT();
    EXPECT_EQ(ZENT_BUTTON(1, 1), 0);
    EXPECT_EQ(ZENT_AXISDIR(1, 0.5f), 0);

    // The device goes away while its button is down: the player reads as idle.
    send(pad, {jsEvent(JS_EVENT_BUTTON, 1, 1)});
    ZENT_POLLINPUT();
    EXPECT_EQ(ZENT_BUTTON(1, 2), 1);
    close(pad);
    writers.clear();
    for (int i = 0; i < 3; i++) ZENT_POLLINPUT();
    EXPECT_EQ(ZENT_BUTTON(1, -1), 0);
    EXPECT_EQ(one.joyAxis[1], 0.0f);
    EXPECT_EQ(one.joystick, 1);
}

TEST_F(FakeDevices, PlayerSectionsOfTheConfigurationFile)
{
    addJoystick(0, 2, 12);
    addJoystick(1, 2, 12);
    addSysfs(0, "First\n", 1, "0");
    addSysfs(1, "Second\n", 2, "0");
    writeFile(configPath,
              "[CONFIG]\r\nfullscreen=off\r\n"
              "[P1INPUT]\r\nusegamepad=2\r\njbutton1=99\r\njbutton2=5\r\njaxis1=40\r\npausebutton=0\r\n"
              "cancelbutton=-3\r\nbutton1=none\r\nbutton2=space\r\nbutton3=nosuchkey\r\nbutton4=NONE\r\n"
              "left=a\r\nright=d\r\n"
              "[P2INPUT]\r\nusegamepad=0\r\nusekeyboard=0\r\npausebutton=0\r\n"
              "[P3INPUT]\r\nusegamepad=7\r\nusekeyboard=1\r\nbutton1=enter\r\n");
    LogCapture log;
    initInput();
    std::string input = logLines(log.text(), "Input");
    EXPECT_NE(input.find("Input : Loading settings from " + configPath + "\n"), std::string::npos);
    // The second probe logs player 1's new joystick without counting it again.
    EXPECT_NE(input.find("Input: 2 joystick(s) detected.\nInput : Loading settings from " + configPath +
                         "\nInput: Player 1 > Joystick 2 : Second\n"
                         "Input: /dev/input/js1  Event: /dev/input/event2  ForceFeedback: No\n"),
              std::string::npos)
        << input;

    PlayerInput& one = players[1];
    EXPECT_EQ(one.joystick, 2);
    EXPECT_EQ(one.jbutton[1], 0);   // beyond the 32 buttons: none
    EXPECT_EQ(one.jbutton[2], 5);
    EXPECT_EQ(one.jbutton[3], 3);
    EXPECT_EQ(one.jaxis[1], 0);     // beyond the 16 axes: none
    EXPECT_EQ(one.pausebutton, 9);
    EXPECT_EQ(one.cancelbutton, 2);
    EXPECT_EQ(one.buttonKey[1], 51);   // "none": the default stays
    EXPECT_EQ(one.buttonKey[2], 57);   // "space" is upper-cased first
    EXPECT_EQ(one.buttonKey[3], 0);    // not a key name: unbound
    EXPECT_EQ(one.buttonKey[4], 0);    // "NONE" is not "none"
    EXPECT_EQ(one.buttonKey[5], 39);   // missing key: the default stays
    EXPECT_EQ(one.axisKey[1], 30);
    EXPECT_EQ(one.axisKey[2], 32);
    EXPECT_EQ(one.axisKey[3], 72);

    EXPECT_EQ(players[2].joystick, 0);
    EXPECT_EQ(players[2].usekeyboard, 0);
    EXPECT_EQ(players[2].pausebutton, 9);   // keyboard-only: not read
    EXPECT_EQ(players[3].joystick, 0);
    EXPECT_EQ(players[3].name, "Keyboard 3");
    EXPECT_EQ(players[3].usekeyboard, 1);
    EXPECT_EQ(players[3].buttonKey[1], 28);

    // Configured numbers beyond the tables read as unbound when polled.
    send(writers[1], {jsEvent(JS_EVENT_BUTTON, 4, 1), jsEvent(JS_EVENT_AXIS, 0, 32767)});
    uint8_t none[128] = {};
    foldKeyboard(none);
    ZENT_POLLINPUT();
    EXPECT_EQ(ZENT_BUTTON(1, 1), 0);
    EXPECT_EQ(ZENT_BUTTON(1, 2), 1);
    EXPECT_EQ(ZENT_AXIS(1, 1, 0), 0.0);
}

// Numbers of the player sections far outside what they name are taken as
// naming nothing when they are read (a joystick number of INT_MIN once led to
// a sum that overflowed): no joystick, no button, no axis, the default pause
// and cancel buttons.
TEST_F(FakeDevices, PlayerSectionNumbersBeyondTheirRangesNameNothing)
{
    addJoystick(0, 2, 12);
    addSysfs(0, "First\n", 1, "0");
    writeFile(configPath,
              "[P1INPUT]\r\nusegamepad=1\r\njbutton3=-1e40\r\njbutton4=33\r\njbutton5=32\r\njaxis2=99999999999\r\n"
              "jaxis3=17\r\njaxis4=16\r\npausebutton=4e9\r\ncancelbutton=1e300\r\n"
              "[P2INPUT]\r\nusegamepad=-1e111\r\n"
              "[P3INPUT]\r\nusegamepad=1e111\r\n"
              "[P4INPUT]\r\nusegamepad=17\r\n");
    LogCapture log;
    initInput();
    const PlayerInput& one = players[1];
    EXPECT_EQ(one.joystick, 1);
    EXPECT_EQ(one.jbutton[3], 0);
    EXPECT_EQ(one.jbutton[4], 0);
    EXPECT_EQ(one.jbutton[5], 32);
    EXPECT_EQ(one.jaxis[2], 0);
    EXPECT_EQ(one.jaxis[3], 0);
    EXPECT_EQ(one.jaxis[4], 16);
    EXPECT_EQ(one.pausebutton, 9);
    EXPECT_EQ(one.cancelbutton, 2);
    for (int p = 2; p <= 4; p++) {
        EXPECT_EQ(players[p].joystick, 0) << p;
        EXPECT_EQ(players[p].name, "Keyboard " + std::to_string(p)) << p;
    }
    ZENT_POLLINPUT();
    EXPECT_EQ(ZENT_PAUSEBUTTON(-999), 0);
}

TEST_F(FakeDevices, OldDeviceNamesAreSearchedAfterTheInputFolder)
{
    // Only /dev/js0 exists: it becomes device index 0.
    ASSERT_EQ(mkfifo("/dev/js0", 0644), 0);
    int fd = open("/dev/js0", O_RDWR | O_CLOEXEC);
    writers.push_back(fd);
    {
        std::lock_guard<std::mutex> hold(fakeLock);
        fakeJoysticks["/dev/js0"] = {2, 2};
    }
    send(fd, {jsEvent(JS_EVENT_BUTTON | JS_EVENT_INIT, 1, 1)});
    joystickRescan();
    uint32_t buttons = 0;
    float axes[joystickAxes];
    EXPECT_TRUE(joystickQuery(0, buttons, axes));
    EXPECT_EQ(buttons, 2u);
    EXPECT_EQ(axes[2], missingAxis);
    EXPECT_FALSE(joystickQuery(1, buttons, axes));
    EXPECT_FALSE(joystickQuery(16, buttons, axes));
    unlink("/dev/js0");
}

namespace {

std::vector<int32_t> rumbled;
int32_t recordRumble(int32_t joystick, int32_t, int32_t, int32_t)
{
    rumbled.push_back(joystick);
    return 0;
}

// The next look of the watcher, which looks once a second.
void nextLook()
{
    platformSleep(1100);
    watchPads();
}

}  // namespace

TEST_F(FakeDevices, PadsPluggedInAndPulledOutWhileTheGameRuns)
{
    initInput();
    resetPadWatch();
    watchPads();   // the first look: no pads
    EXPECT_EQ(players[1].joystick, 0);

    // A pad appears as js2 (js0 and js1 are gone): player 1 gets it, a note
    // names it, and rumble goes to its device.
    int pad = addJoystick(2, 2, 10);
    addSysfs(2, "Hot Pad", 5, "1\n");
    watchPads();   // within the second: not looked at yet
    EXPECT_EQ(players[1].joystick, 0);
    nextLook();
    EXPECT_EQ(players[1].joystick, 1);
    EXPECT_EQ(players[1].name, "Hot Pad");
    EXPECT_EQ(players[1].jsDevice, "/dev/input/js2");
    EXPECT_EQ(players[1].eventDevice, "/dev/input/event5");
    EXPECT_EQ(currentNote(), "Pad connected: Hot Pad - player 1");
    EXPECT_EQ(padPulledOut, 0);
    const RumbleProc savedProc = rumbleProc;
    rumbleProc = recordRumble;
    rumbled.clear();
    ZENT_TREMBLO(1, 50, 50, 100);
    EXPECT_EQ(rumbled, std::vector<int32_t>{3});

    // Its button reaches the player.
    send(pad, {jsEvent(JS_EVENT_BUTTON, 0, 1)});
    ZENT_POLLINPUT();
    EXPECT_EQ(ZENT_BUTTON(1, 1), 1);

    // Pulled out: the look after it says so for one look, and the player is
    // back on the keyboard.
    close(pad);
    writers.clear();
    unlink("/dev/input/js2");
    nextLook();
    EXPECT_EQ(padPulledOut, 1);
    EXPECT_EQ(currentNote(), "Pad unplugged: Hot Pad");
    EXPECT_EQ(players[1].joystick, 0);
    watchPads();
    EXPECT_EQ(padPulledOut, 0);

    // A pad the configuration gives player 2 goes to player 2.
    writeFile(configPath, "[P1INPUT]\nusegamepad=0\n[P2INPUT]\nusegamepad=1\n");
    addJoystick(0, 2, 10);
    addSysfs(0, "Second Hot Pad", 6, "0\n");
    nextLook();
    EXPECT_EQ(players[1].joystick, 0);
    EXPECT_EQ(players[2].joystick, 1);
    EXPECT_EQ(currentNote(), "Pad connected: Second Hot Pad - player 2");
    rumbleProc = savedProc;
}

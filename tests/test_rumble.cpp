// Rumble: the libtremblo library and its tool run against a fake input device
// tree (a preloaded shim records what reaches the devices), and the engine's
// binding of the library.
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <time.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "engine/core/engine_state.h"
#include "engine/input/player_input.h"
#include "engine/input/rumble.h"
#include "test_support.h"

namespace {

// PrintsItsUsageWithoutFourArguments compares this byte for byte with the tool's standard output,
// so the spelling "miliseconds" is part of the expected text. The tool's error messages spell the
// same word with two l's.
const char* const usageText =
    "TREMBLO\nUsage: tremblo [ joystick (1-8) ]  [strong motor magnitude (%) ]  [weak motor magnitude (%) ]  "
    "[duration (miliseconds) ]\n";

std::string libraryPath() { return gameDir() + "/lib32/libtremblo.so"; }
std::string toolPath() { return gameDir() + "/tremblo"; }

// Gives lower-case digits with no "0x" in front, so 255 becomes "ff". Request numbers are compared
// as text with what the shim logged, so both sides must use this form.
std::string hexNumber(unsigned long value)
{
    char text[32];
    snprintf(text, sizeof text, "%lx", value);
    return text;
}

// One recorded operation on a fake event device.
struct DeviceOp {
    // Whole milliseconds. The tests use only the difference between two records, never the value
    // itself.
    long long ms = 0;
    // Compared for equality, to show that a run of operations came from one worker.
    long thread = 0;
    std::string what;      // open, ioctl, write, close
    std::string path;
    std::string request;   // ioctl: the request number in hex; open: the access mode
    std::vector<unsigned char> bytes;
};

// Reads two digits for each byte, so "07ff" gives 0x07 and 0xff, and an odd last digit is dropped.
// Writing the bound as i + 1 < size keeps empty text from wrapping the unsigned size. Text that is
// not hex makes std::stoi throw.
std::vector<unsigned char> fromHex(const std::string& text)
{
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Rebuilds the record from the logged bytes. A wrong size fails the test but does not stop it, so
// the copy is bounded by the shorter of the two sizes and whatever is not covered stays zero.
ff_effect effectOf(const DeviceOp& op)
{
    ff_effect effect{};
    EXPECT_EQ(op.bytes.size(), sizeof effect);
    memcpy(&effect, op.bytes.data(), std::min(op.bytes.size(), sizeof effect));
    return effect;
}

// Works as effectOf does: a size mismatch is reported, and the bounded copy leaves the remaining
// fields zero.
input_event eventOf(const DeviceOp& op)
{
    input_event event{};
    EXPECT_EQ(op.bytes.size(), sizeof event);
    memcpy(&event, op.bytes.data(), std::min(op.bytes.size(), sizeof event));
    return event;
}

// The records and request numbers here come from <linux/input.h> as compiled
// for this build, so a 32-bit build checks the 32-bit kernel interface: its
// events carry two 32-bit time fields, 16 bytes in all, and its upload request
// carries the size of the 32-bit effect record.
#if defined(__i386__)
static_assert(sizeof(input_event) == 16);
#endif

// EVIOCSFF has the size of ff_effect encoded in it, so a program built with another record layout
// issues a different number and its uploads are not counted here.
bool isUpload(const DeviceOp& op) { return op.what == "ioctl" && op.request == hexNumber(EVIOCSFF); }

// A device tree of plain files under a temporary folder, seen through the shim
// as /dev/input and /sys/class/input by the programs it runs.
class FakeInputTree {
public:
    // Both folders exist even when no joystick is added, so a test without devices still runs
    // against an empty tree and not against the machine's own.
    FakeInputTree() : root(makeTempDir())
    {
        std::filesystem::create_directories(root + "/dev/input");
        std::filesystem::create_directories(root + "/sys/class/input");
    }
    // The log lies inside the tree, so the recorded operations can be read only while this object
    // lives.
    ~FakeInputTree() { removeTree(root); }

    // /dev/input/js<j>, with sysfs event directories event<n> in this order.
    void joystick(int j, const std::vector<int>& eventDirectories)
    {
        // The number in the file name counts from 0, while the library and the tool count
        // joysticks from 1: js7 is joystick 8.
        writeFile(root + "/dev/input/js" + std::to_string(j), "");
        std::string device = root + "/sys/class/input/js" + std::to_string(j) + "/device";
        std::filesystem::create_directories(device);
        // An empty list leaves a joystick that has a device folder but no event device. The event
        // file itself comes from eventDevice, which a test must call separately.
        for (int n : eventDirectories) std::filesystem::create_directories(device + "/event" + std::to_string(n));
    }
    // /dev/input/event<n>: "rumble", "norumble", "bitsfail" or "denied".
    void eventDevice(int n, const std::string& behaviour)
    {
        writeFile(root + "/dev/input/event" + std::to_string(n), behaviour + "\n");
    }

    // Runs a program with the shim preloaded and this tree as its devices. When seconds is given
    // it receives the wall time of the whole run, process start included. Each run uses the same
    // log path, so the tests make one run per tree.
    RunResult run(const std::vector<std::string>& argv, double* seconds = nullptr, int timeoutSeconds = 120) const
    {
        // Sanitizer options already set by the caller are kept and the extra one is joined on with
        // a colon. With none set, the colon is left out as well.
        std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
        std::vector<std::string> environment = {
            std::string("LD_PRELOAD=") + FAKE_INPUT_SHIM, "FAKE_INPUT_ROOT=" + root, "FAKE_INPUT_LOG=" + root + "/log",
            // The shim comes before the sanitizer runtime in a sanitized build.
            "ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0",
        };
        timespec start{}, end{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        RunResult result = runProgram(argv, environment, timeoutSeconds);
        clock_gettime(CLOCK_MONOTONIC, &end);
        // The nanosecond part may be negative, and the sum still comes out right: from 1.9 s to
        // 2.1 s is 1 + (-0.8) = 0.2 s.
        if (seconds) *seconds = static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) * 1e-9;
        return result;
    }

    // Parses the log again on each call and keeps its order, with the operations of different
    // devices and threads interleaved as they were recorded.
    std::vector<DeviceOp> ops() const
    {
        std::vector<DeviceOp> list;
        for (const std::string& line : splitLines(readFile(root + "/log"))) {
            std::istringstream in(line);
            DeviceOp op;
            std::string bytes;
            in >> op.ms >> op.thread >> op.what >> op.path;
            // What follows the path depends on the operation: an open carries its access mode, an
            // ioctl its request number and data, a write only data. For a close nothing more is
            // read.
            if (op.what == "open") in >> op.request;
            if (op.what == "ioctl") in >> op.request >> bytes;
            if (op.what == "write") in >> bytes;
            // A lone "-" stands for no data. Opens and closes leave the text empty, which fromHex
            // turns into an empty vector.
            if (bytes != "-") op.bytes = fromHex(bytes);
            list.push_back(op);
        }
        return list;
    }

    // The path is the one the program sees, such as /dev/input/event7, not the file under root.
    std::vector<DeviceOp> opsOn(const std::string& path) const
    {
        std::vector<DeviceOp> list;
        for (const DeviceOp& op : ops()) {
            if (op.path == path) list.push_back(op);
        }
        return list;
    }

    // Decodes only the effect uploads, in order. Stop and play events are writes and do not show
    // up here.
    std::vector<ff_effect> uploadsOn(const std::string& path) const
    {
        std::vector<ff_effect> list;
        for (const DeviceOp& op : opsOn(path)) {
            if (isUpload(op)) list.push_back(effectOf(op));
        }
        return list;
    }

    std::string root;
};

// Reduces records to their kinds, so a whole sequence can be compared in one assertion.
std::vector<std::string> whatList(const std::vector<DeviceOp>& ops)
{
    std::vector<std::string> list;
    for (const DeviceOp& op : ops) list.push_back(op.what);
    return list;
}

// The results of the probe's "call <joystick> <result> <microseconds>" lines, by joystick.
std::map<int, std::pair<int, long long>> callResults(const std::string& out)
{
    std::map<int, std::pair<int, long long>> results;
    for (const std::string& line : splitLines(out)) {
        std::istringstream in(line);
        std::string word;
        int joystick = 0, result = 0;
        long long micros = 0;
        // A line counts only if all four fields parse and the first is "call", so other output is
        // skipped. If a joystick is called more than once, its last result stays.
        if (in >> word >> joystick >> result >> micros && word == "call") results[joystick] = {result, micros};
    }
    return results;
}

// The requests are a flat list in groups of four: joystick, strong percent, weak percent, duration
// in milliseconds. {"1", "50", "50", "500"} is one call, and eight strings are two.
std::vector<std::string> probeCall(const std::vector<std::string>& requests, int waitMs = 100,
                                   const std::string& mode = "call")
{
    std::vector<std::string> argv = {RUMBLE_PROBE, mode, libraryPath(), std::to_string(waitMs)};
    argv.insert(argv.end(), requests.begin(), requests.end());
    return argv;
}

}  // namespace

// Three arguments after the program name are still one too few. The usage goes to standard output
// with status 0, unlike a refused argument, which gives status 1 and a message on standard error.
TEST(TrembloTool, PrintsItsUsageWithoutFourArguments)
{
    for (std::vector<std::string> argv : {std::vector<std::string>{toolPath()},
                                          std::vector<std::string>{toolPath(), "1", "50", "50"}}) {
        RunResult result = runProgram(argv);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, usageText);
    }
}

TEST(TrembloTool, RumblesAndWaitsForTheRumble)
{
    FakeInputTree tree;
    tree.joystick(7, {7});
    tree.eventDevice(7, "rumble");

    double seconds = 0;
    RunResult result = tree.run({toolPath(), "8", "100", "0", "300"}, &seconds);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    // The worker holds the device for about 350 ms after the play event, so a run of 0.4 s or more
    // shows that the tool outlives its worker.
    EXPECT_GE(seconds, 0.4);

    // Discovery tests the device for rumble, then the worker plays the effect.
    std::vector<DeviceOp> ops = tree.opsOn("/dev/input/event7");
    // Records 0 to 2 belong to discovery and 3 to 7 to the worker. This has to be an ASSERT,
    // because the checks below index into the list.
    ASSERT_EQ(whatList(ops),
              (std::vector<std::string>{"open", "ioctl", "close", "open", "write", "ioctl", "write", "close"}));
    EXPECT_EQ(ops[0].request, std::to_string(O_RDWR));
    EXPECT_EQ(ops[1].request, hexNumber(EVIOCGBIT(EV_FF, 16)));
    // Sixteen bytes are 128 bits, one for each force-feedback code up to FF_MAX (0x7f).
    EXPECT_EQ(ops[1].bytes.size(), 16u);
    EXPECT_EQ(ops[3].request, std::to_string(O_RDWR));
    EXPECT_EQ(ops[5].request, hexNumber(EVIOCSFF));

    input_event stop = eventOf(ops[4]);
    EXPECT_EQ(stop.type, EV_FF);
    EXPECT_EQ(stop.code, 0xFFFF);  // nothing was uploaded before: the id is still -1
    EXPECT_EQ(stop.value, 0);
    EXPECT_EQ(stop.time.tv_sec, 0);
    EXPECT_EQ(stop.time.tv_usec, 0);

    ff_effect effect = effectOf(ops[5]);
    EXPECT_EQ(effect.type, FF_RUMBLE);
    // An id of -1 asks the kernel to create a new effect and assign its id, instead of updating an
    // existing one.
    EXPECT_EQ(effect.id, -1);
    EXPECT_EQ(effect.direction, 0);
    EXPECT_EQ(effect.trigger.button, 0);
    EXPECT_EQ(effect.trigger.interval, 0);
    EXPECT_EQ(effect.replay.length, 300);
    EXPECT_EQ(effect.replay.delay, 0);
    EXPECT_EQ(effect.u.rumble.strong_magnitude, 65535);
    EXPECT_EQ(effect.u.rumble.weak_magnitude, 0);

    input_event play = eventOf(ops[6]);
    EXPECT_EQ(play.type, EV_FF);
    EXPECT_EQ(play.code, 7);  // the id the device gave the upload
    // For a force-feedback event the value is the number of times to play, and 0 stops the effect,
    // as in the record before the upload.
    EXPECT_EQ(play.value, 1);
    EXPECT_EQ(play.time.tv_sec, 0);

    // The handle, and with it the effect, is dropped 50 ms after the rumble.
    EXPECT_GE(ops[7].ms - ops[6].ms, 349);
}

// Arguments the tool cannot take are refused with what was wrong on standard
// error and a failure status; nothing is opened, nothing rumbles. The ends of
// each range are taken.
TEST(TrembloTool, RefusesArgumentsThatAreNotNumbersInRange)
{
    // Too large for 32 bits, yet it must be reported as out of range with its digits unchanged,
    // not as something that is no number.
    const std::string huge = "99999999999999";
    // Several rows sit where a careless conversion would let them through: 65636 cut to 16 bits is
    // 100, a valid percentage, and "2147483647x" starts with a valid integer. The complaint is
    // searched for inside the error text, so a row may give only a part of it.
    struct {
        std::vector<std::string> arguments;
        const char* complaint;   // null: accepted
    } cases[] = {
        {{"abc", "def", "ghi", "jkl"}, "the joystick must be a whole number from 1 to 8, not \"abc\""},
        {{"0", "50", "50", "100"}, "the joystick 0 is out of range: it must be from 1 to 8"},
        {{"9", "50", "50", "100"}, "the joystick 9 is out of range"},
        {{"-3", "50", "50", "100"}, "the joystick -3 is out of range"},
        {{huge, "50", "50", "100"}, "the joystick 99999999999999 is out of range"},
        {{"1", "500", "50", "100"}, "the strong motor magnitude (%) 500 is out of range: it must be from 0 to 100"},
        {{"1", "65636", "50", "100"}, "strong motor magnitude (%) 65636 is out of range"},
        {{"1", "50", "-20", "100"}, "weak motor magnitude (%) -20 is out of range"},
        {{"1", "50", "x7", "100"}, "weak motor magnitude (%) must be a whole number from 0 to 100, not \"x7\""},
        {{"1", "50", "50", " 20ms"}, "duration (milliseconds) must be a whole number from 0 to 65535"},
        {{"1", "50", "50", "2147483647x"}, "duration (milliseconds) must be a whole number"},
        {{"1", "50", "50", huge}, "duration (milliseconds) 99999999999999 is out of range"},
        {{"1", "50", "50", "-2147483648"}, "duration (milliseconds) -2147483648 is out of range"},
        {{"1", "50", "50", ""}, "duration (milliseconds) must be a whole number"},
        {{"1", "50", "50", "1.5"}, "duration (milliseconds) must be a whole number"},
        {{"1", "0", "100", "0"}, nullptr},
        {{"+8", "100", "0", "20"}, nullptr},
    };
    for (const auto& c : cases) {
        // A tree for each case gives each its own log, so an operation from an accepted row cannot
        // show up in a refused one.
        FakeInputTree tree;
        tree.joystick(0, {0});
        tree.eventDevice(0, "rumble");
        std::vector<std::string> argv = {toolPath()};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const std::string label = c.arguments[0] + " " + c.arguments[1] + " " + c.arguments[2] + " " + c.arguments[3];
        RunResult result = tree.run(argv, nullptr, 5);
        EXPECT_EQ(result.out, "") << label;
        if (c.complaint) {
            EXPECT_EQ(result.exitCode, 1) << label;
            // rfind with position 0 can match only at the start, so this tests the prefix of the
            // message.
            EXPECT_EQ(result.err.rfind("tremblo: the ", 0), 0u) << label << ": " << result.err;
            EXPECT_NE(result.err.find(c.complaint), std::string::npos) << label << ": " << result.err;
            // Refusal comes before discovery too: not even the query for the rumble bit may reach
            // the device.
            EXPECT_TRUE(tree.ops().empty()) << label;
        } else {
            EXPECT_EQ(result.exitCode, 0) << label << ": " << result.err;
            EXPECT_EQ(result.err, "") << label;
        }
    }
}

// The longest duration an effect holds is taken whole; the run is ended by
// the test's time bound while the tool still waits for it.
TEST(TrembloTool, TakesTheLongestDurationAnEffectHolds)
{
    FakeInputTree tree;
    tree.joystick(0, {0});
    tree.eventDevice(0, "rumble");
    // The full wait would take over 65 seconds, so the run is cut off after 3 and its result is
    // ignored. The upload is in the log by then, because it precedes the wait.
    tree.run({toolPath(), "1", "50", "50", "65535"}, nullptr, 3);
    std::vector<ff_effect> uploads = tree.uploadsOn("/dev/input/event0");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].replay.length, 65535);
    // 65535 * 50 / 100 is 32767.5, and the fraction is dropped.
    EXPECT_EQ(uploads[0].u.rumble.strong_magnitude, 32767);
}

TEST(Tremblo, WithoutJoysticksReturnsMinusOneAtOnce)
{
    FakeInputTree tree;
    RunResult result = tree.run(probeCall({"1", "50", "50", "500"}, 0));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto results = callResults(result.out);
    // Indexing a map with an absent key inserts a zero result, so the presence of the line is
    // asserted before the value is read.
    ASSERT_EQ(results.count(1), 1u) << result.out;
    EXPECT_EQ(results[1].first, -1);
    EXPECT_LT(results[1].second, 500000);  // it does not wait for the rumble's duration
    EXPECT_TRUE(tree.ops().empty());
}

TEST(Tremblo, DiscoversEventDevicesAndTestsTheRumbleBit)
{
    FakeInputTree tree;
    tree.joystick(0, {2, 5});   // the last event directory found wins
    tree.eventDevice(2, "rumble");
    tree.eventDevice(5, "rumble");
    // no js1
    tree.joystick(2, {3});
    tree.eventDevice(3, "norumble");
    tree.joystick(3, {4});
    tree.eventDevice(4, "bitsfail");
    tree.joystick(4, {6});
    tree.eventDevice(6, "denied");
    tree.joystick(5, {});       // no event device
    tree.joystick(6, {10});
    tree.eventDevice(10, "rumble");

    std::vector<std::string> requests;
    // 0 and 9 lie just outside the valid joysticks 1 to 8, and 8 is valid but has no js7 in this
    // tree.
    for (int joystick : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
        for (std::string value : {std::to_string(joystick), std::string("40"), std::string("60"), std::string("20")}) requests.push_back(value);
    }
    RunResult result = tree.run(probeCall(requests));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto results = callResults(result.out);
    // Only js0 and js6 lead to a device that reports rumble, hence joysticks 1 and 7. That 7 works
    // although js1 is missing shows that discovery goes on past a gap.
    std::map<int, int> expected = {{0, -1}, {1, 0},  {2, -1}, {3, -1}, {4, -1},
                                   {5, -1}, {6, -1}, {7, 0},  {8, -1}, {9, -1}};
    for (auto [joystick, code] : expected) EXPECT_EQ(results[joystick].first, code) << "joystick " << joystick;

    // event2 could rumble, but event5 was found after it and replaced it before either was opened.
    EXPECT_TRUE(tree.opsOn("/dev/input/event2").empty());
    // Each device opened at discovery is asked for its force-feedback bits once.
    for (int n : {5, 3, 4, 10}) {
        // The usable devices have worker records after these three, so the size is only a lower
        // bound that makes the indexing valid.
        std::vector<DeviceOp> ops = tree.opsOn("/dev/input/event" + std::to_string(n));
        ASSERT_GE(ops.size(), 3u) << n;
        EXPECT_EQ(ops[1].what, "ioctl");
        EXPECT_EQ(ops[1].request, hexNumber(EVIOCGBIT(EV_FF, 16))) << n;
        EXPECT_EQ(ops[2].what, "close");
    }
    // The shim records the attempt although the open fails. With no handle there is nothing to
    // query or close.
    EXPECT_EQ(whatList(tree.opsOn("/dev/input/event6")), std::vector<std::string>{"open"});
    EXPECT_EQ(tree.uploadsOn("/dev/input/event5").size(), 1u);
    EXPECT_EQ(tree.uploadsOn("/dev/input/event10").size(), 1u);
    EXPECT_TRUE(tree.uploadsOn("/dev/input/event3").empty());
    EXPECT_TRUE(tree.uploadsOn("/dev/input/event4").empty());
}

TEST(Tremblo, MagnitudesAndDurationFitTheirFields)
{
    FakeInputTree tree;
    tree.joystick(0, {0});
    tree.eventDevice(0, "rumble");

    // Percentages scale to 65535 with the fraction dropped: 1 gives 655 from 655.35, and 50 gives
    // 32767. Durations are clamped and not cut: 70000 becomes 65535, where keeping the low 16 bits
    // would give 4464, and -5 becomes 0.
    struct { int strong, weak, duration; uint16_t strongOut, weakOut, lengthOut; } cases[] = {
        {100, 50, 250, 65535, 32767, 250},
        {1, 0, 70000, 655, 0, 65535},   // longer than the field holds: its longest
        {1, 0, -5, 655, 0, 0},
        {0, 100, 0, 0, 65535, 0},
    };
    std::vector<std::string> requests;
    for (auto c : cases) {
        // All four requests go to joystick 1, so they share one device and each takes over from
        // the one before.
        for (int value : {1, c.strong, c.weak, c.duration}) requests.push_back(std::to_string(value));
    }
    RunResult result = tree.run(probeCall(requests));
    ASSERT_EQ(result.exitCode, 0) << result.err;

    std::vector<DeviceOp> ops = tree.opsOn("/dev/input/event0");
    std::vector<ff_effect> uploads;
    std::vector<input_event> stops, plays;
    // Starts after the open, query and close of discovery.
    for (size_t i = 3; i < ops.size(); i++) {
        if (isUpload(ops[i])) uploads.push_back(effectOf(ops[i]));
        // Both kinds of write are force-feedback events and only the value tells them apart: 0 is
        // a stop, anything else a play.
        if (ops[i].what == "write") (eventOf(ops[i]).value == 0 ? stops : plays).push_back(eventOf(ops[i]));
    }
    ASSERT_EQ(uploads.size(), 4u);
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(uploads[i].u.rumble.strong_magnitude, cases[i].strongOut) << i;
        EXPECT_EQ(uploads[i].u.rumble.weak_magnitude, cases[i].weakOut) << i;
        EXPECT_EQ(uploads[i].replay.length, cases[i].lengthOut) << i;
        // Each request uploads a new effect instead of updating the last one, even though the
        // earlier id is still known for the stop event.
        EXPECT_EQ(uploads[i].id, -1) << i;
    }
    // Each request first stops the effect the one before it uploaded.
    ASSERT_EQ(stops.size(), 4u);
    ASSERT_EQ(plays.size(), 4u);
    EXPECT_EQ(stops[0].code, 0xFFFF);
    for (size_t i = 1; i < 4; i++) EXPECT_EQ(stops[i].code, plays[i - 1].code) << i;
    // The fake device hands out ids one after another from 7, so the third upload gets 9.
    EXPECT_EQ(plays[0].code, 7);
    EXPECT_EQ(plays[2].code, 9);
}

// The two requests have opposite magnitudes and different durations, so parameters mixed up
// between the workers would show in the uploads. Both probe modes must leave the same records.
TEST(Tremblo, ConcurrentCallsEachReachTheirOwnDevice)
{
    for (std::string mode : {"parallel", "call"}) {
        FakeInputTree tree;
        tree.joystick(0, {0});
        tree.eventDevice(0, "rumble");
        tree.joystick(1, {1});
        tree.eventDevice(1, "rumble");

        RunResult result = tree.run(probeCall({"1", "100", "0", "300", "2", "0", "100", "200"}, 400, mode));
        ASSERT_EQ(result.exitCode, 0) << result.err;
        auto results = callResults(result.out);
        EXPECT_EQ(results[1].first, 0) << mode;
        EXPECT_EQ(results[2].first, 0) << mode;

        std::vector<ff_effect> first = tree.uploadsOn("/dev/input/event0");
        std::vector<ff_effect> second = tree.uploadsOn("/dev/input/event1");
        ASSERT_EQ(first.size(), 1u) << mode;
        ASSERT_EQ(second.size(), 1u) << mode;
        EXPECT_EQ(first[0].u.rumble.strong_magnitude, 65535) << mode;
        EXPECT_EQ(first[0].u.rumble.weak_magnitude, 0) << mode;
        EXPECT_EQ(first[0].replay.length, 300) << mode;
        EXPECT_EQ(second[0].u.rumble.strong_magnitude, 0) << mode;
        EXPECT_EQ(second[0].u.rumble.weak_magnitude, 65535) << mode;
        EXPECT_EQ(second[0].replay.length, 200) << mode;

        // One worker at a time talks to a device: from its open to its play
        // event nothing else reaches any device.
        std::vector<DeviceOp> ops = tree.ops();
        int workers = 0;
        // Writing the bound as i + 3 < size keeps a short list from wrapping the unsigned size.
        for (size_t i = 0; i + 3 < ops.size(); i++) {
            // An open followed directly by a write marks a worker, since it begins with the stop
            // event. The open of discovery is followed by an ioctl instead.
            if (ops[i].what != "open" || ops[i + 1].what != "write") continue;
            workers++;
            // The open and the three records after it (stop, upload, play) must share one device
            // and one thread.
            for (size_t k = i + 1; k <= i + 3; k++) {
                EXPECT_EQ(ops[k].path, ops[i].path) << mode;
                EXPECT_EQ(ops[k].thread, ops[i].thread) << mode;
            }
            EXPECT_EQ(ops[i + 3].what, "write") << mode;
        }
        // Without this count the loop would also pass when it recognised no worker at all.
        EXPECT_EQ(workers, 2) << mode;
    }
}

TEST(Tremblo, ExportsItsEntryPointsUnderItsSoname)
{
    // RTLD_NOW resolves every function at load, so a missing dependency fails here and not at a
    // later call. RTLD_LOCAL keeps the library's names from serving other lookups in the test
    // program.
    void* library = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // dlsym looks for exactly these names, so the functions must be exported without C++ name
    // mangling.
    for (const char* name : {"file_exists", "dir_exists", "tremblo_init", "tremblo_internal", "tremblo"}) {
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    }
    auto fileExists = reinterpret_cast<int (*)(const char*)>(dlsym(library, "file_exists"));
    auto dirExists = reinterpret_cast<int (*)(const char*)>(dlsym(library, "dir_exists"));
    std::string folder = makeTempDir();
    writeFile(folder + "/file", "x");
    EXPECT_EQ(fileExists((folder + "/file").c_str()), 1);
    EXPECT_EQ(fileExists((folder + "/missing").c_str()), 0);
    EXPECT_EQ(dirExists(folder.c_str()), 1);
    EXPECT_EQ(dirExists((folder + "/file").c_str()), 0);
    EXPECT_EQ(dirExists((folder + "/missing").c_str()), 0);
    removeTree(folder);
    // The function pointers taken above must not be called after this.
    dlclose(library);

    RunResult elf = runProgram({"/usr/bin/readelf", "-d", libraryPath()});
    EXPECT_NE(elf.out.find("Library soname: [libtremblo.so]"), std::string::npos) << elf.out;
}

namespace {

// Filled by recordRumble and cleared before each case, so a case sees only its own calls.
std::vector<std::array<int32_t, 4>> rumbleCalls;

// Takes the place of the library's function in rumbleProc, so the binding's decisions can be
// tested without a device. It returns 0, the library's result for a rumble that was started.
int32_t recordRumble(int32_t joystick, int32_t strong, int32_t weak, int32_t duration)
{
    rumbleCalls.push_back({joystick, strong, weak, duration});
    return 0;
}

// Runs `body` with the console log captured; returns what it wrote.
template <typename Body>
std::string capturedLog(Body body)
{
    // tmpfile gives a file that disappears when it is closed. The body has to return normally,
    // because the log globals are put back by the plain statements after it.
    FILE* capture = tmpfile();
    FILE* savedFile = logFile;
    int32_t savedConsole = consoleLog, savedDebug = debugLog;
    logFile = capture;
    consoleLog = 1;
    debugLog = 1;
    body();
    // The globals are restored before the capture is closed, so logFile never points to a closed
    // stream.
    logFile = savedFile;
    consoleLog = savedConsole;
    debugLog = savedDebug;
    std::string text;
    // C requires a repositioning between writing a stream and reading it. This also moves back to
    // the start of the captured text.
    rewind(capture);
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, capture)) > 0) text.append(buffer, n);
    fclose(capture);
    return text;
}

}  // namespace

TEST(RumbleBinding, PassesOnlyRequestsOfPlayersWhoseJoystickCanRumble)
{
    // The first row meets every condition and is passed on; each later row fails at least one.
    // Player and joystick numbers differ on purpose, 2 and 3, so a mix-up of the two would be
    // seen.
    struct {
        const char* what;
        int32_t player, count, joystick, forceFeedback, enabled;
        bool library, passed;
    } cases[] = {
        {"player 2 on joystick 3", 2, 4, 3, 1, 1, true, true},
        {"player 0", 0, 4, 3, 1, 1, true, false},
        {"negative player", -1, 4, 3, 1, 1, true, false},
        {"player 5", 5, 4, 3, 1, 1, true, false},
        {"beyond the player count", 2, 1, 3, 1, 1, true, false},
        {"keyboard-only player", 2, 4, 0, 0, 1, true, false},
        {"joystick without force feedback", 2, 4, 3, 0, 1, true, false},
        {"rumble switched off", 2, 4, 3, 1, 0, true, false},
        {"no library", 2, 4, 3, 1, 1, false, false},
    };
    int32_t savedCount = playerCount, savedEnabled = rumbleEnabled;
    for (auto c : cases) {
        for (PlayerInput& input : players) input = PlayerInput{};
        // Players are indexed from 1. A row with a player outside the range must not write to the
        // array, so it runs with every input blank.
        if (c.player >= 1 && c.player <= maxPlayers) {
            players[c.player].joystick = c.joystick;
            players[c.player].forceFeedback = c.forceFeedback;
        }
        playerCount = c.count;
        rumbleEnabled = c.enabled;
        // A null pointer is how the binding sees that no library is loaded.
        rumbleProc = c.library ? recordRumble : nullptr;
        rumbleCalls.clear();

        std::string log = capturedLog([&] { ZENT_TREMBLO(c.player, 30, 40, 150); });
        if (c.passed) {
            ASSERT_EQ(rumbleCalls.size(), 1u) << c.what;
            // The joystick number replaces the player number, while the magnitudes and the
            // duration pass through unchanged as percent and milliseconds.
            EXPECT_EQ(rumbleCalls[0], (std::array<int32_t, 4>{c.joystick, 30, 40, 150})) << c.what;
            EXPECT_EQ(log, "DEBUG:        Input : Rumble  P" + std::to_string(c.player) + "\n") << c.what;
        } else {
            EXPECT_TRUE(rumbleCalls.empty()) << c.what;
            // A dropped request is silent even with debug logging switched on by capturedLog.
            EXPECT_EQ(log, "") << c.what;
        }
    }
    // These globals are shared by all tests in the program, so they are put back for the next one.
    rumbleProc = nullptr;
    playerCount = savedCount;
    rumbleEnabled = savedEnabled;
    for (PlayerInput& input : players) input = PlayerInput{};
}

TEST(RumbleBinding, MissingLibraryLeavesRumbleOffAndNothingToUnload)
{
    // This test program's folder has no lib32/libtremblo.so.
    loadRumbleLibrary();
    EXPECT_EQ(rumbleLibrary, nullptr);
    EXPECT_EQ(rumbleProc, nullptr);
    // With no handle stored, unloading must do nothing and must not print its usual line.
    EXPECT_EQ(capturedLog([] { unloadRumbleLibrary(); }), "");
}

// The probe is copied to a folder of its own because the library is looked for in lib32 beside the
// running program. Leaving the library out of that folder is then enough to test its absence.
TEST(RumbleBinding, ProgramStartOpensTheLibraryBesideTheProgram)
{
    struct {
        const char* what;
        std::vector<std::string> args;
        bool withLibrary, rumbles;
    } cases[] = {
        {"player 1 on the second joystick", {"1", "2", "1", "-debug"}, true, true},
        {"-norumble", {"1", "2", "1", "-norumble"}, true, false},
        {"player 0", {"0", "2", "1"}, true, false},
        {"keyboard-only player", {"1", "0", "0"}, true, false},
        {"no library beside the program", {"1", "2", "1"}, false, false},
    };
    for (const auto& c : cases) {
        FakeInputTree tree;
        tree.joystick(0, {0});
        tree.eventDevice(0, "rumble");
        // js1 leads to event4, so using the joystick number as the event number would reach the
        // wrong file.
        tree.joystick(1, {4});
        tree.eventDevice(4, "rumble");
        std::string folder = makeTempDir();
        std::string probe = folder + "/rumble_probe";
        copyFile(RUMBLE_PROBE, probe);
        chmod(probe.c_str(), 0755);
        if (c.withLibrary) {
            std::filesystem::create_directories(folder + "/lib32");
            copyFile(libraryPath(), folder + "/lib32/libtremblo.so");
        }
        std::vector<std::string> argv = {probe, "engine"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        RunResult result = tree.run(argv);
        EXPECT_EQ(result.exitCode, 0) << c.what << result.err;

        std::vector<std::string> lines = splitLines(result.out);
        // True only for exactly one such line, so a message printed twice fails as well.
        auto has = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line) == 1; };
        EXPECT_TRUE(has(c.withLibrary ? "library loaded" : "library missing")) << c.what << result.out;
        EXPECT_EQ(has("Input : unloading libtremblo . . . OK!"), c.withLibrary) << c.what << result.out;
        EXPECT_EQ(has("DEBUG:        Input : Rumble  P1"), c.rumbles) << c.what << result.out;

        if (c.rumbles) {
            // Only uploads are ruled out here, because discovery may open event0 to ask for its
            // rumble bit.
            EXPECT_TRUE(tree.uploadsOn("/dev/input/event0").empty()) << c.what;
            std::vector<ff_effect> uploads = tree.uploadsOn("/dev/input/event4");
            ASSERT_EQ(uploads.size(), 1u) << c.what;
            // 30 percent of 65535 is 19660.5, and the fraction is dropped.
            EXPECT_EQ(uploads[0].u.rumble.strong_magnitude, 19660);
            EXPECT_EQ(uploads[0].u.rumble.weak_magnitude, 19660);
            EXPECT_EQ(uploads[0].replay.length, 150);
        } else {
            // This also covers rows where the library is loaded, so loading alone must not touch a
            // device. Discovery waits until a request is passed on.
            EXPECT_TRUE(tree.ops().empty()) << c.what;
        }
        removeTree(folder);
    }
}

// The worker still runs the library's code when the engine lets go of it. If that code were
// unmapped, the thread would wake up in memory that is gone and crash the process.
TEST(RumbleBinding, ReleasingTheLibraryLeavesARunningRumbleUnharmed)
{
    FakeInputTree tree;
    tree.joystick(0, {0});
    tree.eventDevice(0, "rumble");
    std::string folder = makeTempDir();
    std::string probe = folder + "/rumble_probe";
    copyFile(RUMBLE_PROBE, probe);
    chmod(probe.c_str(), 0755);
    std::filesystem::create_directories(folder + "/lib32");
    copyFile(libraryPath(), folder + "/lib32/libtremblo.so");

    // The library is released while its worker sleeps through the 150 ms
    // rumble; the worker wakes up after that and closes the device.
    RunResult result = tree.run({probe, "engine", "1", "1", "1", "early"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Input : unloading libtremblo . . . OK!\n"), std::string::npos) << result.out;
    // The last close is the evidence: the worker makes it after its sleep, when the release has
    // already happened.
    EXPECT_EQ(whatList(tree.opsOn("/dev/input/event0")),
              (std::vector<std::string>{"open", "ioctl", "close", "open", "write", "ioctl", "write", "close"}));
    removeTree(folder);
}

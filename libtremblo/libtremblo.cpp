// libtremblo.cpp -- joystick rumble through the Linux force-feedback interface.
//
// One source, two products: the shared library libtremblo.so, which the game
// opens at run time and calls through `tremblo`, and the `tremblo` command-line
// tool (its `main` is below). Depends only on libc, POSIX threads and the
// kernel's input headers; nothing of the game or its engine.
//
// Joystick number k (1 to 8) is "/dev/input/js" + (k - 1); its event device is
// found through "/sys/class/input/js<k-1>/device/event<n>". Every request is
// played by a detached worker thread on a freshly opened handle of that event
// device, which the worker closes (releasing the effect) once the rumble is over.
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define TREMBLO_EXPORT extern "C" __attribute__((visibility("default")))

TREMBLO_EXPORT int file_exists(const char* path);
TREMBLO_EXPORT int dir_exists(const char* path);
TREMBLO_EXPORT void tremblo_init();
TREMBLO_EXPORT void* tremblo_internal(void* request);
TREMBLO_EXPORT int tremblo(int joystick, int strong, int weak, int duration);

namespace {

constexpr int maxJoysticks = 8;
constexpr int maxEventDevices = 100;
constexpr size_t eventPathSize = 128;

int lastjoy = -1;
int initialized = 0;
char* eventfile[maxJoysticks] = {};
int hasrumble[maxJoysticks] = {};
unsigned char features[16] = {};
ff_effect effects[maxJoysticks] = {};
input_event stop[maxJoysticks] = {};
input_event play[maxJoysticks] = {};
int int_strong[maxJoysticks] = {};
int int_weak[maxJoysticks] = {};
int int_duration[maxJoysticks] = {};
int int_joynumber = 0;
// Held from the moment a caller hands a request over until its worker has
// written the play event, so that only one worker talks to a device at a time.
std::atomic<int> mtlock{0};

// Guards discovery and the record of the latest requests against callers on
// different threads.
pthread_mutex_t stateLock = PTHREAD_MUTEX_INITIALIZER;

// What a worker plays: a copy of the call that started it, so that a later
// call cannot change the joystick or the strengths under a worker that has not
// run yet.
struct RumbleRequest {
    int joystick;
    int strong;
    int weak;
    int duration;
};

void sleepMilliseconds(int64_t milliseconds)
{
    if (milliseconds <= 0) return;
    timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

// Percent to a motor magnitude: 100 % is 65535. The field has 16 bits.
// The longest rumble an effect can hold: its replay length has 16 bits.
constexpr int maxDuration = 65535;

int clampDuration(int duration)
{
    return duration < 0 ? 0 : (duration > maxDuration ? maxDuration : duration);
}

uint16_t motorMagnitude(int percent)
{
    return static_cast<uint16_t>(static_cast<int64_t>(percent) * 65535 / 100);
}

// One argument of the tool: a whole decimal number from `lowest` to
// `highest` and nothing else. Anything else is told on standard error, with
// the argument's name and the range it takes.
bool argumentNumber(const char* text, const char* what, int lowest, int highest, int& value)
{
    errno = 0;
    char* end = nullptr;
    const long long number = strtoll(text, &end, 10);
    const bool isNumber = end != text && *end == '\0' && errno == 0 && !isspace(static_cast<unsigned char>(*text));
    if (!isNumber) {
        fprintf(stderr, "tremblo: the %s must be a whole number from %d to %d, not \"%s\"\n", what, lowest, highest, text);
        return false;
    }
    if (number < lowest || number > highest) {
        fprintf(stderr, "tremblo: the %s %s is out of range: it must be from %d to %d\n", what, text, lowest, highest);
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

void prepareJoystick(int j)
{
    hasrumble[j] = 0;
    effects[j] = ff_effect{};
    effects[j].type = FF_RUMBLE;
    effects[j].u.rumble.strong_magnitude = 0xFFFF;
    effects[j].u.rumble.weak_magnitude = 0xFFFF;
    effects[j].replay.length = 1000;
    effects[j].replay.delay = 0;
    effects[j].id = -1;
    stop[j] = input_event{};
    stop[j].type = EV_FF;
    stop[j].code = static_cast<uint16_t>(effects[j].id);
    stop[j].value = 0;
    play[j] = input_event{};
    play[j].type = EV_FF;
    play[j].code = static_cast<uint16_t>(effects[j].id);
    play[j].value = 1;
}

bool rumbleBitSet()
{
    return (features[FF_RUMBLE / 8] >> (FF_RUMBLE % 8)) & 1;
}

}  // namespace

TREMBLO_EXPORT int file_exists(const char* path)
{
    if (!path) return 0;
    FILE* file = fopen(path, "r");
    if (!file) return 0;
    fclose(file);
    return 1;
}

TREMBLO_EXPORT int dir_exists(const char* path)
{
    if (!path) return 0;
    DIR* dir = opendir(path);
    if (!dir) return 0;
    closedir(dir);
    return 1;
}

TREMBLO_EXPORT void tremblo_init()
{
    char path[eventPathSize];
    for (int j = 0; j < maxJoysticks; j++) {
        snprintf(path, sizeof path, "/dev/input/js%d", j);
        if (!file_exists(path)) continue;
        lastjoy = j;
        for (int n = 0; n < maxEventDevices; n++) {
            snprintf(path, sizeof path, "/sys/class/input/js%d/device/event%d", j, n);
            if (!dir_exists(path)) continue;
            // NOTE: one buffer per joystick, rewritten when a later event
            // directory turns up: the last one found is the device used.
            if (!eventfile[j]) eventfile[j] = static_cast<char*>(calloc(eventPathSize, 1));
            if (eventfile[j]) snprintf(eventfile[j], eventPathSize, "/dev/input/event%d", n);
        }
    }

    for (int j = 0; j <= lastjoy; j++) {
        prepareJoystick(j);
        if (!eventfile[j]) continue;
        int device = open(eventfile[j], O_RDWR);
        if (device < 0) continue;
        memset(features, 0, sizeof features);
        if (ioctl(device, EVIOCGBIT(EV_FF, sizeof features), features) < 0) {
            hasrumble[j] = 0;
        } else {
            hasrumble[j] = rumbleBitSet() ? 1 : 0;
        }
        close(device);
    }
    initialized = 1;
}

TREMBLO_EXPORT void* tremblo_internal(void* argument)
{
    mtlock = 1;
    RumbleRequest* handed = static_cast<RumbleRequest*>(argument);
    if (!handed) {
        mtlock = 0;
        return nullptr;
    }
    RumbleRequest request = *handed;
    free(handed);
    int j = request.joystick - 1;
    if (j < 0 || j >= maxJoysticks || !eventfile[j]) {
        mtlock = 0;
        return nullptr;
    }

    int device = open(eventfile[j], O_RDWR);

    // Stops the effect this joystick played last, if its handle is still open.
    stop[j].code = static_cast<uint16_t>(effects[j].id);
    ssize_t written = write(device, &stop[j], sizeof stop[j]);

    effects[j].u.rumble.strong_magnitude = motorMagnitude(request.strong);
    effects[j].u.rumble.weak_magnitude = motorMagnitude(request.weak);
    effects[j].replay.length = static_cast<uint16_t>(request.duration);
    effects[j].id = -1;
    // The kernel writes the id it assigned into the record.
    ioctl(device, EVIOCSFF, &effects[j]);

    play[j].code = static_cast<uint16_t>(effects[j].id);
    written = write(device, &play[j], sizeof play[j]);
    (void)written;
    mtlock = 0;

    // Closing the handle releases the effect uploaded through it.
    sleepMilliseconds(static_cast<int64_t>(request.duration) + 50);
    if (device >= 0) close(device);
    return nullptr;
}

TREMBLO_EXPORT int tremblo(int joystick, int strong, int weak, int duration)
{
    if (joystick < 1 || joystick > maxJoysticks) return -1;
    // NOTE: a longer request would wrap in the effect's 16-bit length and
    // keep the worker (and the tool waiting for it) asleep for weeks.
    duration = clampDuration(duration);
    int j = joystick - 1;
    pthread_mutex_lock(&stateLock);
    int_strong[j] = strong;
    int_weak[j] = weak;
    int_duration[j] = duration;
    if (!initialized) tremblo_init();
    pthread_mutex_unlock(&stateLock);
    if (!hasrumble[j]) return -1;

    sleepMilliseconds(1);
    int unlocked = 0;
    while (!mtlock.compare_exchange_weak(unlocked, 1)) {
        unlocked = 0;
        sleepMilliseconds(1);
    }

    int_joynumber = joystick;
    RumbleRequest* request = static_cast<RumbleRequest*>(malloc(sizeof(RumbleRequest)));
    if (!request) {
        mtlock = 0;
        return -2;
    }
    *request = RumbleRequest{joystick, strong, weak, duration};
    pthread_attr_t attributes;
    pthread_t worker;
    bool started = false;
    if (pthread_attr_init(&attributes) == 0) {
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        started = pthread_create(&worker, &attributes, tremblo_internal, request) == 0;
        pthread_attr_destroy(&attributes);
    }
    if (!started) {
        free(request);
        mtlock = 0;
        return -2;
    }
    return 0;
}

// The command-line tool: tremblo joystick strong weak duration.
int main(int argc, char** argv)
{
    if (argc < 5) {
        fputs("TREMBLO\nUsage: tremblo [ joystick (1-8) ]  [strong motor magnitude (%) ]  "
              "[weak motor magnitude (%) ]  [duration (miliseconds) ]\n",
              stdout);
        return 0;
    }
    // NOTE: a value the tool cannot take is refused, not bent into range: a
    // script that asked for joystick 9 or 500 % is told so, and nothing rumbles.
    int joystick = 0, strong = 0, weak = 0, duration = 0;
    if (!argumentNumber(argv[1], "joystick", 1, maxJoysticks, joystick) ||
        !argumentNumber(argv[2], "strong motor magnitude (%)", 0, 100, strong) ||
        !argumentNumber(argv[3], "weak motor magnitude (%)", 0, 100, weak) ||
        !argumentNumber(argv[4], "duration (milliseconds)", 0, maxDuration, duration)) {
        return 1;
    }

    // The worker runs on after tremblo returns; give it time to finish. A
    // joystick without rumble starts no worker, and nothing is waited for.
    if (tremblo(joystick, strong, weak, duration) == 0) sleepMilliseconds(static_cast<int64_t>(duration) + 100);
    return 0;
}

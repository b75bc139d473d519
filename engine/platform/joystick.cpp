// joystick.cpp -- joysticks through the Linux joystick interface: the axis and
// button counts by ioctl, then non-blocking reads of js_event records.
#include "engine/platform/joystick.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>

namespace {

struct Device {
    int fd = -1;
    int number = -1;   // N of its device file
    int axisCount = 0;
    int buttonCount = 0;
    uint32_t buttons = 0;
    // Buttons pressed since the last query: a press that came and went
    // between two frames still reads as down once.
    uint32_t pressedSince = 0;
    float axes[joystickAxes] = {};
    // A js_event split across two reads waits here for its remainder.
    unsigned char partial[sizeof(js_event)] = {};
    size_t partialLength = 0;
};

std::mutex joystickLock;
Device devices[maxJoysticks];
int deviceCount = 0;
bool scanned = false;

// NOTE: a device can drown a reader in motion events; whatever arrives beyond
// this many in one query waits for the next one.
constexpr int maxEventsPerQuery = 4096;

void closeDevice(Device& device)
{
    if (device.fd >= 0) close(device.fd);
    device = Device{};
}

// Opens a joystick device; -1 when the path holds none.
int openJoystick(const std::string& path, Device& device)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    unsigned char axes = 0, buttons = 0;
    if (ioctl(fd, JSIOCGAXES, &axes) < 0 || ioctl(fd, JSIOCGBUTTONS, &buttons) < 0) {
        close(fd);
        return -1;
    }
    device.fd = fd;
    device.axisCount = axes;
    device.buttonCount = buttons;
    return fd;
}

void scanDevices()
{
    for (Device& device : devices) closeDevice(device);
    deviceCount = 0;
    struct Seen { dev_t dev; ino_t ino; };
    Seen seen[maxJoysticks] = {};
    for (const char* prefix : {"/dev/input/js", "/dev/js"}) {
        for (int n = 0; n < maxJoysticks && deviceCount < maxJoysticks; n++) {
            Device& device = devices[deviceCount];
            if (openJoystick(prefix + std::to_string(n), device) < 0) continue;
            // The old /dev/jsN names may be links to the same devices.
            struct stat info {};
            bool duplicate = false;
            if (fstat(device.fd, &info) == 0) {
                for (int i = 0; i < deviceCount; i++) {
                    duplicate = duplicate || (seen[i].dev == info.st_dev && seen[i].ino == info.st_ino);
                }
                seen[deviceCount] = {info.st_dev, info.st_ino};
            }
            if (duplicate) {
                closeDevice(device);
                continue;
            }
            device.number = n;
            deviceCount++;
        }
    }
    scanned = true;
}

void applyEvent(Device& device, const js_event& event)
{
    unsigned type = event.type & ~JS_EVENT_INIT;
    if (type == JS_EVENT_BUTTON && event.number < 32) {
        uint32_t bit = 1u << event.number;
        device.buttons = event.value ? (device.buttons | bit) : (device.buttons & ~bit);
        if (event.value && !(event.type & JS_EVENT_INIT)) device.pressedSince |= bit;
    } else if (type == JS_EVENT_AXIS && event.number < joystickAxes) {
        float value = static_cast<float>(event.value) / 32767.0f;
        device.axes[event.number] = value < -1.0f ? -1.0f : value;
    }
}

// Reads what the device sent since the last query. False when it has gone.
bool drainEvents(Device& device)
{
    unsigned char buffer[64 * sizeof(js_event)];
    int events = 0;
    while (events < maxEventsPerQuery) {
        size_t kept = device.partialLength;
        memcpy(buffer, device.partial, kept);
        ssize_t got = read(device.fd, buffer + kept, sizeof buffer - kept);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        // A character device that reports its end has been unplugged.
        if (got == 0) return false;
        size_t total = kept + static_cast<size_t>(got);
        size_t offset = 0;
        for (; offset + sizeof(js_event) <= total; offset += sizeof(js_event)) {
            js_event event;
            memcpy(&event, buffer + offset, sizeof event);
            applyEvent(device, event);
            events++;
        }
        device.partialLength = total - offset;
        memcpy(device.partial, buffer + offset, device.partialLength);
    }
    return true;
}

}  // namespace

int32_t joystickDeviceNumber(int32_t index)
{
    if (index < 0 || index >= maxJoysticks) return -1;
    std::lock_guard<std::mutex> hold(joystickLock);
    if (!scanned) scanDevices();
    return devices[index].fd >= 0 ? devices[index].number : -1;
}

uint32_t joystickDevicesPresent()
{
    uint32_t present = 0;
    for (const char* prefix : {"/dev/input/js", "/dev/js"}) {
        for (int n = 0; n < maxJoysticks; n++) {
            struct stat info {};
            if (stat((prefix + std::to_string(n)).c_str(), &info) == 0) present |= 1u << n;
        }
    }
    return present;
}

void joystickRescan()
{
    std::lock_guard<std::mutex> hold(joystickLock);
    for (Device& device : devices) closeDevice(device);
    deviceCount = 0;
    scanned = false;
}

bool joystickQuery(int32_t index, uint32_t& buttons, float axes[joystickAxes])
{
    buttons = 0;
    for (int a = 0; a < joystickAxes; a++) axes[a] = missingAxis;
    if (index < 0 || index >= maxJoysticks) return false;

    std::lock_guard<std::mutex> hold(joystickLock);
    if (!scanned) scanDevices();
    Device& device = devices[index];
    if (device.fd < 0) return false;
    if (!drainEvents(device)) {
        closeDevice(device);
        return false;
    }
    buttons = device.buttons | device.pressedSince;
    device.pressedSince = 0;
    if (device.buttonCount < 32) buttons &= (1u << device.buttonCount) - 1;
    for (int a = 0; a < joystickAxes && a < device.axisCount; a++) axes[a] = device.axes[a];
    return true;
}

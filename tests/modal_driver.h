// modal_driver.h -- driving the engine's modal screens on its own window:
// the engine started once per program on a private X server, keys and
// pointer sent through XTEST (xdotool) from a helper thread, and waits on
// the screen's state as that thread sees it.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/startup.h"
#include "engine/platform/system.h"
#include "engine/screens/menus.h"
#include "private_display.h"
#include "test_support.h"
#include "engine_window.h"

// Starts the engine on a 640 x 400 window showing the 320 x 200 screen,
// without sound; `extra` options follow the others.
inline bool startEngine(const std::string& program, const std::vector<std::string>& extra = {})
{
    static bool started = false;
    if (started) return true;
    if (!startPrivateDisplay()) return false;
    std::vector<std::string> args = {program, "-quiet", "-window", "-nosound"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"-res", "640", "400"});
    openEngineWindow(args);
    started = true;
    return true;
}

inline void xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    runProgram(argv, {}, 20);
}

// A value the screen's thread writes, read whole from the driving thread.
template <typename T>
T watched(const T& value)
{
    return std::atomic_ref<const T>(value).load();
}

// Waits (at most 20 seconds) until `done` holds.
inline bool waitFor(const std::function<bool()>& done, int32_t tries = 2000)
{
    for (int32_t i = 0; i < tries; i++) {
        if (done()) return true;
        platformSleep(10);
    }
    return false;
}

inline bool menuReady() { return watched(menuOpen) == 1 && watched(menuAppear) > 0.99f; }

// Holds a key until `seen` holds, then lets it go.
inline bool press(const std::string& key, const std::function<bool()>& seen)
{
    xdotool({"keydown", key});
    bool ok = waitFor(seen);
    xdotool({"keyup", key});
    return ok;
}

// Holds a key for a few frames of the screen, then leaves it up for as
// many, however slowly the frames come.
inline bool tapFrames(const std::string& key, int64_t frames = 3)
{
    auto framesOn = [frames] {
        const int64_t from = static_cast<int64_t>(watched(engine.totalFrames));
        return waitFor([from, frames] { return static_cast<int64_t>(watched(engine.totalFrames)) >= from + frames; });
    };
    xdotool({"keydown", key});
    const bool held = framesOn();
    xdotool({"keyup", key});
    return framesOn() && held;
}

// Holds a key for a good many milliseconds, for screens without frames.
inline void tap(const std::string& key, int32_t milliseconds = 150)
{
    xdotool({"keydown", key});
    platformSleep(milliseconds);
    xdotool({"keyup", key});
    platformSleep(milliseconds);
}

// engine_window.h -- the engine started inside a test or benchmark program,
// on a window of its own as the game opens it.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/startup.h"
#include "engine/platform/window.h"

// Starts the engine from the command line `args` (the program's name first)
// with the game's screen settings (a 320 x 200 screen at 60 frames a second)
// and opens its window; true when the window is open.
inline bool openEngineWindow(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    ZENT_PROGRAMSTART(static_cast<int>(argv.size()), argv.data());
    ZENT_INIT("", 320, 200, 60, 4, 0, 0, 32, 1, 0, 1, 1);
    return windowIsOpen();
}

// The engine of a drawing test: started once per program on the display
// named in DISPLAY, quiet and without sound, on a window `width` x `height`.
// False without a display or when no window opens.
inline bool startDrawingEngine(const std::string& program, int width, int height)
{
    static bool started = false;
    if (started) return true;
    if (!getenv("DISPLAY")) return false;
    started = openEngineWindow(
        {program, "-quiet", "-window", "-nosound", "-res", std::to_string(width), std::to_string(height)});
    return started;
}

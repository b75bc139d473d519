// bench_support.h -- what the benchmark programs share: their clocks, and
// the engine started on a window the way the game starts it.
#pragma once

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine_window.h"

// Seconds on the steady wall clock.
inline double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor seconds of the whole process, the renderer's threads included:
// what the work cost, however busy the machine is.
inline double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The engine started from the command line `args` (the program's name
// first) with its window open, as openEngineWindow does; the engine's log
// stays off unless VOKRI_BENCH_LOG is set. False when no window opened.
inline bool startBenchEngine(std::vector<std::string> args)
{
    if (!getenv("VOKRI_BENCH_LOG")) args.insert(args.begin() + 1, "-quiet");
    return openEngineWindow(std::move(args));
}

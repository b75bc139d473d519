// level_solver.h -- the search behind vokri-level solve: a play that takes the
// ball from the level's start (or from the end of a given play) to the exit
// door, found by trying held inputs on the game's own level frame update.
//
// The search is best first over steps of a few frames of one held input. A
// state is kept only when the ball comes to a place, speed and set of
// letters that no state before it had (the enemies close to the ball
// count as part of the place); states in which the ball is hit are dropped.
// The next state tried is the one with the most letters collected, then the
// shortest play plus the cells still to go to the nearest thing it needs
// (an orb it has not got, the key, or the door once the key is taken),
// counted on the map's free cells with climbs dearer than falls.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "game/level_play.h"
#include "level_steps.h"
#include "level_tool.h"

struct SolveOptions {
    double seconds = 60;           // time allowed for the search
    LevelPlay from;                // the search starts at the end of this play
    int32_t stepFrames = defaultStepFrames;   // frames of one held input
    size_t memoryBytes = size_t(3) << 30;   // the states kept may use this much
    bool spin = true;              // false: no step in which the ball starts a spin
    int64_t maxStates = 0;         // states explored at most; 0: no limit
    // For a search in the background: set from another thread, it stops
    // the search as a time out would; the states explored so far are
    // counted into `progress` as the search goes.
    const std::atomic<bool>* cancel = nullptr;
    std::atomic<int64_t>* progress = nullptr;
};

struct SolveResult {
    bool found = false;
    LevelPlay play;                // from + the found steps, shortened
    ReplayResult replay;           // the play replayed from a fresh start
    int64_t statesExplored = 0;    // states whose steps were tried
    int64_t statesKept = 0;        // new states reached
    int64_t framesSimulated = 0;
    double seconds = 0;
    double searchSeconds = 0;      // the search alone, without the shortening
    int64_t framesBeforeShortening = 0;
    std::string failure;           // why no play was found
    LevelPlay farthestPlay;        // then: from + the steps to the farthest state reached
};

SolveResult solveLevel(const std::string& mapPath, const SolveOptions& options);

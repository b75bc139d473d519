// level_reach.h -- the reach proof behind vokri-level check --reach: every
// state the solver's search can reach from the level's start, explored
// breadth first with the solver's held-input steps and its state key, then
// the collectibles that no explored frame touches and the traps: states the
// ball can get into from which no explored way leads to the exit door, nor
// to a hit (a lost life puts the ball back on its checkpoint, which is a way
// out).
//
// States are grouped coarsely, so that a whole level fits in the bound: the
// ball's place and motion in steps of half a cell; its letters as a set, and
// where a state with more letters has been, one with fewer is not tried
// again; the enemies only when they are near the ball, and then a few
// states of one place and letter set, each with the enemies elsewhere.
//
// The exploration is bounded by a number of states, by seconds of processor
// time and by the memory its waiting states may use. When a bound stops it, the result says
// so: items not reached are then unproven, and the states not yet tried
// count as ones that may reach the door, so a trap reported is still one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "level_check.h"
#include "level_steps.h"

struct ReachOptions {
    int64_t maxStates = 4000000;           // distinct states kept at most
    double seconds = 120;                  // processor time allowed for the exploration
    size_t memoryBytes = size_t(1) << 30;  // the states waiting to be tried may use this much
    int32_t stepFrames = defaultStepFrames;
    // False: the steps in which the ball starts a spin are left out, as for a
    // player who has not learnt it yet.
    bool spin = true;
    // States kept at most for one place and motion of the ball that differ
    // in the enemies near it.
    int32_t enemyVariants = 6;
    // The solver's states to look again for a way out of each trap found.
    int64_t trapStates = 100000;
};

struct ReachResult {
    bool complete = false;      // every reachable state was tried
    std::string bound;          // otherwise: the bound that stopped it, in words
    int64_t states = 0;         // distinct states reached
    int64_t statesTried = 0;    // states whose steps were all tried
    int64_t framesSimulated = 0;
    double seconds = 0;
    bool doorReached = false;
    std::vector<LevelFinding> findings;
};

// Explores the level at `mapPath`, whose text is `text` (for the places of
// the findings).
ReachResult exploreLevel(const std::string& mapPath, const std::string& text, const ReachOptions& options);

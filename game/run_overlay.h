// run_overlay.h -- what a run shows over the level besides the HUD: the run
// timer with the best time to beat, and in a time trial the ghost, a
// translucent ball that goes the way of the level's best run.
//
// Depends on the sprite queue, the HUD's text, the level start and frame
// update (to follow the best run ahead of the play), the sound and rumble
// switches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/level_run.h"

// The ball of the best run after a frame: where it was and how it was drawn.
struct GhostPoint {
    float x = 0, y = 0;
    int32_t roll = 0;
    int32_t animFrame = 0;
    int32_t heading = 1;
};

struct RUNOVERLAY {
    bool timeTrial = false;          // a time trial is on: the timer shows, R restarts
    int64_t bestTime = 0;            // the level's best time in frames, 0 without one
    std::vector<GhostPoint> ghost;   // [0] the start, [n] after frame n; empty: no ghost
};
extern RUNOVERLAY runOverlay;

// The ball's places through a run, replayed without a window, sound, rumble
// or particles left behind; the level is left as the replay ended it (start
// it afresh after).
std::vector<GhostPoint> followRun(const std::string& mapPath, const RunHeader& header, const LevelPlay& run);

// The ghost at frame `frame` of the play (its last place after its end);
// nothing without a ghost.
void drawGhost(int32_t frame);
// The run timer under the HUD: the time so far and the best time, while the
// run timer option or a time trial is on.
void drawRunTimer(int32_t frame);

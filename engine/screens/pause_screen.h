// pause_screen.h -- the engine's pause screen: the game picture half
// darkened under a resume/quit menu with a confirmation, the sound turned
// down meanwhile. Main thread only.
#pragma once

#include <cstdint>

// Returns 1 and sets `quit` to 1 when the player chose to quit (after a
// fade-out), 0 when the game resumes.
int32_t ZENT_PAUSE(int32_t& quit);

// front_end.h -- the game's outer flow: start-up hand-over, title, levels, ending.
#pragma once

// The window title: the short title and an authorship note.
extern const char* const gameTitle;

// The whole program after the engine's program-start steps; does not return
// while the game runs (it ends through ZENT_END).
int runGame();

// window_events.h -- the window's close button, honoured on every screen of
// the game: the level, the panels between levels, the title and the ending.
#pragma once

// Takes every window event that waits and ends the program (ZENT_END) when
// one of them asks to close the window. Pointer and key events queue up too,
// so a close request may wait behind many of them.
void endIfCloseRequested();

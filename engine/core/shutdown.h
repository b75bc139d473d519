// shutdown.h -- bringing the engine back to a known state, and ending the program.
#pragma once

// Empties everything a game screen may have loaded and resets the frame-rate
// measurement. ZENT_INIT calls it once before the window exists.
void ZENT_CLEAR();
// Ends the program in order: releases audio and libraries, writes the run's
// statistics, returns a full screen to the desktop, exits with code 0 (or the
// one setEndStatus gave).
[[noreturn]] void ZENT_END();
// The exit code ZENT_END ends with: a tool whose work failed on the way (a
// file it could not write) ends in order all the same, but says so.
void setEndStatus(int status);

// The window's close button, on any screen: the usual end, exit code 0.
// ZENT_INIT hands it to the window layer once the screen is up.
[[noreturn]] void endOnCloseButton();
// The display went away under the program: a log line and exit code 1, at
// once, without any more calls to the display.
[[noreturn]] void endOnLostDisplay();

// frame_pacing.h -- the end of every frame (ZENT_SYNC) and the small routines
// that wait a number of frames or for a key.
//
// All game speeds count frames; ZENT_SYNC keeps them at the target rate,
// skipping the display of every second frame on a machine that is too slow.
#pragma once

#include <cstdint>
#include <string>

// Shows the frame drawn since the previous call, paces to the target rate,
// keeps the statistics and the mouse state, processes window events and hands
// the joystick poll for the next frame to the input worker. `force` non-zero
// shows this frame even while frames are being skipped.
void ZENT_SYNC(int32_t force);
// The interval thread (pacing method 2): sleeps one frame interval.
void ZENT_INTERFRAMEINTERVAL();
int32_t ZENT_FPS();
void ZENT_DELAY(int32_t frames);
// Waits for a key, a button of player 1 or a mouse button, once everything
// held when it was called, directions too, has been let go.
void ZENT_KEYPAUSE();
// Waits until no key waits in the key buffer (they are all taken in one
// frame) and nothing is held: no button of player 1 or of the menu player, no
// mouse button, neither Enter nor Escape.
void ZENT_WAITKEYRELEASE();
// Whether an arrow key is held, or the stick of player 1 or of the menu
// player is pushed half way or more: a direction held from the screen before
// must not move or pass the next one.
bool directionHeld();
// Whether anything is pressed: any key (one that came and went since the
// last frame too; the key buffer is emptied), a button of player 1 or of the
// menu player, a direction, a mouse button. Screens that go on at any press
// wait until this has been false once, so that what was held when they
// appeared does not pass them.
bool anyInputDown();
// "minutes:seconds.hundredths" of a frame count at the target rate; -999 is the whole run.
std::string ZENT_FRAMES2MINUTES(int32_t frames);
// -1 when the next pending window event is a close request, else 0; the event is taken either way.
// NOTE: from ZENT_INIT on a close request ends the program where the events
// are taken (endOnCloseButton), so it reaches the queue only while that
// handler has been taken away.
int32_t ZENT_CLOSEWINDOW();

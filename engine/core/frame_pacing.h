// frame_pacing.h -- the end of every frame (ZENT_SYNC) and the small routines
// that wait a number of frames or for a key.
//
// All game speeds count frames; ZENT_SYNC keeps them at the target rate,
// skipping the display of every second frame on a machine that is too slow.
#pragma once

#include <cstdint>
#include <functional>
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

// The clock wait that ends a frame when the pacing method is the timer,
// apart from the real clock so that a made-up one can drive it.
enum class FrameWaitKind {
    Spin,           // reads the clock until the frame's time ("-busywait"): no sleep at all
    Sleep,          // sleeps to the frame's time ("-sleep"): least work, as late as the wake-up comes
    SleepThenSpin,  // sleeps until shortly before the frame's time and spins the rest (the default)
};
struct FrameClock {
    std::function<double()> now;             // seconds, as platformTimer
    std::function<void(double)> sleepUntil;  // as platformSleepUntil
};
// What the waits have seen of the timer: how late a wake-up comes after the
// time it was asked for. The sleeping wait stops that much (and a little
// more) before the frame's time and spins the rest.
struct FrameWaitTimer {
    double lateness = -1;  // seconds; a maximum that falls slowly as wake-ups come sooner; -1 before the first
    int32_t wakeups = 0;   // wake-ups measured so far
    // Takes in one wake-up that came `late` seconds after its time.
    void observe(double late);
    // How long before the frame's time the sleep ends.
    double margin() const;
};
// Waits until the clock reads `deadline`. Ends at once when it reads the
// deadline or later, or 0.1 s or less (a timer that is not running), and
// when the clock went back: a deadline more than `interval` ahead, or a
// reading below the one before; so no jump of the clock holds the game.
void frameWait(double deadline, double interval, FrameWaitKind kind, const FrameClock& clock, FrameWaitTimer& timer);
// The timer record of the game's own clock wait.
extern FrameWaitTimer frameWaitTimer;

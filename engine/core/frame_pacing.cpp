// frame_pacing.cpp -- ZENT_SYNC and the waiting routines around it.
// Depends on the display steps (show, flush, depth clear), the window layer's
// events and pointer, the input hand-over and the fade-in overlay.
#include "engine/core/frame_pacing.h"

#include "engine/core/config_writer.h"
#include "engine/core/screen_note.h"
#include "engine/input/pad_watch.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "engine/core/display.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/text.h"
#include "engine/input/input_polling.h"
#include "engine/platform/system.h"
#include "engine/platform/window.h"
#include "engine/screens/fades.h"
#include "engine/screens/menus.h"

namespace {

// A normal exit must not destroy an interval thread that is still joinable.
void joinIntervalAtExit()
{
    if (intervalThread.joinable()) intervalThread.join();
}

void waitForFrameTime()
{
    if (engine.altSync == 1) {
        if (engine.targetFps != 0) windowWaitRetrace();
        return;
    }
    if (engine.altSync == 2) {
        if (intervalThread.joinable()) intervalThread.join();
        static const bool joinAtExit = atexit(joinIntervalAtExit) == 0;
        (void)joinAtExit;
        EngineThreadProc proc = intervalThreadProc ? intervalThreadProc : ZENT_INTERFRAMEINTERVAL;
        try {
            intervalThread = std::thread(proc);
        } catch (const std::system_error&) {
            proc();
        }
        return;
    }
    const FrameWaitKind kind = engine.busyWait == 1   ? FrameWaitKind::Spin
                               : engine.sleepMode == 1 ? FrameWaitKind::Sleep
                                                       : FrameWaitKind::SleepThenSpin;
    static const FrameClock clock{platformTimer, platformSleepUntil};
    frameWait(engine.nextFrameTime, engine.frameInterval, kind, clock, frameWaitTimer);
}

void countFrameRate(double now)
{
    if (now - engine.fpsTimer <= 1.0) return;
    engine.fpsTimer = now;
    engine.currentFps = engine.framesThisSecond;
    engine.framesThisSecond = 0;
    if (engine.frameskipMode != 0 || engine.frameskipActive != 0) return;
    if (engine.currentFps >= 0.8 * engine.targetFps) {
        engine.slowSeconds = 0;
        return;
    }
    engine.slowSeconds++;
    if (engine.slowSeconds > 4) {
        engine.slowSeconds = 0;
        engine.frameskipActive = 1;
        logDebug("Screen : Too slow : Frameskip enabled!");
    }
}

// The pointer as the window layer saw it, turned into virtual units with the
// origin in the centre and y growing upwards, plus the click latches and the
// idle count that hides the engine's pointer.
void updateMouse()
{
    int32_t x = 0, y = 0, buttons = 0;
    windowPointer(x, y, buttons);
    engine.mouseButtons = buttons;
    bool still = x == engine.mouseRawX && y == engine.mouseRawY;
    engine.mouseRawX = x;
    engine.mouseRawY = y;
    double scaleX = engine.scaleX != 0 ? engine.scaleX : 1.0;
    double scaleY = engine.scaleY != 0 ? engine.scaleY : 1.0;
    engine.mouseX = roundToInt((x - engine.screenWidth / 2.0) / scaleX);
    engine.mouseY = roundToInt((engine.screenHeight / 2.0 - y) / scaleY);

    if (engine.mouseHidden == 1 || engine.mouseButtons == 0) {
        engine.mouseButtons = 0;
        for (int32_t b = -1; b <= 4; b++) engine.mouseClick(b) = 0;
    } else {
        for (int32_t b = 0; b <= 4; b++) {
            if ((engine.mouseButtons & (1 << b)) && engine.mouseClick(b) == 0) {
                engine.mouseClick(b) = 1;
                engine.mouseClick(-1) = 1;
            }
        }
    }

    bool active = engine.mouseTouchscreen == 1 ? buttons != 0 : (!still || buttons != 0);
    int64_t idle = engine.mouseIdle;
    if (active) idle = 0;
    else idle += engine.mouseTouchscreen == 1 ? 10 : 1;
    engine.mouseIdle = static_cast<int32_t>(idle < 0 ? 0 : (idle > 240 ? 240 : idle));
    if (engine.mouseIdle >= 240) engine.mouseHidden = 1;
    // NOTE: a pointer that moves again (or is pressed) shows again; once
    // hidden it would otherwise stay hidden for the rest of the run.
    if (active) engine.mouseHidden = 0;
}

// The frame rate in the top-left corner, over a black plate of its own: the
// menus and the pause draw each frame over a stored picture of an earlier
// one, counter included, and the half-transparent digits would otherwise
// show the last second's digits through the new ones.
void drawFrameRateCounter()
{
    const double rate = engine.currentFps / (engine.frameskipActive + 1.0);
    const std::string digits = numberText(rate);
    const float x = -engine.virtualWidth / 2.0f + 12, y = -engine.virtualHeight / 2.0f + 10, size = 1.5f;
    // The digits stand 10 units before the plate's plane and look larger by
    // this much; a unit more on every side covers their soft edges.
    const float nearer = engine.cameraZ != -10 ? engine.cameraZ / (engine.cameraZ + 10) : 1;
    const float left = (x - 4 * size - 1) * nearer;
    // Wide enough for five characters ("999.5" with frame skipping on) at
    // least, so that a wider old number is covered too.
    const float characters = static_cast<float>(std::max<size_t>(digits.size(), 5));
    const float right = (x + (9 * characters + 3) * size + 1) * nearer;
    const float top = (y - 4 * size - 1) * nearer, bottom = (y + 20 * size + 1) * nearer;
    ZENT_BOX(left, top, right, bottom, 7, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255);
    ZENT_PRINT(x, y, -10, digits, size, size, 0, -1, 0x80FFFFFFu, -1, 0, 0);
}

// Takes every key that waits in the key buffer; how many there were.
int32_t takeWaitingKeys()
{
    int32_t taken = 0;
    while (!windowReadKey().empty()) taken++;
    return taken;
}

}  // namespace

FrameWaitTimer frameWaitTimer;

void FrameWaitTimer::observe(double late)
{
    // An early wake-up (a signal, a clock that went back) says nothing of
    // how late the timer is.
    if (!(late >= 0)) return;
    // NOTE: one wake-up taken by the machine for a long while would
    // otherwise keep the wait spinning for seconds afterwards.
    late = std::min(late, 0.02);
    wakeups++;
    if (lateness < 0 || late > lateness) lateness = late;
    else lateness += (late - lateness) * 0.05;
}

double FrameWaitTimer::margin() const
{
    // Before any wake-up has been measured: a safe guess for a desktop
    // kernel, which the first frames replace.
    if (lateness < 0) return 0.002;
    return std::clamp(lateness * 1.5 + 0.0002, 0.0003, 0.004);
}

void frameWait(double deadline, double interval, FrameWaitKind kind, const FrameClock& clock, FrameWaitTimer& timer)
{
    double now = clock.now();
    if (!(now < deadline && now > 0.1)) return;
    // NOTE: the frame's time is set one interval after the previous frame;
    // farther off, or a reading below the one before, the clock went back,
    // and how far the frame's time then lies is unknown: the wait ends, as
    // it does for a clock that jumped forward past it.
    if (deadline - now > interval) return;
    auto read = [&]() {
        const double reading = clock.now();
        const bool wentBack = reading < now;
        now = reading;
        return !wentBack && now < deadline && now > 0.1;
    };

    if (kind != FrameWaitKind::Spin) {
        // The first wake-ups are short steps, each one measured, so that the
        // margin fits this machine's timer from the first frames on.
        constexpr int32_t measuringSteps = 3;
        constexpr double measuringStep = 0.0005;
        // NOTE: bounded, for a clock that a sleep does not move.
        for (int32_t sleeps = 0; sleeps < 64; sleeps++) {
            double wake = kind == FrameWaitKind::Sleep ? deadline : deadline - timer.margin();
            if (timer.wakeups < measuringSteps) wake = std::min(wake, now + measuringStep);
            if (wake <= now) break;
            clock.sleepUntil(wake);
            const double before = now;
            const bool waiting = read();
            if (now >= before) timer.observe(now - wake);
            if (!waiting) return;
        }
    }
    while (read()) {
    }
}

bool directionHeld()
{
    constexpr int32_t arrows[] = {72, 75, 77, 80};
    for (int32_t code : arrows) {
        if (windowKeyHeld(code)) return true;
    }
    // A stick counts from half way, so that a worn one's drift does not.
    for (int32_t p : {1, menuPlayer}) {
        if (ZENT_AXIS(p, 1, 0.5f) != 0 || ZENT_AXIS(p, 2, 0.5f) != 0) return true;
    }
    return false;
}

bool anyInputDown()
{
    uint8_t held[128];
    windowKeyStates(held);
    bool down = takeWaitingKeys() > 0;
    for (uint8_t key : held) down = down || key != 0;
    return down || ZENT_BUTTON(1, -1) != 0 || ZENT_BUTTON(menuPlayer, -1) != 0 || directionHeld() ||
           engine.mouseButtons != 0;
}

void ZENT_SYNC(int32_t force)
{
    if (engineEnded == 1) {
        fflush(nullptr);
        _exit(0);
    }
    displayFlush();
    waitForFrameTime();

    if (engine.frameskipActive == 1) {
        engine.skipThisFrame = engine.skipThisFrame == 1 || force != 0 ? 0 : 1;
    }

    if (engine.depthDirty) {
        displayClearDepth();
        engine.depthDirty = 0;
    }

    engine.frameStartTime = platformTimer();
    engine.framesThisSecond++;
    countFrameRate(engine.frameStartTime);

    if (engine.fadeLevel > 0) {
        int32_t level = roundToInt(static_cast<float>(engine.fadeLevel) - 4.0f * engine.fadeSpeed);
        engine.fadeLevel = level < 0 ? 0 : level;
        ZENT_FADEINDRAW(engine.fadeKind, engine.fadeLevel);
    }

    if (engine.debugFps == 1 && engine.frameDrawn == 1) drawFrameRateCounter();
    drawScreenNote();

    if (engine.skipThisFrame == 0) {
        if (engine.frameDrawn == 1) {
            displayShowFrame();
            engine.frameDrawn = 0;
        } else {
            platformSleep(1);
        }
    }

    engine.nextFrameTime = platformTimer() + engine.frameInterval;
    engine.totalFrames++;

    updateMouse();
    windowProcessEvents();
    // Between two frames, where no screen is half drawn.
    if (windowTakeModeSwitch()) switchScreenMode();

    finishInputWorker();
    // The worker is joined: the player table may be built again here.
    watchPads();
    ZENT_POLLINPUT_KEYBOARD();
    startInputWorker();
}

void ZENT_INTERFRAMEINTERVAL()
{
    platformSleep(static_cast<int32_t>(1000.0 * engine.frameInterval));
}

int32_t ZENT_FPS()
{
    return roundToInt(static_cast<double>(engine.currentFps) / (engine.frameskipActive + 1));
}

void ZENT_DELAY(int32_t frames)
{
    for (int32_t i = 0; i < frames; i++) {
        windowProcessEvents();
        ZENT_SYNC(0);
    }
    engine.slowSeconds = 0;
}

void ZENT_WAITKEYRELEASE()
{
    for (;;) {
        windowProcessEvents();
        ZENT_SYNC(0);
        // Each test only while all before it held; the key test empties the
        // key buffer. NOTE: nothing reads the buffer during play, so it comes
        // here full of the arrows' and jump keys' presses and repeats; taking
        // one a frame kept a pause menu from showing for seconds.
        if (takeWaitingKeys() == 0 && ZENT_BUTTON(1, -1) == 0 && ZENT_BUTTON(menuPlayer, -1) == 0 &&
            ZENT_CLOSEWINDOW() == 0 &&
            ZENT_MOUSEBUTTON(-1) == 0 && !windowKeyHeld(0x1C) && !windowKeyHeld(1)) {
            engine.slowSeconds = 0;
            return;
        }
    }
}

void ZENT_KEYPAUSE()
{
    ZENT_WAITKEYRELEASE();
    // NOTE: an arrow still held from the screen before would pass the wait
    // with its repeats in the key buffer; it must be let go first.
    while (directionHeld()) {
        windowProcessEvents();
        ZENT_SYNC(0);
        takeWaitingKeys();
    }
    for (;;) {
        windowProcessEvents();
        ZENT_SYNC(0);
        bool key = !windowReadKey().empty();
        bool button = ZENT_BUTTON(1, -1) != 0;
        bool close = ZENT_CLOSEWINDOW() != 0;
        bool mouse = ZENT_MOUSEBUTTON(-1) != 0;
        if (key || button || close || mouse) break;
    }
    engine.slowSeconds = 0;
    ZENT_WAITKEYRELEASE();
}

std::string ZENT_FRAMES2MINUTES(int32_t frames)
{
    int64_t count = frames == -999 ? static_cast<int64_t>(engine.totalFrames & 0xFFFFFFFFu) : frames;
    if (count < 0) count = 0;
    int64_t rate = engine.targetFps != 0 ? engine.targetFps : 60;
    int64_t minutes = count / (60 * rate);
    int64_t rest = count % (60 * rate);
    int64_t seconds = rest / rate;
    int64_t hundredths = (rest % rate) * 100 / rate;
    char text[64];
    snprintf(text, sizeof text, "%lld:%02lld.%02lld", static_cast<long long>(minutes), static_cast<long long>(seconds),
             static_cast<long long>(hundredths));
    return text;
}

int32_t ZENT_CLOSEWINDOW()
{
    return windowTakeEvent() == WindowEvent::CloseRequest ? -1 : 0;
}

// The clock wait that ends a frame, driven by a made-up clock: where the
// sleeping wait stops and spins, how it learns the timer's lateness, and what
// late and early wake-ups and a clock that jumps do to it. No window needed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/frame_pacing.h"

namespace {

constexpr double frame = 1.0 / 60;

// A clock whose readings cost a microsecond each and whose sleeps end
// `late` seconds after the time they were asked for, unless `wake` says
// otherwise. `real` is the time that really passes; the clock reads
// `real + offset`, so a change of `offset` is a jump of the clock.
struct FakeTimer {
    double real = 1000;
    double offset = 0;
    double late = 0.0001;
    int reads = 0, sleeps = 0;
    // Given the sleep's number (from 1) and the reading it asked for, the
    // real time at which it ends; empty: the reading asked for plus `late`.
    std::function<double(int, double)> wake;

    FrameClock clock()
    {
        return {[this] {
                    reads++;
                    real += 0.000001;
                    return real + offset;
                },
                [this](double until) {
                    sleeps++;
                    const double end = wake ? wake(sleeps, until) : until - offset + late;
                    if (end > real) real = end;
                }};
    }
    double reading() const { return real + offset; }
};

// Runs `frames` waits of one frame each, as ZENT_SYNC does: the next frame's
// time is set one interval after the wait ends (plus `work`, the frame's own
// work). Returns how far past its time each wait ended.
std::vector<double> runFrames(FakeTimer& fake, FrameWaitTimer& timer, FrameWaitKind kind, int frames,
                              double work = 0.004)
{
    const FrameClock clock = fake.clock();
    std::vector<double> overshoot;
    for (int i = 0; i < frames; i++) {
        const double deadline = fake.reading() + frame;
        fake.real += work;
        frameWait(deadline, frame, kind, clock, timer);
        overshoot.push_back(fake.reading() - deadline);
    }
    return overshoot;
}

}  // namespace

TEST(FrameWait, EachKindEndsOnTimeWithItsOwnShareOfSleepingAndSpinning)
{
    struct Case {
        FrameWaitKind kind;
        bool sleeps;
        double worstOvershoot;  // seconds
        int mostReads;          // clock readings of one steady frame
    } cases[] = {
        // The busy wait reads the clock the whole 12.7 ms.
        {FrameWaitKind::Spin, false, 0.000002, 20000},
        // The sleep ends when the timer wakes it: 100 us late.
        {FrameWaitKind::Sleep, true, 0.000102, 3},
        // The default sleeps most of it and spins well under a millisecond.
        {FrameWaitKind::SleepThenSpin, true, 0.000002, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        FakeTimer fake;
        FrameWaitTimer timer;
        runFrames(fake, timer, c.kind, 30);
        fake.reads = fake.sleeps = 0;
        const std::vector<double> overshoot = runFrames(fake, timer, c.kind, 1);
        EXPECT_GE(overshoot[0], 0) << "never before the frame's time";
        EXPECT_LE(overshoot[0], c.worstOvershoot);
        EXPECT_EQ(fake.sleeps > 0, c.sleeps);
        EXPECT_LE(fake.reads, c.mostReads);
        if (c.kind == FrameWaitKind::Spin) EXPECT_GT(fake.reads, 10000);
    }
}

TEST(FrameWait, TheMarginIsMeasuredFromTheFirstFramesAndFollowsTheTimer)
{
    FakeTimer fake;
    FrameWaitTimer timer;
    EXPECT_DOUBLE_EQ(timer.margin(), 0.002);
    // The first frame measures the timer in short steps and ends on time.
    std::vector<double> overshoot = runFrames(fake, timer, FrameWaitKind::SleepThenSpin, 1);
    EXPECT_GE(timer.wakeups, 3);
    EXPECT_NEAR(timer.lateness, 0.0001, 0.000005);
    EXPECT_NEAR(timer.margin(), 0.00035, 0.00001);
    EXPECT_LE(overshoot[0], 0.000002);

    // A timer that becomes slower to wake (1 ms) widens the margin at once,
    // and every frame still ends on its time.
    fake.late = 0.001;
    overshoot = runFrames(fake, timer, FrameWaitKind::SleepThenSpin, 20);
    EXPECT_NEAR(timer.margin(), 0.0017, 0.0001);
    EXPECT_GT(overshoot[0], 0.0005) << "the first slow wake-up comes after the frame's time";
    for (size_t i = 1; i < overshoot.size(); i++) EXPECT_LE(overshoot[i], 0.000002) << i;

    // Faster again: the margin comes back down over a second or so.
    fake.late = 0.00005;
    runFrames(fake, timer, FrameWaitKind::SleepThenSpin, 120);
    EXPECT_LT(timer.margin(), 0.0004);
}

TEST(FrameWait, ALateWakeUpWidensTheMarginAndTheFramesAfterItAreOnTimeAgain)
{
    FakeTimer fake;
    FrameWaitTimer timer;
    runFrames(fake, timer, FrameWaitKind::SleepThenSpin, 30);
    // One wake-up comes 3 ms late, past the frame's time: that frame is late
    // and the wait returns as soon as it wakes.
    const int lateSleep = fake.sleeps + 1;
    fake.wake = [&](int n, double until) { return until - fake.offset + (n == lateSleep ? 0.003 : fake.late); };
    std::vector<double> overshoot = runFrames(fake, timer, FrameWaitKind::SleepThenSpin, 1);
    EXPECT_GT(overshoot[0], 0.002);
    EXPECT_NEAR(timer.lateness, 0.003, 0.00001);
    EXPECT_DOUBLE_EQ(timer.margin(), 0.004);
    overshoot = runFrames(fake, timer, FrameWaitKind::SleepThenSpin, 10);
    for (double o : overshoot) EXPECT_LE(o, 0.000002);
    // A wake-up held for a long while (the machine busy) counts as 20 ms at
    // most, so that the margin soon falls again.
    const int heldSleep = fake.sleeps + 1;
    fake.wake = [&](int n, double until) { return until - fake.offset + (n == heldSleep ? 0.5 : fake.late); };
    runFrames(fake, timer, FrameWaitKind::SleepThenSpin, 1);
    EXPECT_DOUBLE_EQ(timer.lateness, 0.02);
    fake.wake = nullptr;
    runFrames(fake, timer, FrameWaitKind::SleepThenSpin, 120);
    EXPECT_LT(timer.margin(), 0.0005);
}

TEST(FrameWait, AnEarlyWakeUpSleepsAgainAndTeachesNothing)
{
    FakeTimer fake;
    FrameWaitTimer timer;
    runFrames(fake, timer, FrameWaitKind::SleepThenSpin, 30);
    const double lateness = timer.lateness;
    // Every second sleep is cut short 5 ms before its time (a signal).
    fake.wake = [&](int n, double until) { return until - fake.offset + (n % 2 == 0 ? -0.005 : fake.late); };
    fake.sleeps = 0;
    for (FrameWaitKind kind : {FrameWaitKind::SleepThenSpin, FrameWaitKind::Sleep}) {
        const std::vector<double> overshoot = runFrames(fake, timer, kind, 4);
        for (double o : overshoot) EXPECT_GE(o, 0) << "an early wake-up must not end the frame early";
    }
    EXPECT_GT(fake.sleeps, 8);
    EXPECT_NEAR(timer.lateness, lateness, 0.000002);
}

TEST(FrameWait, AClockThatJumpsEndsTheWait)
{
    struct Case {
        std::string name;
        double jumpBeforeWait;  // the clock's jump between setting the frame's time and the wait
        double jumpInSleep;     // the jump during the first sleep of the wait
        double longestWait;     // real seconds the wait may take
    } cases[] = {
        {"forward between frames", 5, 0, 0.000002},
        {"back between frames", -30, 0, 0.000002},
        // The sleep to the frame's time ends as late as the timer wakes it,
        // and the busy wait does not sleep: it sees the clock as it was.
        {"forward while asleep", 0, 5, frame + 0.000102},
        {"back while asleep", 0, -30, frame + 0.000102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (FrameWaitKind kind : {FrameWaitKind::SleepThenSpin, FrameWaitKind::Sleep, FrameWaitKind::Spin}) {
            FakeTimer fake;
            FrameWaitTimer timer;
            runFrames(fake, timer, FrameWaitKind::SleepThenSpin, 30);
            const int firstSleep = fake.sleeps + 1;
            fake.wake = [&](int n, double until) {
                const double end = until - fake.offset + fake.late;
                if (n == firstSleep) fake.offset += c.jumpInSleep;
                return end;
            };
            const FrameClock clock = fake.clock();
            const double deadline = fake.reading() + frame;
            fake.offset += c.jumpBeforeWait;
            const double start = fake.real;
            frameWait(deadline, frame, kind, clock, timer);
            EXPECT_LE(fake.real - start, c.longestWait) << static_cast<int>(kind);
        }
    }
}

TEST(FrameWait, ATimerThatIsNotRunningOrNoRateLimitEndsTheWaitAtOnce)
{
    for (FrameWaitKind kind : {FrameWaitKind::SleepThenSpin, FrameWaitKind::Sleep, FrameWaitKind::Spin}) {
        FakeTimer fake;
        FrameWaitTimer timer;
        fake.real = 0.05;
        frameWait(fake.reading() + frame, frame, kind, fake.clock(), timer);
        EXPECT_EQ(fake.sleeps, 0);
        EXPECT_EQ(fake.reads, 1);

        // A target rate of 0: the frame's time is the end of the last frame.
        fake.real = 1000;
        frameWait(fake.reading(), 0, kind, fake.clock(), timer);
        EXPECT_EQ(fake.sleeps, 0);
        EXPECT_EQ(fake.reads, 2);
    }
}

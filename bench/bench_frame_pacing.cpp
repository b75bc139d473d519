// bench_frame_pacing -- what waiting for the next frame costs and how even
// the frames come, at 60 frames a second in a 640 x 400 window, for the three
// clock waits: the busy wait ("-busywait"), the sleep ("-sleep") and the
// default that sleeps until shortly before the frame's time and spins the rest.
//
// Two screens are run: the title (its picture and blinking prompt) and
// level 1 (the ball rolling along its floor). For each wait and screen:
// - main_cpu: processor time of the main thread per second, in percent of a core;
// - process_cpu: processor time of the whole process (the renderer's threads,
//   the input worker) per second, in percent of a core;
// - the deviation of each frame's interval (from one frame's start to the
//   next, as ZENT_SYNC records it) from 1/60 s: its median, 99th percentile
//   and worst, in milliseconds.
// Each measurement runs 30 seconds (VOKRI_BENCH_SECONDS changes it) on a
// private virtual display that the benchmark starts itself; the machine's
// other work shows up in the figures, so run it on a quiet machine.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/random.h"
#include "engine/core/startup.h"
#include "engine/platform/window.h"
#include "game/front_end.h"
#include "game/game_state.h"
#include "game/level_loop.h"
#include "game/media.h"
#include "tests/private_display.h"
#include "tests/engine_window.h"

namespace {

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Figures {
    double mainCpu = 0, processCpu = 0;
    double median = 0, p99 = 0, worst = 0;
};

template <typename Frame>
Figures measure(double seconds, Frame frame)
{
    // A second to settle: the wait measures the timer, the caches fill.
    const double settle = engine.frameStartTime + 1;
    while (engine.frameStartTime < settle) frame();

    std::vector<double> deviations;
    double previous = engine.frameStartTime;
    const double wallBegin = previous;
    const double threadBegin = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double processBegin = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    while (engine.frameStartTime - wallBegin < seconds) {
        frame();
        deviations.push_back(std::fabs(engine.frameStartTime - previous - 1.0 / 60) * 1000);
        previous = engine.frameStartTime;
    }
    const double wall = engine.frameStartTime - wallBegin;
    Figures f;
    f.mainCpu = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadBegin) / wall * 100;
    f.processCpu = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBegin) / wall * 100;
    std::sort(deviations.begin(), deviations.end());
    f.median = deviations[deviations.size() / 2];
    f.p99 = deviations[std::min(deviations.size() - 1, deviations.size() * 99 / 100)];
    f.worst = deviations.back();
    return f;
}

void print(const std::string& name, const Figures& f)
{
    printf("%s_main_cpu: %.1f %%\n", name.c_str(), f.mainCpu);
    printf("%s_process_cpu: %.1f %%\n", name.c_str(), f.processCpu);
    printf("%s_interval_deviation_median: %.3f ms\n", name.c_str(), f.median);
    printf("%s_interval_deviation_p99: %.3f ms\n", name.c_str(), f.p99);
    printf("%s_interval_deviation_worst: %.3f ms\n", name.c_str(), f.worst);
    fflush(stdout);
}

}  // namespace

int main()
{
    const char* secondsSetting = getenv("VOKRI_BENCH_SECONDS");
    const double seconds = std::max(1.0, secondsSetting ? atof(secondsSetting) : 30.0);
    if (!startPrivateDisplay("1280x1024x24")) {
        fprintf(stderr, "bench_frame_pacing: no virtual display (Xvfb) could be started\n");
        return 1;
    }
    if (!openEngineWindow({"bench_frame_pacing", "-quiet", "-window", "-nosound", "-novsync", "-res", "640", "400"})) {
        fprintf(stderr, "bench_frame_pacing: no window\n");
        return 1;
    }
    loadMedia(VOKRI_GAME_DIR);
    engine.frameskipMode = -1;
    engine.frameskipActive = 0;
    engine.altSync = 0;

    struct Wait {
        const char* name;
        int32_t busyWait, sleepMode;
    } waits[] = {{"busy_wait", 1, 0}, {"sleep", 0, 1}, {"default", 0, 0}};

    int32_t t = 0;
    auto titleFrame = [&t] {
        ZENT_SYNC(0);
        t = (t + 10) % 360;
        drawTitle(t, 0, true);
    };
    int32_t i = 0;
    auto levelFrame = [&i] {
        LevelInput input;
        input.axisX = (i / 150) % 2 == 0 ? 1.0f : -1.0f;
        input.jumpButton = i % 45 == 0 ? 1 : (i % 45 < 25 ? 2 : 0);
        i++;
        beginLevelFrame(input);
        advanceLevelFrame();
        ZENT_SYNC(0);
        drawLevelFrame();
    };

    for (const Wait& wait : waits) {
        engine.busyWait = wait.busyWait;
        engine.sleepMode = wait.sleepMode;
        print(std::string("title_") + wait.name, measure(seconds, titleFrame));
    }
    seedGameRandom(1);
    currentLevel = 1;
    prepareLevel(std::string(VOKRI_GAME_DIR) + "/data/1.map");
    for (const Wait& wait : waits) {
        engine.busyWait = wait.busyWait;
        engine.sleepMode = wait.sleepMode;
        print(std::string("level1_") + wait.name, measure(seconds, levelFrame));
    }
    stopPrivateDisplay();
    return 0;
}

// bench_frame_sync -- what ZENT_SYNC costs per frame without a rate limit,
// against a bare clear-and-swap loop on the same window. Needs an X display.
#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/startup.h"
#include "engine/platform/window.h"

namespace {

double millisecondsPerFrame(int frames, bool engineSync)
{
    auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; i++) {
        glClear(GL_COLOR_BUFFER_BIT);
        if (engineSync) {
            // The clear above is a direct OpenGL call, so the flag is set by hand before each
            // ZENT_SYNC.
            engine.frameDrawn = 1;
            ZENT_SYNC(0);
        } else {
            windowSwapBuffers();
        }
    }
    // Waits for the outstanding drawing inside the timed span, so its cost is shared among the
    // frames instead of spilling into the next run.
    glFinish();
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - begin).count() / frames;
}

}  // namespace

int main()
{
    if (!getenv("DISPLAY")) {
        fprintf(stderr, "bench_frame_sync needs an X display (DISPLAY)\n");
        return 1;
    }
    std::vector<std::string> args = {"bench_frame_sync", "-quiet", "-window", "-novsync", "-nospeedlimit",
                                     "-res", "640", "400"};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must neither change nor go away while
    // argv is in use.
    for (std::string& arg : args) argv.push_back(arg.data());
    ZENT_PROGRAMSTART(static_cast<int>(argv.size()), argv.data());
    ZENT_INIT("", 320, 200, 60, 4, 0, 0, 32, 1, 0, 0, 1);
    const int frames = 600;
    // The result is dropped: 60 frames of warm-up keep start-up costs out of the bare figure,
    // which is measured first.
    millisecondsPerFrame(60, false);
    double bare = millisecondsPerFrame(frames, false);
    double sync = millisecondsPerFrame(frames, true);
    printf("bare_swap: %.3f ms\n", bare);
    printf("zent_sync: %.3f ms\n", sync);
    printf("ratio: %.2f\n", bare > 0 ? sync / bare : 0.0);
    return 0;
}

// bench_level_frame -- frames per second of the running level under
// "-benchmark" (no frame limit, no vertical sync) at 640 x 400 and 1280 x 800,
// beside a bare clear-and-swap loop on the same window. Each size runs in a
// child process of its own, since the engine starts once per process. Needs
// an X display larger than 1280 x 800 (the engine opens no window as large as
// the desktop), for example xvfb-run -s "-screen 0 1920x1200x24". The goal is
// 60 frames per second at 640 x 400.
#include <GL/gl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/random.h"
#include "engine/core/startup.h"
#include "engine/platform/window.h"
#include "game/game_state.h"
#include "game/level_loop.h"
#include "game/media.h"

namespace {

double seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The level's frame as the game runs it: the update, the frame sync, the
// drawing. The ball runs back and forth along the floor under the ledge of
// level 1, jumping now and then, so that the camera and the view move.
double levelFramesPerSecond(int frames)
{
    double begin = seconds();
    for (int i = 0; i < frames; i++) {
        LevelInput input;
        input.axisX = (i / 150) % 2 == 0 ? 1.0f : -1.0f;
        input.jumpButton = i % 45 == 0 ? 1 : (i % 45 < 25 ? 2 : 0);
        beginLevelFrame(input);
        advanceLevelFrame();
        ZENT_SYNC(0);
        drawLevelFrame();
    }
    glFinish();
    return frames / (seconds() - begin);
}

double bareFramesPerSecond(int frames)
{
    double begin = seconds();
    for (int i = 0; i < frames; i++) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        windowSwapBuffers();
    }
    glFinish();
    return frames / (seconds() - begin);
}

// Runs in the child: writes the level's and the bare loop's rates to `out`.
int measure(int width, int height, int out)
{
    std::vector<std::string> args = {"bench_level_frame", "-window", "-nosound", "-benchmark", "-res",
                                     std::to_string(width), std::to_string(height)};
    if (!getenv("VOKRI_BENCH_LOG")) args.insert(args.begin() + 1, "-quiet");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    ZENT_PROGRAMSTART(static_cast<int>(argv.size()), argv.data());
    ZENT_INIT("", 320, 200, 60, 4, 0, 0, 32, 1, 0, 1, 1);
    if (!windowIsOpen()) return 1;
    // A window as large as the desktop is refused and a smaller one opened.
    if (engine.screenWidth != width || engine.screenHeight != height) {
        fprintf(stderr, "bench_level_frame: no %dx%d window on this display (got %dx%d); use a larger one\n", width,
                height, engine.screenWidth, engine.screenHeight);
        return 2;
    }
    loadMedia(VOKRI_GAME_DIR);
    seedGameRandom(1);
    currentLevel = 1;
    prepareLevel(VOKRI_SOURCE_DIR "/tests/fixtures/classic1.map");
    levelFramesPerSecond(60);
    double game = levelFramesPerSecond(600);
    bareFramesPerSecond(60);
    double bare = bareFramesPerSecond(600);
    dprintf(out, "%.1f %.1f\n", game, bare);
    fflush(nullptr);
    _exit(0);
}

bool runSize(int width, int height, double& game, double& bare)
{
    int channel[2];
    if (pipe(channel) != 0) return false;
    // The child must not write out what the parent has not yet written.
    fflush(nullptr);
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(channel[0]);
        _exit(measure(width, height, channel[1]));
    }
    close(channel[1]);
    char text[128] = {};
    ssize_t length = 0, got = 0;
    while ((got = read(channel[0], text + length, sizeof text - 1 - length)) > 0) length += got;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && sscanf(text, "%lf %lf", &game, &bare) == 2;
}

}  // namespace

int main()
{
    if (!getenv("DISPLAY")) {
        fprintf(stderr, "bench_level_frame needs an X display (DISPLAY)\n");
        return 1;
    }
    double ratio = 0;
    for (int scale : {2, 4}) {
        const int width = 320 * scale, height = 200 * scale;
        double game = 0, bare = 0;
        if (!runSize(width, height, game, bare)) {
            fprintf(stderr, "bench_level_frame: the %dx%d run failed\n", width, height);
            return 1;
        }
        printf("level_%dx%d: %.1f fps\n", width, height, game);
        printf("clear_and_swap_%dx%d: %.1f fps\n", width, height, bare);
        if (scale == 2) ratio = bare > 0 ? game / bare : 0;
    }
    printf("ratio: %.3f\n", ratio);
    return 0;
}

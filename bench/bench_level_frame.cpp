// bench_level_frame -- frames per second of the running level under
// "-benchmark" (no frame limit, no vertical sync) at 640 x 400, 1280 x 800 and
// 1920 x 1080, each beside a bare clear-and-swap loop on the same window.
//
// Two views are measured at every size:
// - "start": level 1 from its start, the ball running back and forth along
//   its floor and jumping now and then, so that the camera and the view move;
// - "busy": the busiest view of the shipped levels, found at run time rather
//   than written down: in every level file every colour is taken through the
//   game's own colour release (the sky and stars drawn, every dormant block
//   solid), and the view with the most enemies near the camera (the most
//   filled cells on a tie) is chosen. The camera stays there while the
//   enemies move and bursts of sparks and rings like those of beaten walkers
//   keep a few hundred particles on the screen.
// The busy view is measured twice: with the backdrop (sky and stars) in one
// pass as the game draws it, and with its exact layers ("-exactbackdrop");
// then in parts, each on a screen cleared every frame and held still: the
// backdrop alone as the level draws it (behind the map's opaque faces), the
// map's cells alone, and the two together, so that a frame's cost can be
// told apart;
// the PSNR of the one-pass picture against the exact one is printed for a
// still frame of the busy view and of level 1's start with every colour
// taken (the sky drawn), at every size.
//
// Each size runs in a child process of its own (the engine starts once per
// process) on a private virtual display larger than full HD, which the
// benchmark starts itself. "bench_level_frame LEVELFILE..." searches only
// the given level files for the busy view; VOKRI_BENCH_FRAMES sets the frames
// of each measurement and VOKRI_BENCH_SIZE one size to measure alone.
//
// Each rate is printed twice: NAME, the median of ten spans of the frames,
// and NAME_best, the best span; NAME_cpu is the processor time the whole
// process (the renderer's threads included) spent on a frame, the median of
// the spans: what a frame costs, however busy the machine is. A machine
// shared with other work (a virtual machine's host included) only ever slows
// frames down, in spells of seconds, so the best span is the figure of a
// quiet machine.
#include <GL/gl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/random.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/primitives.h"
#include "engine/platform/window.h"
#include "game/game_state.h"
#include "game/level_loop.h"
#include "game/level_map.h"
#include "game/map_drawing.h"
#include "game/media.h"
#include "game/pickups.h"
#include "tests/busy_view.h"
#include "tests/private_display.h"

namespace {

using busy::View;
using busy::busiestView;
using busy::prepareColouredLevel;

constexpr int32_t frameRing = 41;

std::vector<std::string> shippedLevels() { return busy::shippedLevels(VOKRI_GAME_DIR); }

// The sparks and the ring of a beaten walker, at an enemy in view.
void burstAt(double x, double y)
{
    for (int i = 0; i < 8; i++) {
        double r[6];
        for (double& value : r) value = effectRandom();
        ZENT_PARTICLE(static_cast<float>(x + 3 - 6 * r[0]), static_cast<float>(y - 8 * r[1]), 96, tilesTexture, 0.1f,
                      0.1f, -0.0022f, -0.0022f, frameRing, frameRing, 260, static_cast<float>(3 * r[2] - 3 * r[3]),
                      static_cast<float>(-4 - r[4]), 0, static_cast<float>(0.2 + 0.3 * r[5]),
                      static_cast<int32_t>(y), 0, 0, 0, 0, 1, 255, 255, 255, 255, 0, "");
    }
    ZENT_PARTICLE(static_cast<float>(x), static_cast<float>(y - 16), 95, tilesTexture, 0.1f, 0.1f, 0.25f, 0.25f,
                  frameRing, frameRing, 20, 0, 0, 0, 0, noGround, static_cast<float>(effectRandom() * 360), 20, 0, 0, 3,
                  255, 128, 0, 255, 15, "");
}

// The level's frame as the game runs it: the update, the frame sync, the
// drawing. With `busy` the camera is held on the view and bursts go off at
// the enemies in it; otherwise the ball runs along the floor of level 1.
void levelFrames(int first, int frames, const View* busy)
{
    for (int i = first; i < first + frames; i++) {
        LevelInput input;
        if (!busy) {
            input.axisX = (i / 150) % 2 == 0 ? 1.0f : -1.0f;
            input.jumpButton = i % 45 == 0 ? 1 : (i % 45 < 25 ? 2 : 0);
        }
        beginLevelFrame(input);
        advanceLevelFrame();
        if (busy) {
            player.invulnerable = 100;
            player.camX = busy->x;
            player.camY = busy->y;
            if (i % 4 == 0) {
                std::vector<int32_t> near;
                for (int32_t e = 1; e <= std::clamp(enemyCount, 0, maxEnemies); e++) {
                    if (std::fabs(busy->x - enemies[e].x) < 160 && std::fabs(busy->y - enemies[e].y) < 100) {
                        near.push_back(e);
                    }
                }
                if (near.empty()) burstAt(busy->x, busy->y + 40);
                else burstAt(enemies[near[(i / 4) % near.size()]].x, enemies[near[(i / 4) % near.size()]].y);
            }
        }
        ZENT_SYNC(0);
        drawLevelFrame();
    }
}

// A machine shared with other work only ever slows frames down, and it does
// so in spells: the frames are timed in ten spans, and the median span's rate
// and the best one's (the rate of a quiet machine) are given.
struct Rate {
    double median = 0, best = 0;
    double cpu = 0;  // processor time of the whole process per frame, ms: the cost, whatever else runs
};

template <typename Frames>
Rate framesPerSecond(int frames, Frames run)
{
    constexpr int spans = 10;
    const int each = std::max(1, frames / spans);
    std::vector<double> rates, costs;
    for (int span = 0; span < spans; span++) {
        const double begin = wallSeconds(), cpuBegin = processSeconds();
        run(span * each, each);
        glFinish();
        rates.push_back(each / (wallSeconds() - begin));
        costs.push_back((processSeconds() - cpuBegin) * 1000 / each);
    }
    std::sort(rates.begin(), rates.end());
    std::sort(costs.begin(), costs.end());
    return {rates[spans / 2], rates.back(), costs[spans / 2]};
}

void bareFrames(int frames)
{
    for (int i = 0; i < frames; i++) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        windowSwapBuffers();
    }
}

struct Rates {
    Rate start, busy, busyExact, backdropOnly, mapOnly, backdropAndMap, bare;
    double psnrBusy = 0, psnrStart = 0;
};

// The rates in the order the child writes them to its parent.
std::vector<Rate*> ratesInOrder(Rates& r)
{
    return {&r.start, &r.busy, &r.busyExact, &r.backdropOnly, &r.mapOnly, &r.backdropAndMap, &r.bare};
}

// Frames of the view the level is at with only the backdrop, only the map's
// cells, or both, on a cleared screen: what each part of the frame costs.
void partFrames(int frames, bool backdrop, bool map)
{
    const PLAYER& p = player;
    for (int i = 0; i < frames; i++) {
        ZENT_SYNC(0);
        ZENT_CLS(0, 0, 0, 255);
        ZENT_CAMERA(0, 0, 0, 0, 0, 0, 0);
        if (backdrop) drawLevelBackground(p.camX, p.camY, p.state, p.tilt);
        ZENT_CAMERA(0, 0, static_cast<float>(p.tilt), static_cast<float>(-3 * p.tilt), 0, 0, 0);
        if (map) DRAWMAP(p.camX, p.camY);
        ZENT_CAMERA(0, 0, 0, 0, 0, 0, 0);
    }
}

// The backdrop drawn in one pass against the exact layers, on a still frame
// of the view the level is at.
double backdropPsnr(int width, int height)
{
    engine.exactBackdrop = 1;
    busy::drawStillFrame(0.3);
    const std::vector<uint8_t> exact = busy::readFrame(width, height);
    engine.exactBackdrop = 0;
    busy::drawStillFrame(0.3);
    const std::vector<uint8_t> layered = busy::readFrame(width, height);
    return busy::psnr(exact, layered);
}

// Runs in the child: writes the three rates to `out`.
int measure(int width, int height, const std::vector<std::string>& levels, int frames, int out)
{
    if (!startBenchEngine({"bench_level_frame", "-window", "-nosound", "-benchmark", "-res", std::to_string(width),
                            std::to_string(height)})) {
        return 1;
    }
    // A window as large as the desktop is refused and a smaller one opened.
    if (engine.screenWidth != width || engine.screenHeight != height) {
        fprintf(stderr, "bench_level_frame: no %dx%d window on this display (got %dx%d)\n", width, height,
                engine.screenWidth, engine.screenHeight);
        return 2;
    }
    loadMedia(VOKRI_GAME_DIR);
    // The search needs the media: cells without a texture are not drawn.
    const View busy = busiestView(levels);
    if (width == 640 || getenv("VOKRI_BENCH_SIZE")) {
        printf("busy_view: %s at %.0f,%.0f with %d enemies and %d cells\n",
               std::filesystem::path(busy.level).filename().c_str(), busy.x, busy.y, busy.enemies, busy.cells);
    }
    Rates rates;
    seedGameRandom(1);
    currentLevel = 1;
    prepareLevel(std::string(VOKRI_GAME_DIR) + "/data/1.map");
    levelFrames(0, frames / 10, nullptr);
    rates.start = framesPerSecond(frames, [](int first, int count) { levelFrames(first, count, nullptr); });

    prepareColouredLevel(busy.level);
    levelFrames(0, frames / 10, &busy);
    rates.busy = framesPerSecond(frames, [&busy](int first, int count) { levelFrames(first, count, &busy); });
    engine.exactBackdrop = 1;
    rates.busyExact = framesPerSecond(frames, [&busy](int first, int count) { levelFrames(first, count, &busy); });
    engine.exactBackdrop = 0;
    player.camX = busy.x;
    player.camY = busy.y;
    rates.backdropOnly = framesPerSecond(frames, [](int, int count) { partFrames(count, true, false); });
    rates.mapOnly = framesPerSecond(frames, [](int, int count) { partFrames(count, false, true); });
    rates.backdropAndMap = framesPerSecond(frames, [](int, int count) { partFrames(count, true, true); });
    rates.psnrBusy = backdropPsnr(width, height);
    // Level 1 from its start with the sky drawn (every colour taken).
    prepareColouredLevel(std::string(VOKRI_GAME_DIR) + "/data/1.map");
    rates.psnrStart = backdropPsnr(width, height);

    bareFrames(frames / 10);
    rates.bare = framesPerSecond(frames, [](int, int count) { bareFrames(count); });
    for (const Rate* rate : ratesInOrder(rates)) dprintf(out, "%.1f %.1f %.3f ", rate->median, rate->best, rate->cpu);
    dprintf(out, "%.2f %.2f\n", rates.psnrBusy, rates.psnrStart);
    fflush(nullptr);
    _exit(0);
}

bool runSize(int width, int height, const std::vector<std::string>& levels, int frames, Rates& rates)
{
    int channel[2];
    if (pipe(channel) != 0) return false;
    // The child must not write out what the parent has not yet written.
    fflush(nullptr);
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(channel[0]);
        _exit(measure(width, height, levels, frames, channel[1]));
    }
    close(channel[1]);
    char text[1024] = {};
    ssize_t length = 0, got = 0;
    while ((got = read(channel[0], text + length, sizeof text - 1 - length)) > 0) length += got;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    // Three figures a rate, in the child's order, then the two PSNRs.
    std::vector<double*> fields;
    for (Rate* rate : ratesInOrder(rates)) fields.insert(fields.end(), {&rate->median, &rate->best, &rate->cpu});
    fields.insert(fields.end(), {&rates.psnrBusy, &rates.psnrStart});
    const char* at = text;
    for (double* field : fields) {
        char* end = nullptr;
        *field = strtod(at, &end);
        if (end == at) return false;
        at = end;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Frames per measurement: VOKRI_BENCH_FRAMES, 600 unless set.
    const char* framesSetting = getenv("VOKRI_BENCH_FRAMES");
    const int frames = std::max(20, framesSetting ? atoi(framesSetting) : 600);
    std::vector<std::string> levels(argv + 1, argv + argc);
    if (levels.empty()) levels = shippedLevels();
    if (levels.empty()) {
        fprintf(stderr, "bench_level_frame: no level files in %s/data\n", VOKRI_GAME_DIR);
        return 1;
    }
    if (!startPrivateDisplay("2560x1600x24")) {
        fprintf(stderr, "bench_level_frame: no virtual display (Xvfb) could be started\n");
        return 1;
    }
    // VOKRI_BENCH_SIZE=WIDTHxHEIGHT measures that size alone (for a profiler).
    std::vector<std::pair<int, int>> sizes = {{640, 400}, {1280, 800}, {1920, 1080}};
    if (const char* size = getenv("VOKRI_BENCH_SIZE")) {
        int width = 0, height = 0;
        if (sscanf(size, "%dx%d", &width, &height) != 2 || width < 320 || height < 200) {
            fprintf(stderr, "bench_level_frame: VOKRI_BENCH_SIZE is WIDTHxHEIGHT, at least 320x200\n");
            return 1;
        }
        sizes = {{width, height}};
    }
    for (auto [width, height] : sizes) {
        Rates rates;
        if (!runSize(width, height, levels, frames, rates)) {
            fprintf(stderr, "bench_level_frame: the %dx%d run failed\n", width, height);
            return 1;
        }
        const std::pair<const char*, const Rate&> lines[] = {{"level1_start", rates.start},
                                                              {"busy_view", rates.busy},
                                                              {"busy_view_exact_backdrop", rates.busyExact},
                                                              {"busy_view_backdrop_only", rates.backdropOnly},
                                                              {"busy_view_map_only", rates.mapOnly},
                                                              {"busy_view_backdrop_and_map", rates.backdropAndMap},
                                                              {"clear_and_swap", rates.bare}};
        for (const auto& [name, rate] : lines) {
            printf("%s_%dx%d: %.1f fps\n", name, width, height, rate.median);
            printf("%s_%dx%d_best: %.1f fps\n", name, width, height, rate.best);
            printf("%s_%dx%d_cpu: %.2f ms\n", name, width, height, rate.cpu);
        }
        printf("backdrop_psnr_busy_view_%dx%d: %.2f dB\n", width, height, rates.psnrBusy);
        printf("backdrop_psnr_level1_%dx%d: %.2f dB\n", width, height, rates.psnrStart);
        fflush(stdout);
    }
    return 0;
}

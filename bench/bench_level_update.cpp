// bench_level_update -- CPU time of one frame's update of the level (input
// to camera, no drawing, no window) on level 1: the recorded play from the
// start to the exit, and the ball hopping about the steps below the key, the
// busiest stretch of the level. The goal is well under 1 % of a 60 Hz frame.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "game/game_state.h"
#include "game/level_loop.h"
#include "game/level_play.h"

namespace {

constexpr double frameMicroseconds = 1e6 / 60;

// Microseconds a frame over `rounds` runs of `frames`, each run from the
// level's start (the start itself is not timed).
double microsecondsPerFrame(const std::vector<LevelInput>& frames, int rounds, double startX, double startY)
{
    const std::string level = VOKRI_SOURCE_DIR "/levels/1.map";
    double total = 0;
    long count = 0;
    for (int r = 0; r < rounds; r++) {
        seedGameRandom(1);
        player = PLAYER{};
        prepareLevel(level);
        if (startX != 0) {
            player.x = player.camX = startX;
            player.y = player.groundY = player.camGroundY = startY;
        }
        auto begin = std::chrono::steady_clock::now();
        for (const LevelInput& input : frames) updateLevelFrame(input);
        auto end = std::chrono::steady_clock::now();
        total += std::chrono::duration<double, std::micro>(end - begin).count();
        count += static_cast<long>(frames.size());
    }
    return total / count;
}

}  // namespace

int main()
{
    LevelPlay play;
    std::string error;
    if (!readLevelPlay(VOKRI_SOURCE_DIR "/levels/plays/1.play", play, error)) {
        fprintf(stderr, "bench_level_update: the recorded play of level 1: %s\n", error.c_str());
        return 1;
    }
    const std::vector<LevelInput> recording = playFrames(play);
    // Hops left and right over the steps: every branch of the ball's move
    // that the ground allows, landings and walls.
    std::vector<LevelInput> hopping;
    for (int i = 0; i < 2000; i++) {
        LevelInput input;
        input.axisX = (i / 90) % 2 == 0 ? 1.0f : -1.0f;
        input.jumpButton = i % 30 == 0 ? 1 : (i % 30 < 20 ? 2 : 0);
        hopping.push_back(input);
    }

    double recorded = microsecondsPerFrame(recording, 50, 0, 0);
    double steps = microsecondsPerFrame(hopping, 20, 45 * 32, 271);
    double worst = recorded > steps ? recorded : steps;
    printf("update_recorded_play: %.3f us\n", recorded);
    printf("update_key_steps: %.3f us\n", steps);
    printf("share_of_60hz_frame: %.4f %%\n", 100 * worst / frameMicroseconds);
    printf("ratio: %.6f\n", worst / frameMicroseconds);
    return 0;
}

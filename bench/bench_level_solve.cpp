// bench_level_solve -- the level tool's solver on the shipped levels 1 to 3:
// the level frame update alone (frames a second over the recorded plays),
// then each level solved from its start: the search's states and frames a
// second and the time to a play that reaches the door. The last line is the
// search's frames a second divided by the bare update's: near 1 or above when
// the search spends its time simulating (its frames are on average cheaper
// than the recorded plays', which take more items and draw more particles).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/level_play.h"
#include "level_solver.h"

namespace {

// Frames a second of the bare update over the recorded plays, each run from
// the level's start (the start itself is not timed).
double updateFramesPerSecond()
{
    double seconds = 0;
    int64_t frames = 0;
    for (int level = 1; level <= 3; level++) {
        LevelPlay play;
        std::string error;
        const std::string name = std::to_string(level);
        if (!readLevelPlay(VOKRI_SOURCE_DIR "/levels/plays/" + name + ".play", play, error)) {
            fprintf(stderr, "bench_level_solve: the play of level %d: %s\n", level, error.c_str());
            continue;
        }
        const std::vector<LevelInput> inputs = playFrames(play);
        for (int round = 0; round < 20; round++) {
            startLevelPlay(VOKRI_SOURCE_DIR "/levels/" + name + ".map");
            const auto begin = std::chrono::steady_clock::now();
            for (const LevelInput& input : inputs) updateLevelFrame(input);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            frames += static_cast<int64_t>(inputs.size());
        }
    }
    return seconds > 0 ? frames / seconds : 0;
}

}  // namespace

int main()
{
    const double update = updateFramesPerSecond();
    printf("update_frames_per_second: %.0f frames/s\n", update);
    int64_t states = 0, frames = 0;
    double searchSeconds = 0;
    for (int level = 1; level <= 3; level++) {
        SolveOptions options;
        options.seconds = 60;
        const SolveResult result = solveLevel(VOKRI_SOURCE_DIR "/levels/" + std::to_string(level) + ".map", options);
        if (!result.found) {
            fprintf(stderr, "bench_level_solve: level %d not solved: %s\n", level, result.failure.c_str());
            return 1;
        }
        printf("solve_level_%d: %.3f s\n", level, result.seconds);
        printf("solve_level_%d_search: %.3f s\n", level, result.searchSeconds);
        printf("solve_level_%d_states: %lld states\n", level, static_cast<long long>(result.statesExplored));
        printf("solve_level_%d_play: %lld frames\n", level, static_cast<long long>(playFrameCount(result.play)));
        states += result.statesExplored;
        frames += result.framesSimulated;
        searchSeconds += result.searchSeconds;
    }
    const double searchFrames = searchSeconds > 0 ? frames / searchSeconds : 0;
    printf("search_states_per_second: %.0f states/s\n", searchSeconds > 0 ? states / searchSeconds : 0);
    printf("search_frames_per_second: %.0f frames/s\n", searchFrames);
    printf("ratio: %.3f\n", update > 0 ? searchFrames / update : 0);
    return 0;
}

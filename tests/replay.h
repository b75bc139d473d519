// replay.h -- recorded plays of the shipped levels, from their start to their
// exit door, for the tests that step the level frame by frame.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/level_loop.h"

// A recorded play: one line per stretch of frames with the same stick,
// "frames axisX axisY jump", where jump is "-" (up) or "j" (pressed in the
// stretch's first frame, then held). Lines starting with "#" are notes.
inline std::vector<LevelInput> readReplay(const std::string& path)
{
    std::vector<LevelInput> frames;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int count = 0;
        LevelInput input;
        std::string jump;
        fields >> count >> input.axisX >> input.axisY >> jump;
        for (int i = 0; i < count; i++) {
            input.jumpButton = jump == "j" ? (i == 0 ? 1 : 2) : 0;
            frames.push_back(input);
        }
    }
    return frames;
}

// The recorded play of level n, kept under tests/replays/.
inline std::vector<LevelInput> readReplay(int32_t level)
{
    return readReplay(VOKRI_SOURCE_DIR "/tests/replays/level" + std::to_string(level) + ".txt");
}

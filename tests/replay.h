// replay.h -- recorded plays, from a level's start to its exit door, for the
// tests that step the level frame by frame.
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

// The classic level n (1 to 3), the first levels the game shipped with, kept
// as fixtures for the tests of the rules and the drawing that compare with
// their known frames and pictures, and its recorded play.
inline std::string classicLevelPath(int32_t level)
{
    return VOKRI_SOURCE_DIR "/tests/fixtures/classic" + std::to_string(level) + ".map";
}
inline std::vector<LevelInput> readClassicReplay(int32_t level)
{
    return readReplay(VOKRI_SOURCE_DIR "/tests/fixtures/classic" + std::to_string(level) + ".play");
}

// The shipped campaign: level n's file and its recorded play beside it.
inline std::string campaignLevelPath(int32_t level)
{
    return VOKRI_SOURCE_DIR "/levels/" + std::to_string(level) + ".map";
}
inline std::string campaignPlayPath(int32_t level)
{
    return VOKRI_SOURCE_DIR "/levels/plays/" + std::to_string(level) + ".play";
}

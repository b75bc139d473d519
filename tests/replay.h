// replay.h -- the recorded plays of the shipped levels (levels/plays/N.play),
// from their start to their exit door, for the tests that step the level
// frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/level_play.h"

inline std::string shippedLevelPath(int32_t level)
{
    return VOKRI_SOURCE_DIR "/levels/" + std::to_string(level) + ".map";
}

inline std::string shippedPlayPath(int32_t level)
{
    return VOKRI_SOURCE_DIR "/levels/plays/" + std::to_string(level) + ".play";
}

// Every frame of the recorded play of level n; a play that cannot be read
// fails the test that asked for it.
inline std::vector<LevelInput> readReplay(int32_t level)
{
    LevelPlay play;
    std::string error;
    EXPECT_TRUE(readLevelPlay(shippedPlayPath(level), play, error)) << shippedPlayPath(level) << ": " << error;
    return playFrames(play);
}

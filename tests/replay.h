// replay.h -- recorded plays, from a level's start to its exit door, for the
// tests that step the level frame by frame: the shipped campaign's
// (levels/N.map with levels/plays/N.play) and the classic levels kept as
// fixtures (tests/fixtures/classicN.map and .play).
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

// The classic level n (1 to 3), the first levels the game shipped with, kept
// as fixtures for the tests of the rules, the drawing and the level tool that
// compare with their known frames and pictures, and its recorded play.
inline std::string classicLevelPath(int32_t level)
{
    return VOKRI_SOURCE_DIR "/tests/fixtures/classic" + std::to_string(level) + ".map";
}

inline std::string classicPlayPath(int32_t level)
{
    return VOKRI_SOURCE_DIR "/tests/fixtures/classic" + std::to_string(level) + ".play";
}

// Every frame of a recorded play; a play that cannot be read fails the test
// that asked for it.
inline std::vector<LevelInput> readReplay(const std::string& path)
{
    LevelPlay play;
    std::string error;
    EXPECT_TRUE(readLevelPlay(path, play, error)) << path << ": " << error;
    return playFrames(play);
}

inline std::vector<LevelInput> readClassicReplay(int32_t level)
{
    return readReplay(classicPlayPath(level));
}

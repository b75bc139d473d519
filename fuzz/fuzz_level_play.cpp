// fuzz_level_play.cpp -- any bytes as a play file: the reader either refuses
// them with a line-numbered reason or reads a play within its limits, whose
// written text reads back to the same play.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/level_play.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    LevelPlay play;
    std::string error;
    if (!parseLevelPlay(text, play, error)) {
        if (error.empty()) abort();
        return 0;
    }
    if (playFrameCount(play) > maxPlayFrames) abort();
    for (const PlayStretch& stretch : play.stretches) {
        if (stretch.frames < 1 || stretch.frames > maxStretchFrames) abort();
        if (!(stretch.axisX >= -1 && stretch.axisX <= 1 && stretch.axisY >= -1 && stretch.axisY <= 1)) abort();
    }
    const std::string written = formatLevelPlay(play);
    LevelPlay again;
    if (!parseLevelPlay(written, again, error) || formatLevelPlay(again) != written) abort();
    return 0;
}

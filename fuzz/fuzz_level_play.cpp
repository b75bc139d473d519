// fuzz_level_play.cpp -- any bytes as a play file: the reader either refuses
// them with a line-numbered reason or reads a play within its limits, whose
// written text reads back to the same play. Its notes as a recorded run's
// header: refused with a reason, or read into a header that writes out and
// reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/level_play.h"
#include "game/level_run.h"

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
        if (stretch.jump && stretch.held) abort();
    }
    RunHeader header;
    std::string headerError;
    const RunHeaderRead read = readRunHeader(play.notes, header, headerError);
    if (read == RunHeaderRead::Bad && headerError.empty()) abort();
    if (read == RunHeaderRead::Read) {
        const std::vector<std::string> notes = runHeaderNotes(header);
        RunHeader again;
        if (readRunHeader(notes, again, headerError) != RunHeaderRead::Read || runHeaderNotes(again) != notes) abort();
    }
    const std::string written = formatLevelPlay(play);
    LevelPlay again;
    if (!parseLevelPlay(written, again, error) || formatLevelPlay(again) != written) abort();
    return 0;
}

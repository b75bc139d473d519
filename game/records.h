// records.h -- the player's best runs: for every level cleared, the best
// time (rule steps from the start to the door), the points the run made in
// the level, the date, and the run itself, to watch again and to race.
//
// Each level's record is a file of its own, "records/N.play" in the player's
// data folder (beside the program for the portable game folder, else
// ~/.local/share/vokri/records/): a run play (level_run.h) whose header carries
// the "best" line. It is replaced whole through a temporary file, and a
// damaged, foreign or outdated file costs only its own level: the reader
// passes it over with a log line and never touches the others.
//
// Depends on the play and run readers, the player's folders, the replacing
// writer and the log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/level_run.h"

struct LevelRecord {
    int32_t level = 0;
    RunHeader header;   // time, score and date of the best run; the level's checksum then
    LevelPlay run;
};

// The folder of the record files (a pack being played keeps its own), and
// the file of a level's record.
std::string recordsFolder();
std::string recordFilePath(int32_t level, const std::string& folder = recordsFolder());

// Reads the record of `level` from its file. False with `why` when there is
// none, or the file is not a run of that level with a best time that its play
// reaches in as many frames.
bool readLevelRecord(int32_t level, LevelRecord& record, std::string& why,
                     const std::string& folder = recordsFolder());

// Every level's record from 1 to `levelCount`, `found` false where a level
// has none (or its file is damaged, which is logged).
struct RecordsTable {
    std::vector<LevelRecord> records;   // index level - 1
    std::vector<bool> found;
};
RecordsTable readRecords(int32_t levelCount, const std::string& folder = recordsFolder());

// A finished run of `level` (its header with time, score and date set) and its
// play. It becomes the level's record when the level has none, when the kept
// one was made on another version of the level file (`levelChecksum` differs)
// or when it is faster (or as fast with more points). Kept: the file written.
enum class RecordResult { NotBetter, Kept, Failed };
RecordResult keepIfBest(const RunHeader& header, const LevelPlay& play, std::string* failure = nullptr,
                        const std::string& folder = recordsFolder());

// The date of now for a record, "YYYY-MM-DD HH:MM" in UTC.
std::string recordDateNow();
// Frames as the records show a time, "m:ss.hh".
std::string recordTime(int64_t frames);

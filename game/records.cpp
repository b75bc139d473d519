// records.cpp -- reading and keeping the player's best runs.
#include "game/records.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/core/player_files.h"
#include "game/level_set.h"

// Keeps one best run per level in a play file and decides whether a finished run replaces it.
// Reading goes from the path through the play reader and the run header reader to checks that
// header and play agree. The table reader repeats this for each level, and keepIfBest uses it to
// fetch the run to beat, so a file that fails a check counts as no record and gives way to the
// next finished run.
std::string recordsFolder()
{
    // NOTE: a pack's level 3 is not the campaign's: its best runs stay in
    // the pack, where they cannot take the place of the campaign's.
    if (!levelSet.folder.empty()) return levelSet.folder + "/records";
    return playerFilePath("records", PlayerFolder::data);
}

std::string recordFilePath(int32_t level, const std::string& folder)
{
    return folder + "/" + std::to_string(level) + ".play";
}

bool readLevelRecord(int32_t level, LevelRecord& record, std::string& why, const std::string& folder)
{
    // Reset first, but a later failure can leave it partly filled, so callers may use header and
    // run only after a true return.
    record = LevelRecord{};
    record.level = level;
    const std::string path = recordFilePath(level, folder);
    if (!ZENT_FILEEXIST(path)) {
        // readRecords compares this exact text to tell an absent file from a damaged one, so both
        // places must change together.
        why = "no record";
        return false;
    }
    if (!readLevelPlay(path, record.run, why)) return false;
    switch (readRunHeader(record.run.notes, record.header, why)) {
        case RunHeaderRead::None:
            why = "not a recorded run (no run header)";
            return false;
        case RunHeaderRead::Bad:
            return false;
        case RunHeaderRead::Read:
            break;
    }
    if (record.header.level != level) {
        why = "a run of level " + std::to_string(record.header.level) + ", not of level " + std::to_string(level);
        return false;
    }
    if (record.header.time < 1) {
        why = "the run has no best time";
        return false;
    }
    // NOTE: a kept run ends at the door: a play of another length is cut
    // short or was put together by hand.
    const int64_t frames = playFrameCount(record.run);
    if (frames != record.header.time) {
        why = "the run holds " + std::to_string(frames) + " frames, its best time " +
              std::to_string(record.header.time);
        return false;
    }
    return true;
}

RecordsTable readRecords(int32_t levelCount, const std::string& folder)
{
    RecordsTable table;
    for (int32_t level = 1; level <= levelCount; level++) {
        LevelRecord record;
        std::string why;
        const bool found = readLevelRecord(level, record, why, folder);
        if (!found && why != "no record") {
            logLine("Records : " + recordFilePath(level, folder) + " is passed over: " + why);
        }
        // Failed levels are pushed too, which keeps index level - 1 valid in both vectors.
        table.records.push_back(std::move(record));
        table.found.push_back(found);
    }
    return table;
}

RecordResult keepIfBest(const RunHeader& header, const LevelPlay& play, std::string* failure,
                        const std::string& folder)
{
    LevelRecord kept;
    std::string why;
    // A record that is unreadable or made on another level file does not compete, even if faster.
    // Otherwise, against a kept run of 1200 frames and 50 points, 1200 frames with 60 points wins,
    // while an exact tie or 1201 frames with any score loses.
    if (readLevelRecord(header.level, kept, why, folder) && kept.header.levelChecksum == header.levelChecksum) {
        const bool better = header.time < kept.header.time ||
                            (header.time == kept.header.time && header.score > kept.header.score);
        if (!better) return RecordResult::NotBetter;
    }
    // NOTE: the folder is the player's own, made private as the player's
    // other folders are.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        const std::string reason = fileErrorText(errno);
        logLine("Records : could not make " + folder + " : " + reason);
        if (failure) *failure = reason;
        return RecordResult::Failed;
    }
    // readLevelRecord finds the header in the notes and rejects a play whose frame count differs
    // from header.time, so the caller must pass a matching pair.
    LevelPlay file = play;
    file.notes = runHeaderNotes(header);
    const std::string path = recordFilePath(header.level, folder);
    std::string error;
    if (!writeLevelPlay(path, file, error)) {
        logLine("Records : could not write " + path + " : " + error);
        if (failure) *failure = error;
        return RecordResult::Failed;
    }
    logLine("Records : level " + std::to_string(header.level) + " best time " + recordTime(header.time) +
            " kept in " + path);
    return RecordResult::Kept;
}

std::string recordDateNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

std::string recordTime(int64_t frames)
{
    if (frames < 0) frames = 0;
    // Sixty frames make a second; adding 30, half the divisor, rounds to the nearest hundredth.
    // 3725 frames give 372530 / 60 = 6208, shown as 1:02.08.
    const int64_t hundredths = (frames * 100 + 30) / 60;
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", static_cast<long long>(hundredths / 6000),
                  static_cast<long long>(hundredths / 100 % 60), static_cast<long long>(hundredths % 100));
    return text;
}

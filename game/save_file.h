// save_file.h -- the saved game that "Continue" takes up: the level after
// the last one cleared, the lives and the scores.
//
// The file is "save.dat" in the program's folder, or in the player's data
// folder (~/.local/share/vokri) when the program's folder cannot be written,
// as in an installed game. Exactly 28 bytes, little-endian, no header. It
// is written whole after a cleared level (never while a hidden mode is on)
// and read at the title and when a continued game starts.
#pragma once

#include <cstdint>
#include <string>

struct SAVEDATA {
    int32_t level = 1;
    int32_t lives = 5;
    int64_t score = 0;
    int64_t bestScore = 0;
    int32_t continueRequested = 0;   // written as 0; read back into the flag
};

constexpr size_t saveFileSize = 28;

extern SAVEDATA saveData;

// The program's folder + "/save.dat", or the player's data folder +
// "/save.dat" when the program's folder is not writable.
std::string saveFilePath();

// Fills the record from the file when it exists and returns true: only the
// first 28 bytes count, and a shorter file leaves the fields after its end as
// they were. Without the file the record gets the defaults (level 1, 5 lives,
// no points; continueRequested stays as it was) and the answer is false.
bool readSaveData(SAVEDATA& data, const std::string& path = saveFilePath());

// Replaces the file with the record, continueRequested written as 0. The new
// file takes the old one's place in one step, so a crash or a full disk
// leaves the previous save as it was. False when it could not be written.
// When it fails, `reason` (if given) gets the system's word for why.
bool writeSaveData(const SAVEDATA& data, const std::string& path = saveFilePath(), std::string* reason = nullptr);

// The 28 bytes of a record and back.
std::string encodeSaveData(const SAVEDATA& data);
void decodeSaveData(const std::string& bytes, SAVEDATA& data);

// save_file.cpp -- reading and writing the 28-byte save record.
//
// Depends on the engine's routines for the player's files and the replacing
// write.
#include "game/save_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/core/player_files.h"
#include "engine/platform/system.h"
#include "game/level_set.h"

SAVEDATA saveData;

namespace {

template <typename Number>
void putLittleEndian(std::string& bytes, Number value)
{
    auto bits = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(Number); i++) {
        bytes.push_back(static_cast<char>(bits & 0xFFu));
        bits >>= 8;
    }
}

// Reads a field at `offset` if the bytes hold all of it; otherwise the field
// keeps its value.
template <typename Number>
void takeLittleEndian(const std::string& bytes, size_t offset, Number& field)
{
    if (bytes.size() < offset + sizeof(Number)) return;
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(Number); i++) {
        bits |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
    }
    field = static_cast<Number>(bits);
}

}  // namespace

std::string saveFilePath()
{
    if (!levelSet.savePath.empty()) return levelSet.savePath;
    return playerFilePath("save.dat", PlayerFolder::data);
}

std::string encodeSaveData(const SAVEDATA& data)
{
    std::string bytes;
    bytes.reserve(saveFileSize);
    putLittleEndian(bytes, data.level);
    putLittleEndian(bytes, data.lives);
    putLittleEndian(bytes, data.score);
    putLittleEndian(bytes, data.bestScore);
    putLittleEndian(bytes, int32_t{0});
    return bytes;
}

void decodeSaveData(const std::string& bytes, SAVEDATA& data)
{
    takeLittleEndian(bytes, 0, data.level);
    takeLittleEndian(bytes, 4, data.lives);
    takeLittleEndian(bytes, 8, data.score);
    takeLittleEndian(bytes, 16, data.bestScore);
    takeLittleEndian(bytes, 24, data.continueRequested);
}

bool readSaveData(SAVEDATA& data, const std::string& path)
{
    // NOTE: only a plain file counts: a folder or a pipe of that name would
    // fail the read or block it.
    FILE* file = platformOpenFileForReading(path);
    if (!file) {
        data.level = 1;
        data.lives = 5;
        data.score = 0;
        data.bestScore = 0;
        return false;
    }
    std::string bytes(saveFileSize, '\0');
    bytes.resize(fread(bytes.data(), 1, saveFileSize, file));
    fclose(file);
    decodeSaveData(bytes, data);
    return true;
}

bool writeSaveData(const SAVEDATA& data, const std::string& path, std::string* reason)
{
    if (writeFileAtomically(path, encodeSaveData(data))) return true;
    const std::string why = fileErrorText(errno);
    logLine("Save : could not write " + path + " : " + why);
    if (reason) *reason = why;
    return false;
}

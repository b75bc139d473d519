// fuzz_level_map.cpp -- any bytes as a level file: LOADMAP, the face merging
// again, then GETTILE and GETGROUND at positions taken from the input and the
// colour letters. A map outside its limits aborts.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/engine_state.h"
#include "engine/core/random.h"
#include "game/level_map.h"

namespace {

// Each run stores the input in a temporary file that the process reuses, loads it with LOADMAP and
// checks the map's limits before the lookups run on it. A failed check aborts, which the fuzzer
// reports as a crash.
PLAYER player;
ENEMY enemies[maxEnemies + 1];
std::string levelPath;

void removeLevelFile()
{
    unlink(levelPath.c_str());
}

void writeLevel(const uint8_t* data, size_t size)
{
    // Created on the first run under a unique name, so parallel processes do not share a file;
    // removal is registered once.
    if (levelPath.empty()) {
        char name[] = "/tmp/fuzz_level_map.XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) abort();
        close(fd);
        levelPath = name;
        atexit(removeLevelFile);
    }
    // Truncating drops the tail of a longer earlier input.
    int fd = open(levelPath.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) abort();
    size_t written = 0;
    while (written < size) {
        // write may store fewer bytes than asked, so the loop continues from where it stopped.
        ssize_t n = write(fd, data + written, size - written);
        if (n <= 0) abort();
        written += static_cast<size_t>(n);
    }
    close(fd);
}

void check(bool holds)
{
    if (!holds) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    consoleLog = 0;
    writeLevel(data, size);
    // Seeding from the input's size makes a run repeatable from the same bytes.
    seedGameRandom(size);
    LOADMAP(levelPath, levelMap, player, enemies);
    check(mapWidth == 1 || mapWidth == mapSize);
    check(mapHeight >= 1 && mapHeight <= mapSize);
    check(enemyCount >= 0 && enemyCount <= maxEnemies);
    for (int32_t i = 1; i <= enemyCount; i++) check(enemies[i].kind >= 1 && enemies[i].kind <= 3);
    OPTIMIZEMAP(levelMap);

    // Positions from the input's bytes, whatever doubles they make.
    for (size_t at = 0; at + 16 <= size && at < 512; at += 16) {
        double x, y;
        // Copied because the bytes may be unaligned; NaN, infinities and huge values can result.
        memcpy(&x, data + at, sizeof x);
        memcpy(&y, data + at + 8, sizeof y);
        TILE tile = GETTILE(x, y);
        check(tile.solid == 0 || tile.solid == 1);
        GETGROUND(x, y);
        // Gives y an ordinary size, from -32128 to 31877.
        GETGROUND(x + 0.5, static_cast<double>(static_cast<int8_t>(data[at])) * 251);
    }
    GETGROUND(player.x, player.y);
    for (size_t at = 0; at < size && at < 8; at++) {
        std::string_view letter(reinterpret_cast<const char*>(data + at), 1);
        CHAR2COLOR(letter);
        CHAR2NAME(letter);
    }
    return 0;
}

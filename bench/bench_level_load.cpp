// bench_level_load.cpp -- the cost of loading a level and of the map queries.
//
// Loads (LOADMAP, face merging included) a full 1000 x 1000 level and a
// typical 60 x 30 one, and times a plain memset of the whole tile table in the
// same run as the reference: the last line is the slower load divided by that
// memset. Also prints how many GETTILE and GETGROUND calls a second the map
// answers and the memory of the tile table.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "game/level_map.h"
#include "game/media.h"

namespace {

PLAYER player;
ENEMY enemies[maxEnemies + 1];

double seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Median time of `runs` calls, in seconds.
double medianTime(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; i++) {
        double begin = seconds();
        work();
        times.push_back(seconds() - begin);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A level of `rows` lines of `columns` characters, mostly ground and air with
// every other kind of cell scattered in, as a level designer would draw it.
std::string makeLevel(int rows, int columns, uint64_t seed)
{
    seedGameRandom(seed);
    const std::string rare = "'.=MW3E*mROYGBDPKroygbdpk%H+";
    std::string text;
    for (int row = 1; row <= rows; row++) {
        for (int column = 1; column <= columns; column++) {
            double r = gameRandom();
            char ch = ' ';
            if (row == 2 && column == 2) ch = 'x';
            else if (r < 0.35) ch = '#';
            else if (r < 0.40) ch = rare[static_cast<size_t>(gameRandom() * static_cast<double>(rare.size()))];
            else if (r < 0.401) ch = "esS"[static_cast<int>(gameRandom() * 3)];
            text += ch;
        }
        text += '\n';
    }
    return text;
}

void writeText(const std::string& path, const std::string& text)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file || fwrite(text.data(), 1, text.size(), file) != text.size()) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        exit(1);
    }
    fclose(file);
}

}  // namespace

int main()
{
    char folderTemplate[] = "/tmp/bench_level_load.XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (!folder) return 1;
    // Lines of 999 characters: the line end takes the 1000th cell, so every
    // row of the map is read and merged.
    const std::string fullPath = std::string(folder) + "/full.map";
    const std::string typicalPath = std::string(folder) + "/typical.map";
    writeText(fullPath, makeLevel(1000, 999, 1));
    writeText(typicalPath, makeLevel(30, 60, 2));
    tilesTexture = 1;

    // Warm up: the first touch of the table maps its pages.
    LOADMAP(fullPath, levelMap, player, enemies);
    const int runs = 9;
    double memsetTime = medianTime(runs, [] { std::memset(static_cast<void*>(levelMap), 0, sizeof(levelMap)); });
    double fullTime = medianTime(runs, [&] { LOADMAP(fullPath, levelMap, player, enemies); });
    double optimizeTime = medianTime(runs, [] { OPTIMIZEMAP(levelMap); });
    double typicalTime = medianTime(runs, [&] { LOADMAP(typicalPath, levelMap, player, enemies); });
    memsetTime = std::min(memsetTime, medianTime(runs, [] {
        std::memset(static_cast<void*>(levelMap), 0, sizeof(levelMap));
    }));

    LOADMAP(fullPath, levelMap, player, enemies);
    const int calls = 20000000;
    volatile int32_t sink = 0;
    int32_t sum = 0;
    double begin = seconds();
    for (int i = 0; i < calls; i++) {
        TILE tile = GETTILE((i * 37) % 40000 - 4000, (i * 101) % 40000 - 4000);
        sum += tile.solid + tile.faceTop;
    }
    double getTileTime = seconds() - begin;
    const int groundCalls = 200000;
    begin = seconds();
    for (int i = 0; i < groundCalls; i++) sum += GETGROUND((i * 37) % 32000, (i * 101) % 32000);
    double getGroundTime = seconds() - begin;
    sink = sum;
    (void)sink;

    printf("tile_record: %zu bytes\n", sizeof(TILE));
    printf("tile_table: %.1f MB\n", static_cast<double>(sizeof(levelMap)) / 1e6);
    printf("memset_table: %.2f ms\n", memsetTime * 1e3);
    printf("load_full_1000x1000: %.2f ms\n", fullTime * 1e3);
    printf("load_typical_60x30: %.2f ms\n", typicalTime * 1e3);
    printf("optimizemap_full: %.2f ms\n", optimizeTime * 1e3);
    printf("gettile_calls: %.1f million/s\n", calls / getTileTime / 1e6);
    printf("getground_calls: %.2f million/s\n", groundCalls / getGroundTime / 1e6);
    printf("ratio_typical: %.2f\n", typicalTime / memsetTime);
    printf("ratio: %.2f\n", std::max(fullTime, typicalTime) / memsetTime);

    unlink(fullPath.c_str());
    unlink(typicalPath.c_str());
    rmdir(folder);
    return 0;
}

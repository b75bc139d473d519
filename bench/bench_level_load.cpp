// bench_level_load.cpp -- the cost of loading a level and of the map queries.
//
// Loads (LOADMAP, face merging included) a full 1000 x 1000 level and a
// typical 60 x 30 one, and times a plain memset of the whole tile table in the
// same run as the reference: the last line is the slower load divided by that
// memset. Also prints the load of a full map of random characters, how many
// GETTILE and GETGROUND calls a second the map answers and the memory of the
// tile table.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/random.h"
#include "game/level_map.h"
#include "game/media.h"

namespace {

PLAYER player;
ENEMY enemies[maxEnemies + 1];

double timeOf(const std::function<void()>& work)
{
    const double begin = wallSeconds();
    work();
    return wallSeconds() - begin;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A level as a designer draws one: platforms of ground blocks in bands of
// five rows over a floor, walls of background cells behind them, ladders, dots
// and other items on the platforms, colour blocks, spikes and enemies, and
// the start. Rows of `columns` characters, each with a line end.
std::string makeLevel(int rows, int columns, uint32_t seed)
{
    std::mt19937 pick(seed);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(pick) < p; };
    auto among = [&](const char* choices) { return choices[pick() % strlen(choices)]; };
    std::vector<std::string> grid(static_cast<size_t>(rows), std::string(static_cast<size_t>(columns), ' '));
    auto put = [&](int row, int column, char ch) {
        if (row >= 0 && row < rows && column >= 0 && column < columns) grid[row][column] = ch;
    };
    for (int row = rows - 2; row < rows; row++) {
        for (int column = 0; column < columns; column++) put(row, column, '#');
    }
    for (int band = 4; band < rows - 2; band += 5) {
        for (int column = static_cast<int>(pick() % 8); column < columns;) {
            const int length = 4 + static_cast<int>(pick() % 14);
            const char block = chance(0.8) ? '#' : among("%H");
            const char colour = among("roygbdp");
            const bool coloured = chance(0.1);
            for (int i = 0; i < length; i++) {
                put(band, column + i, coloured ? colour : block);
                if (chance(0.3)) put(band - 1, column + i, '.');
                else if (chance(0.04)) put(band - 1, column + i, among("MRmK+*"));
                if (chance(0.15)) put(band - 2, column + i, '\'');
            }
            if (chance(0.3)) put(band - 1, column + length / 2, among("esS"));
            if (chance(0.2)) {
                for (int i = 1; i <= 4; i++) put(band + i, column + length, '=');
            }
            column += length + 3 + static_cast<int>(pick() % 10);
        }
    }
    put(rows - 3, 1, 'x');
    std::string text;
    for (const std::string& line : grid) text += line + "\n";
    return text;
}

// Every cell one of the level characters, drawn independently: no level
// looks like this, but it is the worst case for the reader's branches.
std::string makeNoise(int rows, int columns, uint32_t seed)
{
    std::mt19937 pick(seed);
    const std::string characters = "    ###'.=MW3E*mROYGBDPKroygbdpk%H+esS";
    std::string text;
    for (int row = 0; row < rows; row++) {
        for (int column = 0; column < columns; column++) text += characters[pick() % characters.size()];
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
    const std::string noisePath = std::string(folder) + "/noise.map";
    writeText(fullPath, makeLevel(1000, 999, 1));
    writeText(typicalPath, makeLevel(30, 60, 2));
    writeText(noisePath, makeNoise(1000, 999, 3));
    tilesTexture = 1;
    seedGameRandom(1);

    // NOTE: the loads and the memset take turns, so that a busy machine slows
    // them alike; each figure is the median of its runs.
    LOADMAP(fullPath, levelMap, player, enemies);   // the first touch maps the table's pages
    const int runs = 15;
    std::vector<double> memsetTimes, fullTimes, typicalTimes, noiseTimes, optimizeTimes;
    for (int run = 0; run < runs; run++) {
        memsetTimes.push_back(timeOf([] { std::memset(static_cast<void*>(&levelMap), 0, sizeof(levelMap)); }));
        fullTimes.push_back(timeOf([&] { LOADMAP(fullPath, levelMap, player, enemies); }));
        optimizeTimes.push_back(timeOf([] { OPTIMIZEMAP(levelMap); }));
        typicalTimes.push_back(timeOf([&] { LOADMAP(typicalPath, levelMap, player, enemies); }));
        noiseTimes.push_back(timeOf([&] { LOADMAP(noisePath, levelMap, player, enemies); }));
    }
    const double memsetTime = median(memsetTimes);
    const double fullTime = median(fullTimes);
    const double typicalTime = median(typicalTimes);

    // The queries as a frame asks them: positions around the camera, where
    // the ball, the enemies and the pickups are.
    LOADMAP(fullPath, levelMap, player, enemies);
    std::mt19937 pick(4);
    std::vector<double> xs, ys;
    for (int i = 0; i < 4096; i++) {
        xs.push_back(16000 + std::uniform_real_distribution<double>(-384, 384)(pick));
        ys.push_back(16000 + std::uniform_real_distribution<double>(-240, 240)(pick));
    }
    const int calls = 20000000;
    volatile int32_t sink = 0;
    int32_t sum = 0;
    double begin = wallSeconds();
    for (int i = 0; i < calls; i++) {
        TILE tile = GETTILE(xs[i & 4095], ys[i & 4095]);
        sum += tile.solid + tile.faceTop;
    }
    const double getTileTime = wallSeconds() - begin;
    const int groundCalls = 1000000;
    begin = wallSeconds();
    for (int i = 0; i < groundCalls; i++) sum += GETGROUND(xs[i & 4095], ys[i & 4095]);
    const double getGroundTime = wallSeconds() - begin;
    sink = sum;
    (void)sink;

    printf("tile_record: %zu bytes\n", sizeof(TILE));
    printf("tile_table: %.1f MB\n", static_cast<double>(sizeof(levelMap)) / 1e6);
    printf("memset_table: %.2f ms\n", memsetTime * 1e3);
    printf("load_full_1000x1000: %.2f ms\n", fullTime * 1e3);
    printf("load_typical_60x30: %.2f ms\n", typicalTime * 1e3);
    printf("load_noise_1000x1000: %.2f ms\n", median(noiseTimes) * 1e3);
    printf("optimizemap_full: %.2f ms\n", median(optimizeTimes) * 1e3);
    printf("gettile_calls: %.1f million/s\n", calls / getTileTime / 1e6);
    printf("getground_calls: %.2f million/s\n", groundCalls / getGroundTime / 1e6);
    printf("ratio_typical: %.2f\n", typicalTime / memsetTime);
    printf("ratio_noise: %.2f\n", median(noiseTimes) / memsetTime);
    printf("ratio: %.2f\n", std::max(fullTime, typicalTime) / memsetTime);

    unlink(fullPath.c_str());
    unlink(typicalPath.c_str());
    unlink(noisePath.c_str());
    rmdir(folder);
    return 0;
}

// bench_game_rules.cpp -- the cost of the game's rules in one frame of play.
//
// On a level of 80 x 30 cells holding the full table of 200 enemies (walkers
// on the platforms, bouncers between them) times one update as the level loop
// runs it: every enemy moved, the pickup step, CHECKCOLLISION. The ball rolls
// along the floor through the dots and stays invulnerable, so that every
// enemy is tested every frame. Prints the update's cost and its share of a
// 60 Hz frame, and the cost of taking an orb (the colour released over the
// whole map and the faces merged again), which happens a few times a level.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/random.h"
#include "game/collisions.h"
#include "game/enemies.h"
#include "game/game_state.h"
#include "game/level_map.h"
#include "game/media.h"
#include "game/pickups.h"

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

constexpr int levelRows = 30;
constexpr int levelColumns = 80;

// Platforms every five rows over a floor of two rows, dots along the floor,
// colour blocks of every colour and an orb of each; 200 enemies: walkers on
// the platforms and the floor, bouncers in the air between them.
std::string makeLevel()
{
    std::mt19937 pick(7);
    std::vector<std::string> grid(levelRows, std::string(levelColumns, ' '));
    for (int row = levelRows - 2; row < levelRows; row++) grid[row] = std::string(levelColumns, '#');
    for (int column = 0; column < levelColumns; column++) grid[levelRows - 3][column] = '.';
    const std::string colours = "roygbdp";
    for (int band = 5; band < levelRows - 3; band += 5) {
        for (int column = 2; column + 12 < levelColumns; column += 16) {
            for (int i = 0; i < 12; i++) grid[band][column + i] = i < 9 ? '#' : colours[pick() % colours.size()];
        }
    }
    for (size_t i = 0; i < colours.size(); i++) grid[3][4 + 8 * i] = static_cast<char>(colours[i] - 'a' + 'A');
    // Walkers on every other cell of the platforms and the floor, then
    // bouncers in the free cells of the rows between the platforms.
    int enemies = 0;
    for (int row = 4; row < levelRows - 2 && enemies < maxEnemies; row++) {
        for (int column = 3; column < levelColumns && enemies < maxEnemies; column += 2) {
            if (grid[row + 1][column] != '#' || (grid[row][column] != ' ' && grid[row][column] != '.')) continue;
            grid[row][column] = 'e';
            enemies++;
        }
    }
    for (int row = 6; row < levelRows - 3 && enemies < maxEnemies; row += 5) {
        for (int column = 1; column < levelColumns && enemies < maxEnemies; column += 3) {
            if (grid[row][column] != ' ') continue;
            grid[row][column] = enemies % 2 ? 's' : 'S';
            enemies++;
        }
    }
    grid[levelRows - 3][1] = 'x';
    std::string text;
    for (const std::string& line : grid) text += line + "\n";
    return text;
}

}  // namespace

int main()
{
    char folderTemplate[] = "/tmp/bench_game_rules.XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (!folder) return 1;
    const std::string path = std::string(folder) + "/level.map";
    const std::string text = makeLevel();
    FILE* file = fopen(path.c_str(), "wb");
    if (!file || fwrite(text.data(), 1, text.size(), file) != text.size()) return 1;
    fclose(file);
    tilesTexture = 1;
    seedGameRandom(1);
    seedEffectRandom(1);

    LOADMAP(path, levelMap, player, enemies);
    player.lives = 5;
    player.collected = "ROYGBDP";   // walkers choose colours, the effects are the coloured ones
    const double floorY = player.y;

    auto update = [&](int frame) {
        player.x = 64 + (frame % (32 * (levelColumns - 4)));
        player.y = player.groundY = floorY;
        player.state = 0;
        player.invulnerable = 1000000;
        takePickup(player);
        for (int i = 1; i <= enemyCount; i++) MOVEENEMY(enemies[i], player);
        CHECKCOLLISION(player, enemies);
    };

    const int framesPerRun = 2000;
    const int runs = 15;
    int frame = 0;
    for (; frame < framesPerRun; frame++) update(frame);   // warm up
    std::vector<double> frameTimes;
    for (int run = 0; run < runs; run++) {
        const double begin = wallSeconds();
        for (int i = 0; i < framesPerRun; i++, frame++) update(frame);
        frameTimes.push_back((wallSeconds() - begin) / framesPerRun);
    }
    const double frameTime = median(frameTimes);

    // An orb taken: the colour released over the whole map, the faces merged.
    std::vector<double> orbTimes;
    for (int run = 0; run < runs; run++) {
        const double begin = wallSeconds();
        releaseColours("R");
        orbTimes.push_back(wallSeconds() - begin);
    }

    printf("enemies: %d\n", enemyCount);
    printf("map: %d x %d cells scanned by a colour release\n", mapWidth, mapHeight);
    printf("update_200_enemies_pickup_collision: %.2f us\n", frameTime * 1e6);
    printf("colour_release: %.3f ms\n", median(orbTimes) * 1e3);
    printf("share_of_60hz_frame: %.4f %%\n", frameTime * 60 * 100);

    unlink(path.c_str());
    rmdir(folder);
    return 0;
}

// bench_memory -- the game's resident memory on the title, in level 1 and in
// the largest shipped level (the level file with the most bytes), in a
// 640 x 400 window on a private virtual display that the benchmark starts
// itself. Each figure is read from /proc/self/status after a few seconds of
// frames of that screen: VmRSS (all resident memory), and of it RssAnon (the
// program's own memory, the map's written cells among it) and RssFile plus
// RssShmem (mapped files: libraries, the driver, the map's shared default
// pages).
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/random.h"
#include "engine/core/startup.h"
#include "engine/platform/window.h"
#include "game/front_end.h"
#include "game/game_state.h"
#include "game/level_loop.h"
#include "game/media.h"
#include "tests/private_display.h"
#include "tests/engine_window.h"

namespace {

// A field of /proc/self/status in megabytes (it gives kB).
double statusMegabytes(const char* field)
{
    FILE* status = fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    double value = 0;
    const size_t length = strlen(field);
    while (fgets(line, sizeof line, status)) {
        if (strncmp(line, field, length) == 0 && line[length] == ':') {
            value = atof(line + length + 1) / 1024;
            break;
        }
    }
    fclose(status);
    return value;
}

// With VOKRI_BENCH_REGIONS set: the ten mappings holding the most resident
// memory, on standard error, to see where it goes.
void printLargestRegions(const char* name)
{
    if (!getenv("VOKRI_BENCH_REGIONS")) return;
    FILE* maps = fopen("/proc/self/smaps", "r");
    if (!maps) return;
    std::vector<std::pair<double, std::string>> regions;
    char line[512];
    std::string region;
    while (fgets(line, sizeof line, maps)) {
        if (strncmp(line, "Rss:", 4) == 0) {
            regions.emplace_back(atof(line + 4) / 1024, region);
        } else if (isxdigit(static_cast<unsigned char>(line[0])) && strchr(line, '-') &&
                   strchr(line, '-') < strchr(line, ' ')) {
            region = line;  // "start-end perms offset device inode path"
        }
    }
    fclose(maps);
    std::sort(regions.begin(), regions.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < regions.size() && i < 10; i++) {
        fprintf(stderr, "%s: %.1f MB %s", name, regions[i].first, regions[i].second.c_str());
    }
}

void print(const char* name)
{
    printLargestRegions(name);
    printf("%s_rss: %.1f MB\n", name, statusMegabytes("VmRSS"));
    printf("%s_rss_anon: %.1f MB\n", name, statusMegabytes("RssAnon"));
    printf("%s_rss_mapped: %.1f MB\n", name, statusMegabytes("RssFile") + statusMegabytes("RssShmem"));
    fflush(stdout);
}

std::string largestLevel()
{
    std::string largest;
    uintmax_t bytes = 0;
    for (int32_t n = 1;; n++) {
        const std::string path = std::string(VOKRI_GAME_DIR) + "/data/" + std::to_string(n) + ".map";
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(path, error);
        if (error) break;
        if (size > bytes) {
            bytes = size;
            largest = path;
        }
    }
    return largest;
}

void runLevelFrames(int frames)
{
    for (int i = 0; i < frames; i++) {
        LevelInput input;
        input.axisX = (i / 150) % 2 == 0 ? 1.0f : -1.0f;
        input.jumpButton = i % 45 == 0 ? 1 : (i % 45 < 25 ? 2 : 0);
        beginLevelFrame(input);
        advanceLevelFrame();
        ZENT_SYNC(0);
        drawLevelFrame();
    }
}

}  // namespace

int main()
{
    if (!startPrivateDisplay("1280x1024x24")) {
        fprintf(stderr, "bench_memory: no virtual display (Xvfb) could be started\n");
        return 1;
    }
    if (!openEngineWindow({"bench_memory", "-quiet", "-window", "-nosound", "-res", "640", "400"})) {
        fprintf(stderr, "bench_memory: no window\n");
        return 1;
    }
    loadMedia(VOKRI_GAME_DIR);
    print("start");

    for (int32_t t = 0; t < 180; t++) {
        ZENT_SYNC(0);
        drawTitle((t * 10) % 360, 0, true);
    }
    print("title");

    seedGameRandom(1);
    currentLevel = 1;
    prepareLevel(std::string(VOKRI_GAME_DIR) + "/data/1.map");
    runLevelFrames(180);
    print("level1");

    const std::string largest = largestLevel();
    printf("largest_level: %s\n", std::filesystem::path(largest).filename().c_str());
    prepareLevel(largest);
    runLevelFrames(180);
    print("largest_level");
    stopPrivateDisplay();
    return 0;
}

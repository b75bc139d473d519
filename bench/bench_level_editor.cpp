// bench_level_editor.cpp -- the level editor on a 1000 x 1000 level at
// 1280 x 800 on a virtual display of its own (Mesa's software renderer):
// the frames a second while nothing happens, while the left button paints
// across the map, and while the arrows scroll it, at the zooms 1x and 4x. The editor runs as a
// player has it, without a frame limit; the pointer and keys come from
// xdotool on another thread. Then the time one check of the whole level
// takes, the work the editor keeps off the frame. Prints "name: value unit"
// lines.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "editor/level_editor.h"
#include "engine/core/engine_state.h"
#include "engine/platform/system.h"
#include "engine/platform/window.h"
#include "engine/screens/menus.h"
#include "tools/levels/level_check.h"
#include "game/media.h"
#include "tests/private_display.h"

namespace {

void xdotool(const std::vector<std::string>& args)
{
    std::string command = "xdotool";
    for (const std::string& arg : args) command += " " + arg;
    if (system(command.c_str()) != 0) fprintf(stderr, "bench_level_editor: %s failed\n", command.c_str());
}

std::string bigLevel()
{
    // Every cell drawn: ground, walls, ladders, dots and orbs in bands.
    const std::string band = "#%H'=.mRrOoYyGgBbDdPpMW3E*";
    std::string text;
    text.reserve(1000 * 1001);
    for (int row = 0; row < 1000; row++) {
        std::string line(1000, ' ');
        for (int column = 0; column < 1000; column++) line[column] = band[(column / 3 + row) % band.size()];
        if (row == 1) line[1] = 'x';
        text += line + "\n";
    }
    return text;
}

int64_t framesShown() { return std::atomic_ref<const int64_t>(editor.frames).load(); }

// Over `seconds` while `act` drives the editor: the frames a second, and
// the processor time of the whole process (the renderer's threads and the
// check's included) a frame, which a machine shared with other work does
// not raise as it lowers the rate.
struct Rate {
    double framesPerSecond = 0, milliseconds = 0;
};
Rate rate(double seconds, const std::function<void(double until)>& act)
{
    const int64_t firstFrame = framesShown();
    const double start = wallSeconds(), startProcess = processSeconds();
    act(start + seconds);
    const double frames = static_cast<double>(framesShown() - firstFrame);
    return {frames / (wallSeconds() - start), 1000 * (processSeconds() - startProcess) / std::max(1.0, frames)};
}

}  // namespace

int main()
{
    if (!startPrivateDisplay("2560x1600x24")) {
        fprintf(stderr, "bench_level_editor: no virtual display (Xvfb) could be started\n");
        return 1;
    }
    if (!startBenchEngine({"bench_level_editor", "-window", "-nosound", "-benchmark", "-res", "1280", "800"})) {
        return 1;
    }
    loadMedia(VOKRI_GAME_DIR);
    menuColour = -1;

    char folder[] = "/tmp/bench_level_editor_XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string path = std::string(folder) + "/1.map";
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return 1;
    const std::string text = bigLevel();
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);

    struct Rates {
        Rate still, paint1, scroll1, paint4, scroll4;
    } rates;
    std::atomic<bool> ended{false};
    std::thread driver([&] {
        while (std::atomic_ref<const int32_t>(editor.open).load() == 0 || framesShown() < 30) platformSleep(10);
        // The opened level's first check ends before anything is measured:
        // the figures are of the frames alone, then of the strokes' own checks.
        while (std::atomic_ref<const uint64_t>(editor.findingsRevision).load() != editor.document.revision()) {
            platformSleep(10);
        }
        const std::string window = std::to_string(static_cast<uint32_t>(engine.windowXid));
        auto paint = [&](double until) {
            xdotool({"mousemove", "--window", window, "100", "100", "mousedown", "1"});
            for (int i = 0; wallSeconds() < until; i++) {
                xdotool({"mousemove", "--window", window, std::to_string(100 + (i * 37) % 900),
                         std::to_string(100 + (i * 53) % 500)});
            }
            xdotool({"mouseup", "1"});
        };
        auto scroll = [&](double until) {
            const char* keys[] = {"Right", "Down", "Left", "Up"};
            for (int i = 0; wallSeconds() < until; i++) {
                xdotool({"keydown", keys[i % 4]});
                platformSleep(500);
                xdotool({"keyup", keys[i % 4]});
            }
        };
        rates.still = rate(3, [](double until) {
            while (wallSeconds() < until) platformSleep(10);
        });
        rates.paint1 = rate(4, paint);
        rates.scroll1 = rate(4, scroll);
        xdotool({"key", "4"});
        rates.paint4 = rate(4, paint);
        rates.scroll4 = rate(4, scroll);
        // Out without saving.
        while (!ended) {
            xdotool({"key", "Escape"});
            platformSleep(500);
            if (menuOpen == 1) {
                xdotool({"key", "Down"});
                platformSleep(200);
                xdotool({"key", "Return"});
                platformSleep(500);
            }
        }
    });
    runLevelEditor(path);
    ended = true;
    // The check of the whole level, which the editor runs off the frame.
    const double checkStart = wallSeconds();
    const size_t findings = checkLevelText(text).size();
    const double checkSeconds = wallSeconds() - checkStart;
    driver.join();
    unlink(path.c_str());
    rmdir(folder);
    const std::pair<const char*, const Rate&> lines[] = {
        {"still_1x", rates.still}, {"paint_1x", rates.paint1}, {"scroll_1x", rates.scroll1},
        {"paint_4x", rates.paint4}, {"scroll_4x", rates.scroll4},
    };
    for (const auto& [name, r] : lines) {
        printf("editor_%s_1000x1000_1280x800: %.1f frames/s\n", name, r.framesPerSecond);
        printf("editor_%s_1000x1000_1280x800_cpu: %.2f ms/frame\n", name, r.milliseconds);
    }
    printf("editor_check_1000x1000: %.1f ms (%zu findings)\n", 1000 * checkSeconds, findings);
    return 0;
}

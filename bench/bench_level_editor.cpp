// bench_level_editor.cpp -- the level editor on a 1000 x 1000 level at
// 1280 x 800 on a virtual display of its own (Mesa's software renderer):
// the frames a second while nothing happens, while the left button paints
// across the map, and while the arrows scroll it, at the zooms 1x and 4x. The
// editor runs as a player has it, without a frame limit. The pointer and keys
// come from another thread of this process through the X server's test
// extension: the editor receives the same X events a mouse and a keyboard
// give, and no program is started per move to take the processor the frames
// need. Then the time one check of the whole level takes, the work the editor
// keeps off the frame. Prints "name: value unit" lines.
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

// NOTE: after the game's headers: Xlib defines words such as None and
// Status as macros, which the game's own names would collide with.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// The pointer and keys of the benchmark's X display, sent as the server's
// own input: on a connection of its own, as the editor's window has its own.
class TestInput {
public:
    TestInput() : display(XOpenDisplay(nullptr)) {}
    ~TestInput()
    {
        if (display) XCloseDisplay(display);
    }
    TestInput(const TestInput&) = delete;
    TestInput& operator=(const TestInput&) = delete;

    bool usable()
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return display && XTestQueryExtension(display, &event, &error, &major, &minor);
    }
    // The pointer to a point of the window, in the window's pixels.
    void moveTo(Window window, int x, int y)
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        XFlush(display);
    }
    void button(unsigned int number, bool down)
    {
        XTestFakeButtonEvent(display, number, down, CurrentTime);
        XFlush(display);
    }
    void key(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down, CurrentTime);
        XFlush(display);
    }
    // NOTE: held over a few frames: the editor reads the keys' states once a
    // frame, and a key let go within the frame it went down is never seen.
    void press(KeySym symbol)
    {
        key(symbol, true);
        platformSleep(100);
        key(symbol, false);
    }

private:
    Display* display;
};

// NOTE: a mouse reports its moves 125 to 1000 times a second; one every
// 4 milliseconds gives the editor a new cell to paint in every frame up to
// 250 frames a second, as a steady drag does, without flooding the server.
constexpr int32_t moveMilliseconds = 4;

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

    TestInput input;
    if (!input.usable()) {
        fprintf(stderr, "bench_level_editor: the display has no test extension (XTEST) to drive the editor\n");
        return 1;
    }
    int64_t moves = 0;
    double paintMoves = 0;
    std::vector<uint64_t> cellsPainted;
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
        const Window window = static_cast<Window>(static_cast<uint32_t>(engine.windowXid));
        // The drag of the left button paints with the brush; the right
        // button's clears: the 4x drag goes over cells the 1x drag has
        // painted, and clearing them keeps every frame's drag a change.
        unsigned int paintButton = 1;
        auto paint = [&](double until) {
            const uint64_t firstRevision = editor.document.revision();
            input.moveTo(window, 100, 100);
            input.button(paintButton, true);
            for (int i = 0; wallSeconds() < until; i++) {
                input.moveTo(window, 100 + (i * 37) % 900, 100 + (i * 53) % 500);
                moves++;
                platformSleep(moveMilliseconds);
            }
            input.button(paintButton, false);
            // The cells the drag changed: the pointer's events reached the editor.
            cellsPainted.push_back(editor.document.revision() - firstRevision);
        };
        // NOTE: the way back (left, up) is held a little shorter than the way
        // out, so that the view ends right of and below where it began
        // whatever the frame rate: a view pushed against the level's top left
        // corner would leave the next drag's first point off the level, and a
        // press off the level paints nothing.
        auto scroll = [&](double until) {
            const KeySym keys[] = {XK_Right, XK_Down, XK_Left, XK_Up};
            for (int i = 0; wallSeconds() < until; i++) {
                input.key(keys[i % 4], true);
                platformSleep(i % 4 < 2 ? 500 : 400);
                input.key(keys[i % 4], false);
            }
        };
        rates.still = rate(3, [](double until) {
            while (wallSeconds() < until) platformSleep(10);
        });
        rates.paint1 = rate(4, paint);
        paintMoves = static_cast<double>(moves) / 4;
        rates.scroll1 = rate(4, scroll);
        input.press(XK_4);
        paintButton = 3;
        rates.paint4 = rate(4, paint);
        rates.scroll4 = rate(4, scroll);
        // Out without saving.
        while (!ended) {
            input.press(XK_Escape);
            platformSleep(500);
            if (menuOpen == 1) {
                input.press(XK_Down);
                platformSleep(200);
                input.press(XK_Return);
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
    for (size_t i = 0; i < cellsPainted.size(); i++) {
        printf("editor_paint_%s_cells_changed: %llu cells\n", i == 0 ? "1x" : "4x",
               static_cast<unsigned long long>(cellsPainted[i]));
    }
    printf("editor_paint_pointer_moves: %.0f moves/s (through XTEST from the benchmark's own process, one every %d ms)\n",
           paintMoves, moveMilliseconds);
    printf("editor_check_1000x1000: %.1f ms (%zu findings)\n", 1000 * checkSeconds, findings);
    return 0;
}

// A custom level pack played end to end by the game program on an X server
// of its own: "Custom levels" opened from the title menu with keys, a pack of
// two small levels started and both cleared by holding the arrow key, the
// pack's ending, and the way back to the title. The pack's save and best
// runs stay in the pack; the campaign's save and records are left as they were.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "game/save_file.h"
#include "modal_driver.h"
#include "png_writer.h"
#include "test_support.h"
#include "x_window_search.h"

namespace {

constexpr int width = 640, height = 400;

// What the helper saw, step by step; each step waits for the one before.
struct Seen {
    bool window = false, title = false;
    bool firstCleared = false, secondCleared = false;
    bool ending = false, endingLeft = false, backOnTitle = false;
    bool closed = false;
};

// The ending stands on a sky of light blue to blue; the title, the lists and
// the levels are on black or tiles.
bool skyShown(const std::vector<uint32_t>& pixels)
{
    size_t sky = 0;
    for (uint32_t pixel : pixels) {
        const uint32_t r = pixel >> 16, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
        sky += b > 90 && g > 90 && r < b;
    }
    return !pixels.empty() && sky > pixels.size() * 4 / 10;
}

// The title's blinking "Press button to start", its right half: it shows
// once the title takes a button, and no menu item stands there.
bool promptShown(const std::vector<uint32_t>& pixels)
{
    if (pixels.size() < static_cast<size_t>(width * height)) return false;
    int white = 0;
    for (int y = 316; y < 338; y++) {
        for (int x = 290; x < 410; x++) {
            const uint32_t pixel = pixels[static_cast<size_t>(y * width + x)];
            white += (pixel >> 16) > 200 && (pixel >> 8 & 0xFF) > 200 && (pixel & 0xFF) > 200;
        }
    }
    return white > 60;
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// Calls `step` about once a second until `done` holds, for at most `seconds`.
bool everySecondUntil(const std::function<bool()>& done, int seconds, const std::function<void()>& step)
{
    for (int i = 0; i < seconds; i++) {
        if (done()) return true;
        step();
        platformSleep(850);
    }
    return done();
}

void drive(Seen& seen, const std::string& pack)
{
    XSetErrorHandler(ignoreXErrors);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    Window window = 0;
    for (int i = 0; i < 300 && !window; i++) {
        window = findWindow(display, DefaultRootWindow(display), "VOKRI");
        if (!window) platformSleep(100);
    }
    seen.window = window != 0;
    auto pixels = [&] { return windowPixels(display, window, width, height); };
    // The prompt blinks: it is looked for ten times a second.
    auto promptWithin = [&](int tenths) {
        for (int i = 0; i < tenths; i++) {
            if (promptShown(pixels())) return true;
            platformSleep(100);
        }
        return false;
    };
    // The keys go to the focused window: it is focused again before each,
    // as a window that was only just mapped may not have taken it.
    auto key = [&](const std::string& name) {
        xdotool({"windowfocus", "--sync", std::to_string(window)});
        // NOTE: held shorter than the menus' repeat (15 frames), so that
        // one press moves the highlight by one.
        tap(name, 120);
    };
    if (window) seen.title = promptWithin(900);
    bool menu = false;
    for (int i = 0; i < 10 && seen.title && !menu; i++) {
        key("comma");
        menu = !promptWithin(15);
    }
    if (menu) {
        // The title's menu: New Game, Continue, How to play, Records, then
        // Custom levels; the pack list opens on the one pack.
        platformSleep(1000);
        for (int i = 0; i < 4; i++) key("Down");
        key("Return");
        platformSleep(2500);
        key("Return");
        // No save of the pack's own yet: its game starts at once. Button 1
        // passes the level-start panels and the clear messages; the held
        // arrow rolls the ball along each corridor to its door. Clearing the
        // first level saves the game at the second, clearing the second
        // keeps its best run.
        writePng("/tmp/pk/nav.png", width, height, pixels(), PNG_FORMAT_RGB);
        xdotool({"keydown", "Right"});
        seen.secondCleared = everySecondUntil([&] { return exists(pack + "/records/2.play"); }, 120, [&] {
            seen.firstCleared = seen.firstCleared || exists(pack + "/save.dat");
            key("comma");
        });
        seen.firstCleared = seen.firstCleared || exists(pack + "/save.dat");
        xdotool({"keyup", "Right"});
        if (!seen.secondCleared) writePng("/tmp/pk/fail.png", width, height, pixels(), PNG_FORMAT_RGB);
    }
    if (seen.secondCleared) {
        seen.ending = everySecondUntil([&] { return skyShown(pixels()); }, 30, [&] { key("comma"); });
    }
    if (seen.ending) {
        seen.endingLeft = everySecondUntil([&] { return !skyShown(pixels()); }, 30, [&] { key("comma"); });
    }
    if (seen.endingLeft) {
        // Back on the pack list: Escape leaves it for the title.
        platformSleep(1500);
        for (int i = 0; i < 5 && !seen.backOnTitle; i++) {
            key("Escape");
            seen.backOnTitle = promptWithin(100);
        }
    }
    if (window) seen.closed = sendCloseRequest(display, window);
    XCloseDisplay(display);
}

TEST(PackGame, APackIsOpenedPlayedToItsEndingAndKeepsItsOwnSave)
{
    ASSERT_TRUE(startPrivateDisplay());
    const std::string folder = makeTempDir();
    const std::string game = folder + "/game";
    std::filesystem::create_directories(game);
    const std::string program = isolatedGameCopy(game);
    for (const char* part : {"data", "music", "lib32"}) {
        ASSERT_EQ(symlink((gameDir() + "/" + part).c_str(), (game + "/" + part).c_str()), 0);
    }
    // An installed game's folder cannot be written: the player's files go to
    // the XDG folders. Root may write it all the same, and then they stay
    // beside the program, as in a portable game folder.
    chmod(game.c_str(), 0555);
    const bool beside = access(game.c_str(), W_OK) == 0;
    const std::string data = beside ? game : folder + "/data-home/vokri";
    std::filesystem::create_directories(data);

    // The campaign's save, at level 3: the title offers Continue.
    SAVEDATA campaign;
    campaign.level = 3;
    ASSERT_TRUE(writeSaveData(campaign, data + "/save.dat"));
    const std::string campaignSave = readFile(data + "/save.dat");

    const std::string pack = data + "/packs/tiny";
    std::filesystem::create_directories(pack);
    writeFile(pack + "/pack.txt", "name=Tiny Two\n");
    writeFile(pack + "/1.map", "############\n#x     K  k#\n############\n");
    writeFile(pack + "/2.map", "##########\n#x   K  k#\n##########\n");

    Seen seen;
    std::thread driver(drive, std::ref(seen), pack);
    // "-res" ends the reading of the command line: it comes last.
    const RunResult run = runProgram({program, "-window", "-nosound", "-novsync", "-res", std::to_string(width),
                                      std::to_string(height)},
                                     {"XDG_DATA_HOME=" + folder + "/data-home", "XDG_CONFIG_HOME=" + folder + "/config-home"},
                                     300);
    driver.join();

    ASSERT_TRUE(seen.window) << run.out;
    EXPECT_TRUE(seen.title);
    EXPECT_TRUE(seen.firstCleared) << run.out;
    EXPECT_TRUE(seen.secondCleared);
    EXPECT_TRUE(seen.ending);
    EXPECT_TRUE(seen.endingLeft);
    EXPECT_TRUE(seen.backOnTitle);
    EXPECT_TRUE(seen.closed);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;

    // The pack's save: its game goes on at its second level.
    SAVEDATA saved;
    EXPECT_TRUE(readSaveData(saved, pack + "/save.dat"));
    EXPECT_EQ(saved.level, 2);
    EXPECT_TRUE(exists(pack + "/records/1.play"));
    // The campaign's save and records are the player's, untouched.
    EXPECT_EQ(readFile(data + "/save.dat"), campaignSave);
    EXPECT_FALSE(exists(data + "/records"));

    chmod(game.c_str(), 0755);
    removeTree(folder);
}

}  // namespace

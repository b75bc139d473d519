// watch.cpp -- vokri-level watch: a recorded play shown in the game's own
// window with the game's own drawing, at the game's speed, or every Nth
// frame written as a PNG file for review under a virtual display. With a game
// speed below 100 % the play runs as the slowed game runs it: the window
// keeps its rate and the rules take fewer steps than it draws frames.
//
// Depends on the engine's start-up, frame sync, window events and screen
// reading, the game's media, level frame update and drawing, the PNG writer.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/engine_state.h"
#include "engine/core/file_utils.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/shutdown.h"
#include "engine/core/startup.h"
#include "engine/graphics/screen_capture.h"
#include "engine/platform/png_encoder.h"
#include "engine/platform/window.h"
#include "engine/platform/system.h"
#include "game/assist.h"
#include "game/front_end.h"
#include "game/game_state.h"
#include "game/media.h"
#include "level_tool.h"

namespace {

constexpr int32_t keyEscape = 1;
// The last picture stays this long after the play has ended.
constexpr int32_t closingFrames = 60;

// The back buffer, just drawn, as a PNG file; `reason` says why it was not
// written.
bool writeFrame(const std::string& path, int32_t width, int32_t height, std::string& reason)
{
    reason = "the picture could not be read back";
    const std::vector<uint8_t> rgb = readWindowPixels();
    if (rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3) return false;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; y++) {
        // The rows come bottom first.
        const uint8_t* row = &rgb[static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 3];
        for (int32_t x = 0; x < width; x++) {
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                0xFF000000u | uint32_t(row[x * 3]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3 + 2];
        }
    }
    std::string bytes;
    if (!pngEncode(width, height, pixels.data(), width, bytes)) {
        reason = "the picture could not be encoded";
        return false;
    }
    if (writeFileAtomically(path, bytes)) return true;
    reason = fileErrorText(errno);
    return false;
}

std::string framePath(const std::string& folder, int64_t frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06lld.png", static_cast<long long>(frame));
    return folder + name;
}

}  // namespace

int runWatch(const ToolArguments& arguments, std::ostream& out, std::ostream& err)
{
    const char* const usage = "usage: vokri-level watch [FILE] PLAY [--speed PERCENT] [--frames DIR [--every N]]\n";
    std::string mapPath, playPath, folder;
    int64_t every = 1;
    bool everyGiven = false;
    int32_t speed = fullGameSpeed;
    bool speedGiven = false;
    for (size_t i = 0; i < arguments.size(); i++) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--frames" && hasValue) {
            folder = arguments[++i];
        } else if (argument == "--every" && hasValue) {
            const std::string& value = arguments[++i];
            char* end = nullptr;
            every = std::strtoll(value.c_str(), &end, 10);
            everyGiven = true;
            if (value.empty() || *end != 0 || every < 1 || every > maxPlayFrames) {
                err << "vokri-level watch: --every needs a whole number of frames from 1, not \"" << value << "\"\n";
                return exitUsage;
            }
        } else if (argument == "--speed" && hasValue) {
            const std::string& value = arguments[++i];
            char* end = nullptr;
            const long percent = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != 0 || percent < slowestGameSpeed || percent > fullGameSpeed ||
                percent % 10 != 0) {
                err << "vokri-level watch: --speed needs 50, 60, 70, 80, 90 or 100 (percent), not \"" << value
                    << "\"\n";
                return exitUsage;
            }
            speed = static_cast<int32_t>(percent);
            speedGiven = true;
        } else if (argument.empty() || argument[0] == '-' || !playPath.empty()) {
            err << usage;
            return exitUsage;
        } else if (mapPath.empty()) {
            mapPath = argument;
        } else {
            playPath = argument;
        }
    }
    // A recorded run (a best run of the game's records) may come alone: it
    // names its level.
    if (playPath.empty()) std::swap(mapPath, playPath);
    if (playPath.empty() || (everyGiven && folder.empty())) {
        err << usage;
        return exitUsage;
    }
    // NOTE: the engine's start-up moves into the program's folder, so paths
    // given relative to where the tool was started are fixed first.
    std::error_code ignored;
    if (!mapPath.empty()) mapPath = std::filesystem::absolute(mapPath, ignored).string();
    if (!folder.empty()) folder = std::filesystem::absolute(folder, ignored).string();
    LevelPlay play;
    if (!readPlayForTool(playPath, play, err)) return exitUsage;
    if (!levelForPlay(playPath, play, mapPath, err)) return exitUsage;
    if (!folder.empty()) {
        struct stat status {};
        if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            err << folder << ": cannot make the folder: " << std::strerror(errno) << "\n";
            return exitUsage;
        }
        if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            err << folder << ": not a folder\n";
            return exitUsage;
        }
    }

    // NOTE: the engine, quiet as the tool runs it, would only end the
    // program without a display; the tool says why itself.
    if (!windowDisplayAvailable()) {
        const char* display = std::getenv("DISPLAY");
        err << "vokri-level watch: no display could be opened (DISPLAY="
            << (display ? std::string(display) + ")" : std::string("not set)")) << ": " << windowLastError() << "\n";
        return exitUsage;
    }

    // The engine comes up as the game brings it up, in a window, quiet.
    char program[] = "vokri-level";
    char quiet[] = "-quiet";
    char* engineArguments[] = {program, quiet, nullptr};
    ZENT_PROGRAMSTART(2, engineArguments);
    const bool recording = !folder.empty();
    ZENT_INIT(gameTitle, 320, 200, 60, 1, 960, 600, 32, 0, 0, 1, recording ? 0 : 1);
    LOADMEDIA();
    startPlayForTool(mapPath, play);

    int32_t stepCredit = 0;
    static LevelPlaces lastStep;
    lastStep = levelPlaces();
    auto showFrame = [&](int64_t frame, bool record) {
        ZENT_SYNC(recording ? 1 : 0);
        if (!recording && windowKeyHeld(keyEscape)) {
            out << mapPath << ": left at frame " << levelFrames << " with Escape\n";
            out.flush();
            ZENT_END();
        }
        if (speed < fullGameSpeed) {
            drawLevelFrameBetween(lastStep, stepCredit / static_cast<double>(fullGameSpeed));
        } else {
            drawLevelFrame();
        }
        std::string reason;
        if (record && !writeFrame(framePath(folder, frame), engine.screenWidth, engine.screenHeight, reason)) {
            err << framePath(folder, frame) << ": cannot write the frame: " << reason << "\n";
            err.flush();
            setEndStatus(exitUsage);
            ZENT_END();
        }
    };
    const double started = platformTimer();
    showFrame(0, recording);
    int64_t written = recording ? 1 : 0;
    int64_t drawn = 1;
    const int64_t playLength = playFrameCount(play);
    for (const PlayStretch& stretch : play.stretches) {
        for (int32_t i = 0; i < stretch.frames && !exitReached && !gameOver;) {
            // A drawn frame without a rule step shows the same moment again.
            const bool stepped = ruleStepsDue(stepCredit, speed) > 0;
            if (stepped) {
                lastStep = levelPlaces();
                updateLevelFrame(stretchInput(stretch, i++));
            }
            // Every Nth frame, and the play's last one.
            const bool record = recording && stepped &&
                                (levelFrames % every == 0 || exitReached || gameOver || levelFrames == playLength);
            showFrame(levelFrames, record);
            drawn++;
            written += record ? 1 : 0;
        }
        if (exitReached || gameOver) break;
    }
    const double seconds = platformTimer() - started;
    const int64_t lastFrame = levelFrames;
    // The closing frames show where the play ended.
    lastStep = levelPlaces();
    if (!recording) {
        for (int32_t i = 0; i < closingFrames; i++) showFrame(lastFrame, false);
    }

    // The same result as a replay without a window.
    out << mapPath << ": " << describeReplay(replayPlay(mapPath, play)) << "\n";
    if (recording) out << folder << ": " << written << " frames written\n";
    if (speedGiven) {
        char shown[96];
        std::snprintf(shown, sizeof shown, "%lld frames drawn in %.2f s at %d %% speed\n",
                      static_cast<long long>(drawn), seconds, static_cast<int>(speed));
        out << mapPath << ": " << shown;
    }
    out.flush();
    ZENT_END();
}

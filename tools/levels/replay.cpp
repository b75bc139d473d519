// replay.cpp -- vokri-level replay: a recorded play run through the game's
// level frame update from the play seed, and its one-line result.
//
// Depends on the play reader, the level start and frame update, the map.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/core/numbers.h"
#include "engine/platform/system.h"
#include "game/game_state.h"
#include "game/level_loop.h"
#include "game/level_map.h"
#include "game/level_run.h"
#include "game/pickups.h"
#include "level_tool.h"

namespace {

// Level files are at most 1000 rows of 1000 characters and their line ends;
// anything much larger is not a level.
constexpr uint64_t maxLevelFileBytes = 4 << 20;

bool holds(const std::string& text, char letter) { return text.find(letter) != std::string::npos; }

// What the level still holds back when a play ends: the orbs left on the
// map, and the key or the door.
std::string stillMissing(const PLAYER& ball)
{
    // Gathers each missing orb letter once, in the order the map is scanned, column by column.
    std::string orbs;
    bool keyLeft = false;
    // The clamp keeps the loops, which count cells from 1, inside levelMap whatever size the level
    // gave, and makes them visit at least one cell.
    const int32_t rows = std::clamp(mapHeight, 1, mapSize);
    const int32_t columns = std::clamp(mapWidth, 1, mapSize);
    for (int32_t column = 1; column <= columns; column++) {
        for (int32_t row = 1; row <= rows; row++) {
            const TILE& cell = levelMap[column][row];
            if (!cell.item) continue;
            if (cell.symbol == 'K') keyLeft = true;
            // Orbs of a letter the ball already holds don't count as missing, and two orbs of the
            // same letter still on the map give one entry.
            if (colourOrbLetters.find(cell.symbol) != std::string_view::npos && !holds(orbs, cell.symbol) &&
                !holds(ball.collected, cell.symbol)) {
                orbs += cell.symbol;
            }
        }
    }
    std::string missing;
    auto add = [&](const std::string& what) { missing += (missing.empty() ? "" : ", ") + what; };
    // The key comes before the door: the door is named only once 'K' is among the collected
    // letters. Any orbs left follow in either case.
    if (!holds(ball.collected, 'K')) add(keyLeft ? "the key" : "the key (none is left on the map)");
    else add("the exit door");
    for (char orb : orbs) add(CHAR2NAME(std::string_view(&orb, 1)) + " orb");
    return missing;
}

}  // namespace

int32_t ballColumn(double x) { return mapCellIndex(x); }
int32_t ballRow(double y) { return mapCellIndex(y); }

// On failure, error holds only the reason, without the path, which callers such as
// levelReadableForTool put in front. Text can be filled even when the result is false, since the
// binary checks run after the read.
bool readLevelText(const std::string& path, std::string& text, std::string& error)
{
    // NOTE: through the plain-file opener: a pipe of that name would wait
    // for a writer forever, and a device such as /dev/zero never ends.
    if (!platformReadWholeFile(path, maxLevelFileBytes, text)) {
        // Saved at once, because the stat call below and the string building can change errno.
        const int failure = errno;
        struct stat status {};
        if (failure == EISDIR) {
            error = "is a directory";
        } else if (failure == EINVAL) {
            error = "not a regular file";
        } else if (failure == EFBIG && stat(path.c_str(), &status) == 0) {
            error = "too large for a level (" + std::to_string(status.st_size) + " bytes)";
        } else {
            error = std::strerror(failure);
        }
        return false;
    }
    // A level is text: a zero byte, or many control or non-ASCII bytes,
    // make it some other kind of file.
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        error = "not a level file: binary data (a zero byte at offset " + std::to_string(zero) + ")";
        return false;
    }
    size_t control = 0, high = 0;
    for (char ch : text) {
        // Plain char may be signed. Without the cast, bytes from 0x80 up would be negative and
        // count as control characters too.
        const auto byte = static_cast<unsigned char>(ch);
        if ((byte < 0x20 && ch != '\n' && ch != '\r' && ch != '\t') || byte == 0x7F) control++;
        if (byte >= 0x80) high++;
    }
    // Whole-number form of two limits: more than 5% control bytes, or more than 30% control and
    // high bytes together. In a 1000-byte file 50 control bytes pass and 51 fail; 300 of both
    // kinds pass and 301 fail. An empty file passes, as 0 is not above 0.
    if (control * 20 > text.size() || (control + high) * 10 > text.size() * 3) {
        error = "not a level file: binary data (" + std::to_string(control + high) + " of " +
                std::to_string(text.size()) + " bytes are not plain text)";
        return false;
    }
    return true;
}

bool levelReadableForTool(const std::string& path, std::ostream& err)
{
    std::string text, error;
    if (readLevelText(path, text, error)) return true;
    err << path << ": " << error << "\n";
    return false;
}

bool readPlayForTool(const std::string& path, LevelPlay& play, std::ostream& err)
{
    std::string error;
    RunHeader header;
    // The notes must be read before the header can be looked for in them. A play with no header is
    // accepted here; only a Bad one is refused.
    if (readLevelPlay(path, play, error) && readRunHeader(play.notes, header, error) != RunHeaderRead::Bad) return true;
    err << path << ": " << error << "\n";
    return false;
}

// mapPath goes both ways: a path given by the caller is kept, and an empty one is filled from the
// level named in the run header.
bool levelForPlay(const std::string& playPath, const LevelPlay& play, std::string& mapPath, std::ostream& err)
{
    RunHeader header;
    std::string error;
    const bool isRun = readRunHeader(play.notes, header, error) == RunHeaderRead::Read;
    if (mapPath.empty()) {
        if (!isRun) {
            err << playPath << ": a play without a run header needs its level file: FILE PLAY\n";
            return false;
        }
        mapPath = levelFilePath(header.level);
    }
    if (!levelReadableForTool(mapPath, err)) return false;
    uint64_t checksum = 0;
    // A differing checksum only warns, so the replay still goes ahead. If the checksum can't be
    // computed, the comparison is skipped.
    if (isRun && levelFileChecksum(mapPath, checksum) && checksum != header.levelChecksum) {
        err << playPath << ": warning: the run was recorded on another version of " << mapPath
            << " (its checksum differs); it may not play as it did\n";
    }
    return true;
}

void startPlayForTool(const std::string& mapPath, const LevelPlay& play)
{
    RunHeader header;
    std::string error;
    if (readRunHeader(play.notes, header, error) == RunHeaderRead::Read) {
        startRunPlay(mapPath, header);
    } else {
        startLevelPlay(mapPath);
    }
}

std::string playTime(int64_t frames)
{
    // Counts 60 frames to the second, and the added 30 rounds to the nearest hundredth. 3725
    // frames give 372530 / 60 = 6208 hundredths, printed as 1:02.08.
    const int64_t hundredths = (frames * 100 + 30) / 60;
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", static_cast<long long>(hundredths / 6000),
                  static_cast<long long>(hundredths / 100 % 60), static_cast<long long>(hundredths % 100));
    return text;
}

// Plays on the game's global state, so whatever level was loaded before is replaced. The path, if
// wanted, gets one point after each simulated frame; the starting position is not in it.
ReplayResult replayPlay(const std::string& mapPath, const LevelPlay& play, std::vector<BallPoint>* path,
                        const std::atomic<bool>* cancel)
{
    startPlayForTool(mapPath, play);
    // Taken after the start and before the first frame, as the base for livesLost.
    const int32_t startLives = player.lives;
    ReplayResult result;
    if (path) path->clear();
    for (const PlayStretch& stretch : play.stretches) {
        for (int32_t i = 0; i < stretch.frames && !exitReached && !gameOver; i++) {
            // Polled at the first frame of a stretch and every 256 frames after it. This break
            // leaves only the inner loop; the check after it ends the replay.
            if (cancel && (i & 255) == 0 && cancel->load()) break;
            updateLevelFrame(stretchInput(stretch, i));
            if (path) path->push_back({player.x, player.y});
        }
        if (exitReached || gameOver || (cancel && cancel->load())) break;
    }
    result.doorReached = exitReached != 0;
    // The door wins when both flags are set, so a result is never both.
    result.gameOver = gameOver != 0 && !result.doorReached;
    result.frames = levelFrames;
    result.x = player.x;
    result.y = player.y;
    result.lives = player.lives;
    // A net figure: lives gained offset lives lost, and ending with more than at the start gives
    // 0.
    result.livesLost = std::max(0, startLives - player.lives);
    result.score = player.score;
    result.dots = player.dots;
    result.collected = player.collected;
    // Reads the map as the play left it, so it has to run before another level is started.
    if (!result.doorReached) result.missing = stillMissing(player);
    return result;
}

std::string describeReplay(const ReplayResult& r)
{
    std::ostringstream line;
    const std::string colours = r.collected.empty() ? "none" : r.collected;
    if (r.doorReached) {
        line << "door reached at frame " << r.frames << " (time " << playTime(r.frames) << "), score " << r.score
             << ", dots " << r.dots << ", lives lost " << r.livesLost << ", colours collected " << colours;
        return line.str();
    }
    line << (r.gameOver ? "game over at frame " : "play ended at frame ") << r.frames << " (time "
         << playTime(r.frames) << ") without reaching the door: ball at column " << ballColumn(r.x) << " row "
         << ballRow(r.y) << " (x " << roundToInt(r.x) << ", y " << roundToInt(r.y) << "), lives " << r.lives
         << " (lost " << r.livesLost << "), colours collected " << colours << "; still missing: " << r.missing;
    return line.str();
}

// Returns exitUsage when the play can't be run at all, and exitFailure when it ran but didn't
// reach the door.
int runReplay(const ToolArguments& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.size() != 1 && arguments.size() != 2) {
        err << "usage: vokri-level replay [FILE] PLAY\n";
        return exitUsage;
    }
    // With one argument the path stays empty, which tells levelForPlay to take the level from the
    // run header. The play is the last argument either way.
    std::string mapPath = arguments.size() == 2 ? arguments[0] : "";
    LevelPlay play;
    if (!readPlayForTool(arguments.back(), play, err)) return exitUsage;
    if (!levelForPlay(arguments.back(), play, mapPath, err)) return exitUsage;
    const ReplayResult result = replayPlay(mapPath, play);
    out << mapPath << ": " << describeReplay(result) << "\n";
    return result.doorReached ? exitSuccess : exitFailure;
}

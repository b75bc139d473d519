// level_tool.h -- the commands of vokri-level, the level author's toolkit,
// over the game's own level loader and level frame update.
//
// Each command takes its arguments (without the program and command names),
// writes its report to `out` and its complaints to `err`, and returns the
// program's exit status.
#pragma once

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game/level_play.h"

using ToolArguments = std::vector<std::string>;

int runCheck(const ToolArguments& arguments, std::ostream& out, std::ostream& err);
int runReplay(const ToolArguments& arguments, std::ostream& out, std::ostream& err);
int runSolve(const ToolArguments& arguments, std::ostream& out, std::ostream& err);
int runPicture(const ToolArguments& arguments, std::ostream& out, std::ostream& err);
int runWatch(const ToolArguments& arguments, std::ostream& out, std::ostream& err);

// Exit statuses shared by the commands.
constexpr int exitSuccess = 0;
constexpr int exitFailure = 1;   // the level has errors, the play does not reach the door, no play found
constexpr int exitUsage = 2;     // wrong arguments, a file that cannot be read or written, no display to watch on

// A level file read whole for the tool. False with the reason when it is
// missing, unreadable, not a regular file or holds zero bytes (binary).
bool readLevelText(const std::string& path, std::string& text, std::string& error);
// A level file a command works on: false after writing "FILE: reason" to err.
bool levelReadableForTool(const std::string& path, std::ostream& err);
// A play file read for a command: false after writing "PLAY: reason" to err
// (a damaged run header, or one of another layout version, too).
bool readPlayForTool(const std::string& path, LevelPlay& play, std::ostream& err);
// The level file a play runs on: `mapPath` when given, else the game folder's
// data/N.map of the level a recorded run names (a plain play needs its file).
// Warns when a run was recorded on another version of the file. False after
// writing why to err.
bool levelForPlay(const std::string& playPath, const LevelPlay& play, std::string& mapPath, std::ostream& err);
// The level started for a play: a recorded run with its lives, score and
// rule-changing helps, a plain play as a new game (startLevelPlay).
void startPlayForTool(const std::string& mapPath, const LevelPlay& play);

// How a play ended.
struct ReplayResult {
    bool doorReached = false;
    bool gameOver = false;
    int64_t frames = 0;        // the frame of the door or of the game over, else the play's length
    double x = 0, y = 0;       // the ball at the end
    int32_t lives = 0;
    int32_t livesLost = 0;
    int64_t score = 0;
    int32_t dots = 0;
    std::string collected;
    std::string missing;       // what the level still held back at the end, in words
};

// The ball's position after each frame of a replay.
struct BallPoint {
    double x = 0, y = 0;
};

// Replays a play on the level at `mapPath` (startPlayForTool, then one
// updateLevelFrame a frame) until the door, a game over or its last frame.
// `path`, when given, receives the ball's position after every frame; a
// `cancel` that turns true ends the replay where it is, without the door.
ReplayResult replayPlay(const std::string& mapPath, const LevelPlay& play, std::vector<BallPoint>* path = nullptr,
                        const std::atomic<bool>* cancel = nullptr);
// The one-line report of a replay, without the file names.
std::string describeReplay(const ReplayResult& result);
// Frames as play time, "m:ss.hh" at 60 frames a second.
std::string playTime(int64_t frames);

// The map column or row of a world position, as the game addresses cells.
int32_t ballColumn(double x);
int32_t ballRow(double y);

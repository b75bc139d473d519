// level_play.h -- recorded plays: a level's input, frame by frame, kept as
// stretches of frames with the same stick and jump button. The game's level
// frame update replays them without a window from a fixed random seed, so a
// play reaches the same frame on every machine.
//
// The play file, levels/plays/N.play beside levels/N.map, is described for
// level authors in README.md ("Making levels", "Plays"): one stretch a line,
// "frames axisX axisY jump", and "#" notes.
//
// Used by the level tool (tools/levels/) and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/level_loop.h"

constexpr int64_t maxStretchFrames = 1000000;
constexpr int64_t maxPlayFrames = 10000000;   // about 46 hours at 60 frames a second
// The game random seed every play starts from.
constexpr uint64_t playSeed = 1;

struct PlayStretch {
    int32_t frames = 0;
    float axisX = 0, axisY = 0;
    bool jump = false;
    // The button held down through the whole stretch without a new press (a
    // press made before it): "h" in the file. Never set together with jump.
    bool held = false;
};

struct LevelPlay {
    std::vector<std::string> notes;   // the lines of the header note, without their "# "
    std::vector<PlayStretch> stretches;
};

// The number of frames in a play.
int64_t playFrameCount(const LevelPlay& play);
// Frame `frame` (0-based) of a stretch, as the level reads it.
LevelInput stretchInput(const PlayStretch& stretch, int32_t frame);
// Every frame of a play, in order.
std::vector<LevelInput> playFrames(const LevelPlay& play);
// Appends a stretch, joining it to the last one when they hold the same stick
// and the new one does not press the jump button again: a stretch without the
// button joins one without it, a held one joins a pressed or held one.
void appendStretch(LevelPlay& play, const PlayStretch& stretch);

// Reads a play from its text. On failure returns false with `error` as
// "line N: what is wrong"; `play` then holds the lines before it.
bool parseLevelPlay(const std::string& text, LevelPlay& play, std::string& error);
// Reads a play file; a file that cannot be read is an error with its reason.
bool readLevelPlay(const std::string& path, LevelPlay& play, std::string& error);
// The play as text: the notes as "# " lines, then one line a stretch, with
// the shortest numbers that read back to the same values.
std::string formatLevelPlay(const LevelPlay& play);
// Writes the play file whole through a temporary file beside it.
bool writeLevelPlay(const std::string& path, const LevelPlay& play, std::string& error);

// The player's lives and score when a play begins: a new game's, or, for a
// run recorded in a later level of a game, what the earlier levels left.
struct RunStart {
    int32_t lives = 5;
    int64_t score = 0;
    int32_t lifeSteps = 0;   // the 5000-point extra lives already given
};

// The state a play starts from, before its map: the game random seed set to
// playSeed, the ball as new with the lives and score of `start` (the best
// score kept), the enemy table, the pop-up and the particles cleared. The
// game starts every level so, which is what lets its runs replay to the frame.
void resetForPlay(const RunStart& start);

// The level number a map's file name gives ("7.map" is level 7, which the
// HUD shows); 1 for any other name.
int32_t levelNumberOf(const std::string& mapPath);
// A level made ready for a play, as a new game starts it (or with the lives
// and score of `start`): resetForPlay, no hidden mode, currentLevel from the
// file's name, then prepareLevel of the map.
void startLevelPlay(const std::string& mapPath, const RunStart& start = {});

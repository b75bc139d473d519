// level_run.h -- a level's run as the game records it: player 1's input at
// every rule step, kept in memory as a play (level_play.h) under a header
// that says what the run needs to replay to the frame: the level file's
// checksum, the game's version, the difficulty, the helps that change the
// rules, and the lives and score it started with. A kept best run adds its
// time, score and date.
//
// The header is the play's note lines:
//
//   # vokri run 1
//   # level 3 checksum 0123456789abcdef
//   # version v1.0.2026.12.16
//   # difficulty normal
//   # assist gamespeed 100 invulnerability off unlimitedlives off
//   # start lives 5 score 0 lifesteps 0
//   # best time 674 score 210 date 2026-12-16 16:20
//
// A play without it (the level author's plays) starts as a new game does.
//
// Depends on the play reader, the level start and the game random source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/level_loop.h"
#include "game/level_play.h"

// The version of the header's layout this game writes and reads.
constexpr int32_t runFormatVersion = 1;
// An hour of rule steps: a longer run stops being recorded (and is not kept).
constexpr int64_t recordingFrameLimit = 60 * 60 * 60;

struct RunHeader {
    int32_t level = 1;
    uint64_t levelChecksum = 0;
    std::string version;
    int32_t difficulty = 1;   // 0 easy .. 3 ultimate
    int32_t gameSpeed = 100;
    int32_t invulnerable = 0;
    int32_t unlimitedLives = 0;
    RunStart start;
    // A kept best run: its frames from the start to the door (0 while not
    // kept), the points it made in the level and when (UTC).
    int64_t time = 0;
    int64_t score = 0;
    std::string date;
};

// The header as note lines, in the order above (the "best" line only with a time).
std::vector<std::string> runHeaderNotes(const RunHeader& header);

enum class RunHeaderRead { None, Read, Bad };
// Reads a header from a play's notes: None when the first note is not
// "vokri run N" (a plain play), Bad with `error` when it is another layout
// version or a line is missing or damaged, else Read. Notes the header does
// not know are passed over.
RunHeaderRead readRunHeader(const std::vector<std::string>& notes, RunHeader& header, std::string& error);

// A checksum of a level file's bytes (64-bit FNV-1a); false when the file
// cannot be read.
uint64_t textChecksum(const std::string& text);
bool levelFileChecksum(const std::string& path, uint64_t& checksum);

// The header of a run of `level` from `mapPath` about to start now: the
// file's checksum, this game's version, difficulty and helps, and `start`.
RunHeader runHeaderNow(int32_t level, const std::string& mapPath, const RunStart& start);

// Records a run frame by frame, as the level read it.
class RunRecorder {
public:
    void begin(const RunHeader& header);
    // One rule step's input. Past recordingFrameLimit the recording stops
    // with a log line; the run can then not be kept.
    void add(const LevelInput& input);
    bool active() const { return active_; }
    bool stopped() const { return stopped_; }
    int64_t frames() const { return frames_; }
    const RunHeader& header() const { return header_; }
    // The run as a play under its header.
    LevelPlay play() const;

private:
    RunHeader header_;
    LevelPlay play_;
    int64_t frames_ = 0;
    bool active_ = false;
    bool stopped_ = false;
};

// The run of the level being played.
extern RunRecorder levelRun;

// The input of one rule step as a one-frame stretch: a press of the jump
// button ("j"), the button held on ("h") or up ("-").
PlayStretch stretchOfInput(const LevelInput& input);

// The level made ready to replay a run: startLevelPlay with the run's lives
// and score, and its invulnerability and unlimited lives put in force in
// `assist` (the caller keeps the player's own helps when it needs them).
void startRunPlay(const std::string& mapPath, const RunHeader& header);

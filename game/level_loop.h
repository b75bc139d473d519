// level_loop.h -- playing a level: the start sequence, one frame of play
// (input, debug keys, tilt, the ball, items, enemies, the camera), its drawing, and the
// hand-over when the level is cleared, lost, restarted or left.
//
// A frame's update is kept apart from its drawing and from the engine's
// frame sync: a play is its input per frame plus the game's random seed, and
// updateLevelFrame replays it without a window.
#pragma once

#include <cstdint>
#include <string>

#include "game/enemy.h"

// Player 1's controls as one frame of the level reads them.
struct LevelInput {
    float axisX = 0, axisY = 0;   // stick or arrows, -1..1
    int32_t jumpButton = 0;       // buttons 1 to 4 combined by bitwise or: 0 up, 1 pressed now, 2 held
    int32_t pause = 0;            // the pause button or Escape is down
    int32_t freeFlightKey = 0;    // F1 down or button 7 not up (debug mode)
    int32_t openExitKey = 0;      // F2 (debug mode)
    int32_t allColoursKey = 0;    // F3 (debug mode)
    int32_t livesKey = 0;         // F4 (debug mode)
};

// Reads player 1's controls and the raw keys from the engine's queries.
LevelInput readLevelInput();

// The level file of level n: the program's folder + "/data/" + n + ".map".
std::string levelFilePath(int32_t level);
// The music of level n: odd levels one track, even levels the other.
std::string levelMusicPath(int32_t level);

// The level's game state made ready, without screens, music or waiting: a
// new game's lives and score, INITPLAYER, the per-level flags and colours,
// and the map from `mapPath`. A currentLevel of 0 becomes 1.
void prepareLevel(const std::string& mapPath);
// A continued game (the save record's continueRequested set): the level,
// lives and scores from the save file, or a new game's when there is none;
// the next extra life at the next 5000 points; the request cleared.
void takeUpSavedGame();
// True while any of the title's hidden modes is on.
bool hiddenModeOn();
// After a cleared level that is not the last, with currentLevel already the
// next one: writes the save record (currentLevel, lives, scores), unless a
// hidden mode is on or its sequence has begun. True when it was written.
// The level a continued game starts at: the saved one when its level file
// exists, otherwise level 1 (a save from a changed game or a damaged file).
int32_t savedLevelToPlay(int32_t level);
// Saves after a cleared level unless a hidden mode is on. False when nothing
// was saved; when the write itself failed, `failure` gets the reason.
bool saveClearedGame(std::string* failure = nullptr);
// Whether no level file follows this level's (the last number has none).
bool isLastLevel(int32_t level);
// The panel's text when the save after a cleared level failed.
std::string saveFailureMessage(const std::string& reason);

// The level's run begun: the state a replay starts from (resetForPlay with the
// player's lives and score), the map of currentLevel loaded, the recording
// begun under its header and the level's best time looked up.
void beginLevelRun();
// The best time kept for a level whose file has `levelChecksum`; 0 when there
// is none (or it was made on another version of the file).
int64_t bestTimeOf(int32_t level, uint64_t levelChecksum);
// Whether the run just cleared may become a record: no hidden mode, no help
// that makes the game easier, recorded whole to the door.
bool runMayBeKept();
// After a cleared level: the run kept when it is the level's best. Returns
// the lines for the clear panel: the new best time, the time, or why the
// record could not be written; "" for a run that may not be kept.
std::string keepClearedRun();

// The whole start sequence of currentLevel, a continued game taken up
// first: music stopped, particles cleared, the level state set back, the
// "LEVEL n START" panel, the music and the map loaded, a wait for a key,
// the panel faded out and the music started.
void levelStart();

// The steps of one frame before the engine's frame sync, in their order.
// beginLevelFrame counts the frame and takes the input into the player;
// applyDebugKeys acts on the debug keys while the debug mode is on and
// returns the frames to wait after them (10 for each of F1, F2 and F3);
// advanceLevelFrame tilts the view, moves the ball, takes the item it
// touches, moves the enemies near the camera, moves the camera and checks the
// ball against the enemies.
void beginLevelFrame(const LevelInput& input);
int32_t applyDebugKeys(const LevelInput& input);
void advanceLevelFrame();
// All three at once, without the waits: one frame of a replayed play.
void updateLevelFrame(const LevelInput& input);

// The view leans with the stick: -axisX / 4 a frame while the ball is in
// play, back towards 0 by 0.125 otherwise; within [-6, 6].
void stepTilt(double& tilt, float axisX, int32_t state);
// The camera follows the ball, ahead of its motion and above its ground line.
void stepCamera();

// The frame's drawing, after the frame sync: background, map, ball, the
// enemies near the camera, sprites and particles, then the HUD and the
// pop-up message over them.
void drawLevelFrame();

// Where the ball, the view and the enemies stand.
struct LevelPlaces {
    double x = 0, y = 0, groundY = 0, camX = 0, camY = 0, tilt = 0;
    double enemyX[maxEnemies + 1] = {}, enemyY[maxEnemies + 1] = {};
};
LevelPlaces levelPlaces();
// The frame drawn with the ball, the view and the enemies `part` (0..1) of
// the way from `before` (their places before the last rule step) to where
// they stand now, for a slowed game whose drawn frames outnumber its steps;
// a move of more than three cells is shown at once. The game's state is left
// as it was.
void drawLevelFrameBetween(const LevelPlaces& before, double part);

enum class PauseChoice { Resume, Restart, Options, Quit };
// What the pause menu's result does: 2 restarts, 3 opens the options, 4
// quits, anything else resumes.
PauseChoice pauseMenuChoice(int32_t result);
// The price of restarting a level from the pause menu: a life, or the score
// when no life is left.
void restartPenalty();
// Points for clearing level n.
int64_t levelClearBonus(int32_t level);

enum class AfterClear { NextLevel, Ending, HiddenModeEnd };
// After a cleared level's bonus and panel: without a file for the next level,
// the ending (or, in a hidden mode, the end that asks for a game without
// it); otherwise currentLevel becomes the next level and the save record is
// written as saveClearedGame does, a failure's reason left in saveFailure.
AfterClear advanceAfterClear(std::string* saveFailure = nullptr);

enum class LevelOutcome { Cleared, Lost, Restart, Quit };
// Runs the frame loop of the level that levelStart prepared until it is
// cleared or lost; in a time trial the R key restarts it (Restart) at once.
// Every rule step's input goes to the run's recording. Ends the program when
// the window is closed.
LevelOutcome runLevelLoop();
enum class GameEnd { Left, Lost, Finished };
// From the level start of currentLevel through the following levels until
// the game is left from the pause menu (Left), lost (Lost, after the
// "GAME OVER" panel; also after the last level in a hidden mode, with the
// panel that asks for a game without it) or the last level is cleared with
// no hidden mode on (Finished: the ending comes next).
GameEnd playGame();

// level_loop.cpp -- the level's start sequence, its frame loop and the
// hand-over at its end.
//
// Depends on the player's move, the game's rules (pickups, enemies,
// collisions), the level map, the engine's input queries, music, frame sync,
// camera, sprite queue and particles.
#include "game/level_loop.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/music.h"
#include "engine/core/file_utils.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/numbers.h"
#include "engine/core/shutdown.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/sprites.h"
#include "engine/input/input_polling.h"
#include "engine/platform/system.h"
#include "engine/platform/window.h"
#include "game/collisions.h"
#include "game/enemies.h"
#include "game/game_state.h"
#include "game/hud.h"
#include "game/level_colours.h"
#include "game/level_map.h"
#include "game/map_drawing.h"
#include "game/pickups.h"
#include "game/player.h"
#include "game/save_file.h"

namespace {

// Raw key codes the level reads besides player 1's bindings.
constexpr int32_t keyEscape = 1;
constexpr int32_t keyF1 = 59;
constexpr int32_t keyF2 = 60;
constexpr int32_t keyF3 = 61;
constexpr int32_t keyF4 = 62;

int32_t sign(double value)
{
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

// Enemies move only near the camera and are drawn a little further out, so
// the ones just off the screen stand still until the view comes to them.
constexpr double moveReachX = 384;
constexpr double moveReachY = 240;
constexpr double drawReachX = 500;
constexpr double drawReachY = 300;

bool nearCamera(const ENEMY& enemy, double reachX, double reachY)
{
    return std::fabs(player.camX - enemy.x) < reachX && std::fabs(player.camY - enemy.y) < reachY;
}

int32_t enemiesInUse() { return std::clamp(enemyCount, 0, maxEnemies); }

// Takes every window event that waits; true when one of them asks to close
// the window. Pointer and key events queue up too, so a close request may
// wait behind many of them.
bool closeRequested()
{
    bool close = false;
    for (WindowEvent event = windowTakeEvent(); event != WindowEvent::Empty; event = windowTakeEvent()) {
        if (event == WindowEvent::CloseRequest) close = true;
    }
    return close;
}

// The level's state before its map: a new game's lives, the ball, the
// per-level flags and colours.
void resetLevelState()
{
    // A new game in the lives mode starts with 99 lives instead of 5.
    if (cheatLives && player.lives < 0) {
        player.lives = 99;
        player.score = 0;
    }
    INITPLAYER(player);
    levelFrames = 0;
    gameOver = 0;
    exitReached = 0;
    hudBlend = 0;
    lifeItemColor = 0xFFFFFFFFu;
    shadowColor = 0xFF000000u;
    skyColor = 0xFF000000u;
    starColor = 0x7F000000u;
    if (currentLevel == 0) currentLevel = 1;
}

}  // namespace

LevelInput readLevelInput()
{
    LevelInput input;
    input.axisX = static_cast<float>(ZENT_AXIS(1, 1, 0.001f));
    input.axisY = static_cast<float>(ZENT_AXIS(1, 2, 0.001f));
    input.jumpButton = ZENT_BUTTON(1, 1) | ZENT_BUTTON(1, 2) | ZENT_BUTTON(1, 3) | ZENT_BUTTON(1, 4);
    input.pause = ZENT_PAUSEBUTTON(1) != 0 || windowKeyHeld(keyEscape);
    input.freeFlightKey = windowKeyHeld(keyF1) || ZENT_BUTTON(1, 7) != 0;
    input.openExitKey = windowKeyHeld(keyF2);
    input.allColoursKey = windowKeyHeld(keyF3);
    input.livesKey = windowKeyHeld(keyF4);
    return input;
}

std::string levelFilePath(int32_t level)
{
    return platformExecutableDir() + "/data/" + std::to_string(level) + ".map";
}

std::string levelMusicPath(int32_t level)
{
    return platformExecutableDir() +
           (level % 2 != 0 ? "/music/Quorvane/0016-sidfever.ogg" : "/music/Quorvane/0014-gm_hero.ogg");
}

void prepareLevel(const std::string& mapPath)
{
    resetLevelState();
    LOADMAP(mapPath, levelMap, player, enemies);
}

void takeUpSavedGame()
{
    if (!saveData.continueRequested) return;
    readSaveData(saveData);
    player.lives = saveData.lives;
    player.score = saveData.score;
    player.bestScore = saveData.bestScore;
    player.nextLifeAt = static_cast<int32_t>(player.score / 5000);
    currentLevel = saveData.level;
    saveData.continueRequested = 0;
}

bool hiddenModeOn()
{
    return cheatDebug != 0 || cheatLevelSelect != 0 || cheatLives != 0;
}

bool saveClearedGame()
{
    if (hiddenModeOn() || cheatStep != 0) return false;
    saveData.level = currentLevel;
    saveData.lives = player.lives;
    saveData.score = player.score;
    saveData.bestScore = player.bestScore;
    saveData.continueRequested = 0;
    return writeSaveData(saveData);
}

void levelStart()
{
    takeUpSavedGame();
    ZENT_STOPMUSIC();
    ZENT_CLEARPARTICLES();
    resetLevelState();
    // The level-start panel ("LEVEL n START") fades in here.
    ZENT_LOADMUSIC(levelMusicPath(currentLevel));
    LOADMAP(levelFilePath(currentLevel), levelMap, player, enemies);
    // With the panel on screen the start waits for a key and fades out here.
    ZENT_PLAYMUSIC(-1);
}

void beginLevelFrame(const LevelInput& input)
{
    levelFrames++;
    player.axisX = input.axisX;
    player.axisY = input.axisY;
    player.jumpButton = input.jumpButton;
}

int32_t applyDebugKeys(const LevelInput& input)
{
    if (!cheatDebug) return 0;
    int32_t wait = 0;
    if (input.freeFlightKey) {
        // Holding the key switches again after every wait.
        player.state = player.state == -99 ? 0 : -99;
        wait += 10;
    }
    if (input.openExitKey) {
        debugTakeKey(player);
        wait += 10;
    }
    if (input.allColoursKey) {
        debugTakeAllColours(player);
        wait += 10;
    }
    if (input.livesKey) player.lives = 99;
    return wait;
}

void stepTilt(double& tilt, float axisX, int32_t state)
{
    if (std::fabs(axisX) > 0.1 && state >= 0) {
        tilt -= axisX * 0.25;
    } else {
        tilt -= sign(tilt) * 0.125;
    }
    if (std::fabs(tilt) < 0.1) tilt = 0;
    if (tilt < -6) tilt = -6;
    if (tilt > 6) tilt = 6;
}

void stepCamera()
{
    PLAYER& p = player;
    if (p.y < p.groundY) {
        p.camGroundY += sign(p.groundY - p.camGroundY);
    } else {
        p.camGroundY = p.groundY;
    }
    p.camTargetX = p.x + p.vx * 20;
    p.camTargetY = p.camGroundY - 60;
    p.lookOffset = std::fabs(p.look) > 60 ? p.look : 0;
    p.camDX = (p.camTargetX - p.camX) * 0.1;
    p.camDY = (p.camTargetY - p.camY + p.lookOffset) * 0.1;
    // Steps of a unit or less are dropped: the camera settles within 10
    // units of its target and then stands still.
    if (std::fabs(p.camDX) > 1) p.camX += p.camDX;
    if (std::fabs(p.camDY) > 1) p.camY += p.camDY;
}

void advanceLevelFrame()
{
    stepTilt(player.tilt, player.axisX, player.state);
    MOVEPLAYER(player);
    takePickup(player);
    if (player.state >= -1) {
        for (int32_t i = 1; i <= enemiesInUse(); i++) {
            if (nearCamera(enemies[i], moveReachX, moveReachY)) MOVEENEMY(enemies[i], player);
        }
    }
    stepCamera();
    CHECKCOLLISION(player, enemies);
}

void updateLevelFrame(const LevelInput& input)
{
    beginLevelFrame(input);
    applyDebugKeys(input);
    advanceLevelFrame();
}

PauseChoice pauseMenuChoice(int32_t result)
{
    if (result == 2) return PauseChoice::Restart;
    if (result == 3) return PauseChoice::Quit;
    return PauseChoice::Resume;
}

void restartPenalty()
{
    if (player.lives > 0) {
        player.lives--;
    } else {
        player.score = 0;
    }
}

int64_t levelClearBonus(int32_t level)
{
    return static_cast<int64_t>(level) * 500 + 500;
}

void drawLevelFrame()
{
    PLAYER& p = player;
    drawBackground(p.camX, p.camY, p.state);
    // The whole view turns about the vertical axis with the tilt.
    ZENT_CAMERA(0, 0, static_cast<float>(p.tilt), static_cast<float>(-3 * p.tilt), 0, 0, 0);
    DRAWMAP(p.camX, p.camY);
    DRAWPLAYER(p);
    for (int32_t i = 1; i <= enemiesInUse(); i++) {
        if (nearCamera(enemies[i], drawReachX, drawReachY)) DRAWENEMY(enemies[i]);
    }
    ZENT_DRAWSPRITES(static_cast<float>(p.camX), static_cast<float>(p.camY));
    ZENT_DRAWPARTICLES(roundToInt(p.camX), roundToInt(p.camY));
    ZENT_CAMERA(0, 0, 0, 0, 0, 0, 0);
    drawHud(p);
    drawPopUp();
}

LevelOutcome runLevelLoop()
{
    for (;;) {
        const LevelInput input = readLevelInput();
        beginLevelFrame(input);
        // The pause button or Escape opens the pause menu here: resume,
        // restart (LevelOutcome::Restart) or quit (LevelOutcome::Quit).
        const int32_t wait = applyDebugKeys(input);
        if (wait > 0) ZENT_DELAY(wait);
        advanceLevelFrame();
        ZENT_SYNC(0);
        if (closeRequested()) ZENT_END();
        drawLevelFrame();
        if (gameOver) return LevelOutcome::Lost;
        if (exitReached) return LevelOutcome::Cleared;
    }
}

void playGame()
{
    for (;;) {
        levelStart();
        switch (runLevelLoop()) {
            case LevelOutcome::Restart:
                restartPenalty();
                ZENT_STOPMUSIC();
                continue;
            case LevelOutcome::Quit:
                ZENT_STOPMUSIC();
                return;
            case LevelOutcome::Lost:
                // "GAME OVER" is shown here. Nothing is saved.
                return;
            case LevelOutcome::Cleared:
                break;
        }
        // The level-clear panel shows the bonus.
        addPoints(player, levelClearBonus(currentLevel));
        if (!ZENT_FILEEXIST(levelFilePath(currentLevel + 1))) {
            // After the last level: the ending, or with a hidden mode on the
            // panel that asks for a game without it.
            return;
        }
        currentLevel++;
        saveClearedGame();
    }
}

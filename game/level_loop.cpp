// level_loop.cpp -- the level's start sequence, its frame loop and the
// hand-over at its end.
//
// Depends on the player's move, the game's rules (pickups, enemies,
// collisions), the level map, the panels and the HUD, the save file, the
// engine's input queries, music and sounds, menus and fades, frame sync,
// camera, sprite queue and particles.
#include "game/level_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/audio/music.h"
#include "engine/audio/sound_effects.h"
#include "engine/core/file_utils.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/sprites.h"
#include "engine/input/input_polling.h"
#include "engine/platform/system.h"
#include "engine/platform/window.h"
#include "engine/screens/fades.h"
#include "engine/screens/menus.h"
#include "game/assist.h"
#include "game/collisions.h"
#include "game/enemies.h"
#include "game/game_state.h"
#include "game/hud.h"
#include "game/level_colours.h"
#include "game/level_info.h"
#include "game/level_map.h"
#include "game/level_set.h"
#include "game/map_drawing.h"
#include "game/media.h"
#include "game/message_panel.h"
#include "game/pickups.h"
#include "game/player.h"
#include "engine/input/pad_watch.h"
#include "game/options_screen.h"
#include "game/save_file.h"
#include "game/level_play.h"
#include "game/level_run.h"
#include "game/records.h"
#include "game/run_overlay.h"

namespace {

// Raw key codes the level reads besides player 1's bindings.
constexpr int32_t keyEscape = 1;
constexpr int32_t keyF1 = 59;
constexpr int32_t keyF2 = 60;
constexpr int32_t keyF3 = 61;
constexpr int32_t keyF4 = 62;
constexpr int32_t keyR = 19;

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

void putPlaces(const LevelPlaces& places);

}  // namespace

LevelPlaces levelPlaces()
{
    LevelPlaces places;
    places.x = player.x;
    places.y = player.y;
    places.groundY = player.groundY;
    places.camX = player.camX;
    places.camY = player.camY;
    places.tilt = player.tilt;
    for (int32_t i = 1; i <= enemiesInUse(); i++) {
        places.enemyX[i] = enemies[i].x;
        places.enemyY[i] = enemies[i].y;
    }
    return places;
}

namespace {

void putPlaces(const LevelPlaces& places)
{
    player.x = places.x;
    player.y = places.y;
    player.groundY = places.groundY;
    player.camX = places.camX;
    player.camY = places.camY;
    player.tilt = places.tilt;
    for (int32_t i = 1; i <= enemiesInUse(); i++) {
        enemies[i].x = places.enemyX[i];
        enemies[i].y = places.enemyY[i];
    }
}

// Part of the way from one place to the next; a jump of more than a few
// cells (a respawn, the wrap round the world) is not smoothed.
double between(double from, double to, double part)
{
    return std::fabs(to - from) > 96 ? to : from + (to - from) * part;
}

}  // namespace

// NOTE: a slowed game takes a rule step only in some drawn frames. Drawn as
// they stand, the ball and the view would move in jerks (at 70 %: two steps,
// a pause, two steps...); the frames between two steps show them part of the
// way from the last step's places to this one's, so they glide at the
// display's rate. The rules never see these places.
void drawLevelFrameBetween(const LevelPlaces& before, double part)
{
    const LevelPlaces now = levelPlaces();
    LevelPlaces shown = now;
    shown.x = between(before.x, now.x, part);
    shown.y = between(before.y, now.y, part);
    shown.groundY = between(before.groundY, now.groundY, part);
    shown.camX = between(before.camX, now.camX, part);
    shown.camY = between(before.camY, now.camY, part);
    shown.tilt = between(before.tilt, now.tilt, part);
    for (int32_t i = 1; i <= enemiesInUse(); i++) {
        shown.enemyX[i] = between(before.enemyX[i], now.enemyX[i], part);
        shown.enemyY[i] = between(before.enemyY[i], now.enemyY[i], part);
    }
    putPlaces(shown);
    drawLevelFrame();
    putPlaces(now);
}

LevelInput readLevelInput()
{
    LevelInput input;
    input.axisX = static_cast<float>(ZENT_AXIS(1, 1, 0.001f));
    input.axisY = static_cast<float>(ZENT_AXIS(1, 2, 0.001f));
    input.jumpButton = ZENT_BUTTON(1, 1) | ZENT_BUTTON(1, 2) | ZENT_BUTTON(1, 3) | ZENT_BUTTON(1, 4);
    // NOTE: a pad pulled out in play pauses the game, as its player can no
    // longer steer.
    input.pause = ZENT_PAUSEBUTTON(1) != 0 || windowKeyHeld(keyEscape) || padPulledOut != 0;
    input.freeFlightKey = windowKeyHeld(keyF1) || ZENT_BUTTON(1, 7) != 0;
    input.openExitKey = windowKeyHeld(keyF2);
    input.allColoursKey = windowKeyHeld(keyF3);
    input.livesKey = windowKeyHeld(keyF4);
    return input;
}

std::string levelFilePath(int32_t level)
{
    return levelSetFolder() + "/" + std::to_string(level) + ".map";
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
    player.nextLifeAt = static_cast<int32_t>(std::clamp<int64_t>(player.score / 5000, INT32_MIN, INT32_MAX));
    currentLevel = savedLevelToPlay(saveData.level);
    saveData.continueRequested = 0;
}

int32_t savedLevelToPlay(int32_t level)
{
    if (level >= 1 && ZENT_FILEEXIST(levelFilePath(level))) return level;
    logLine("Save : the saved level " + std::to_string(level) + " does not exist; the game starts from level 1");
    return 1;
}

bool isLastLevel(int32_t level)
{
    return level == INT32_MAX || !ZENT_FILEEXIST(levelFilePath(level + 1));
}

std::string saveFailureMessage(const std::string& reason)
{
    return "Could not save the game: " + reason;
}

bool hiddenModeOn()
{
    return cheatDebug != 0 || cheatLevelSelect != 0 || cheatLives != 0;
}

bool saveClearedGame(std::string* failure)
{
    if (hiddenModeOn() || cheatStep != 0) return false;
    saveData.level = currentLevel;
    saveData.lives = player.lives;
    saveData.score = player.score;
    saveData.bestScore = player.bestScore;
    saveData.continueRequested = 0;
    return writeSaveData(saveData, saveFilePath(), failure);
}

void beginLevelRun()
{
    const std::string mapPath = levelFilePath(currentLevel);
    const RunStart start{player.lives, player.score, player.nextLifeAt};
    // NOTE: every level starts as a replay of its run does (the same random
    // seed, a ball without what the level before left in it), so that the run
    // recorded here plays again to the same frame.
    resetForPlay(start);
    prepareLevel(mapPath);
    levelRun.begin(runHeaderNow(currentLevel, mapPath, start));
    runOverlay.bestTime = bestTimeOf(currentLevel, levelRun.header().levelChecksum);
}

void levelStart()
{
    takeUpSavedGame();
    ZENT_STOPMUSIC();
    ZENT_CLEARPARTICLES();
    resetLevelState();
    uint64_t checksum = 0;
    levelFileChecksum(levelFilePath(currentLevel), checksum);
    const int64_t best = bestTimeOf(currentLevel, checksum);
    showLevelStartPanel(currentLevel, readLevelInfo(levelInfoPath(currentLevel)), player,
                        best > 0 ? "BEST TIME " + recordTime(best) : "");
    ZENT_LOADMUSIC(levelMusicPath(currentLevel));
    beginLevelRun();
    // The panel stays on the screen until a key or button is pressed.
    ZENT_KEYPAUSE();
    ZENT_FADEOUT(0);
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

const char* const pauseMenuItems = "Resume Game,Restart Level,Options,Quit";
const char* const pauseMenuItemsAfterOptions = "Resume Game,Restart Level,_Options,Quit";

PauseChoice pauseMenuChoice(int32_t result)
{
    if (result == 2) return PauseChoice::Restart;
    if (result == 3) return PauseChoice::Options;
    if (result == 4) return PauseChoice::Quit;
    return PauseChoice::Resume;
}

void restartPenalty()
{
    if (assist.unlimitedLives != 0) return;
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
    drawLevelBackground(p.camX, p.camY, p.state, p.tilt);
    // The whole view turns about the vertical axis with the tilt.
    ZENT_CAMERA(0, 0, static_cast<float>(p.tilt), static_cast<float>(-3 * p.tilt), 0, 0, 0);
    DRAWMAP(p.camX, p.camY);
    drawGhost(levelFrames);
    DRAWPLAYER(p);
    for (int32_t i = 1; i <= enemiesInUse(); i++) {
        if (nearCamera(enemies[i], drawReachX, drawReachY)) DRAWENEMY(enemies[i]);
    }
    ZENT_DRAWSPRITES(static_cast<float>(p.camX), static_cast<float>(p.camY));
    ZENT_DRAWPARTICLES(roundToInt(p.camX), roundToInt(p.camY));
    ZENT_CAMERA(0, 0, 0, 0, 0, 0, 0);
    drawHud(p);
    drawRunTimer(levelFrames);
    drawPopUp();
}

int64_t bestTimeOf(int32_t level, uint64_t levelChecksum)
{
    LevelRecord record;
    std::string why;
    if (!readLevelRecord(level, record, why) || record.header.levelChecksum != levelChecksum) return 0;
    return record.header.time;
}

bool runMayBeKept()
{
    return !hiddenModeOn() && cheatStep == 0 && !assistModeOn() && levelRun.active() && !levelRun.stopped() &&
           levelRun.frames() == levelFrames && exitReached != 0;
}

std::string keepClearedRun()
{
    if (!runMayBeKept()) return "";
    RunHeader header = levelRun.header();
    header.time = levelFrames;
    header.score = player.score - header.start.score;
    header.date = recordDateNow();
    std::string failure;
    switch (keepIfBest(header, levelRun.play(), &failure)) {
        case RecordResult::Kept:
            runOverlay.bestTime = header.time;
            return "\r\n \r\nNEW BEST TIME " + recordTime(header.time);
        case RecordResult::Failed:
            return "\r\n \r\nCould not keep the record: " + failure;
        case RecordResult::NotBetter:
            break;
    }
    return "\r\n \r\nTIME " + recordTime(header.time);
}

AfterClear advanceAfterClear(std::string* saveFailure)
{
    if (isLastLevel(currentLevel)) return hiddenModeOn() ? AfterClear::HiddenModeEnd : AfterClear::Ending;
    currentLevel++;
    saveClearedGame(saveFailure);
    return AfterClear::NextLevel;
}

LevelOutcome runLevelLoop()
{
    // NOTE: a slower game keeps the display's rate and the music: it takes
    // fewer rule steps than drawn frames, never longer frames.
    int32_t stepCredit = 0;
    HeldInput held;
    // NOTE: large (two enemy tables); kept for the whole loop, not per frame.
    static LevelPlaces lastStep;
    lastStep = levelPlaces();
    // The restart key of a time trial acts when it goes down, not while held.
    bool restartHeld = windowKeyHeld(keyR);
    for (;;) {
        const LevelInput polled = readLevelInput();
        if (runOverlay.timeTrial) {
            const bool down = windowKeyHeld(keyR);
            if (down && !restartHeld) return LevelOutcome::Restart;
            restartHeld = down;
        }
        const int32_t steps = ruleStepsDue(stepCredit, assist.gameSpeed);
        const LevelInput input = inputForStep(held, polled, steps);
        if (steps > 0) {
            beginLevelFrame(input);
            levelRun.add(input);
        }
        if (input.pause) {
            // The menu runs inside this frame; after "Resume Game" the frame
            // goes on.
            ZENT_PLAYSOUND(sndBeep, 255, 255, -1, 0);
            // The level as last drawn, for the options to stand over.
            const ScreenPicture level;
            PauseChoice choice = pauseMenuChoice(ZENT_MENU(0, 20, "GAME PAUSED", pauseMenuItems, -999));
            // The options return to the pause menu, "Options" highlighted.
            while (choice == PauseChoice::Options) {
                runOptions(level);
                choice = pauseMenuChoice(ZENT_MENU(0, 20, "GAME PAUSED", pauseMenuItemsAfterOptions, -999));
            }
            if (choice == PauseChoice::Restart) return LevelOutcome::Restart;
            if (choice == PauseChoice::Quit) return LevelOutcome::Quit;
        }
        if (steps > 0) {
            const int32_t wait = applyDebugKeys(input);
            if (wait > 0) ZENT_DELAY(wait);
            lastStep = levelPlaces();
            advanceLevelFrame();
        }
        ZENT_SYNC(0);
        if (assist.gameSpeed < fullGameSpeed) {
            // The next step is stepCredit percent on its way.
            drawLevelFrameBetween(lastStep, stepCredit / static_cast<double>(fullGameSpeed));
        } else {
            drawLevelFrame();
        }
        if (gameOver) return LevelOutcome::Lost;
        if (exitReached) return LevelOutcome::Cleared;
    }
}

GameEnd playGame()
{
    for (;;) {
        levelStart();
        switch (runLevelLoop()) {
            case LevelOutcome::Restart:
                restartPenalty();
                ZENT_FADEOUT(0);
                ZENT_STOPMUSIC();
                continue;
            case LevelOutcome::Quit:
                ZENT_FADEOUT(0);
                ZENT_STOPMUSIC();
                return GameEnd::Left;
            case LevelOutcome::Lost:
                // Nothing is saved: a continued game starts from the last
                // level cleared.
                ZENT_FADEOUT(0);
                MESSAGE("GAME OVER", 1, player);
                return GameEnd::Lost;
            case LevelOutcome::Cleared:
                break;
        }
        const std::string recordLine = keepClearedRun();
        const int64_t bonus = levelClearBonus(currentLevel);
        ZENT_FADEOUT(5);
        addPoints(player, bonus);
        MESSAGE("LEVEL " + std::to_string(currentLevel) + " CLEAR!\r\nBONUS " + std::to_string(bonus) + " POINTS" +
                    recordLine,
                1, player);
        std::string saveFailure;
        switch (advanceAfterClear(&saveFailure)) {
            case AfterClear::NextLevel:
                // NOTE: the player must not go on believing the progress is kept.
                if (!saveFailure.empty()) MESSAGE(saveFailureMessage(saveFailure), 1, player);
                continue;
            case AfterClear::Ending:
                return GameEnd::Finished;
            case AfterClear::HiddenModeEnd:
                MESSAGE("GAME OVER\r\n \r\nTry again without cheating!", 1, player);
                return GameEnd::Lost;
        }
    }
}

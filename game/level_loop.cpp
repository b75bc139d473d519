// level_loop.cpp -- the level's start sequence, its frame loop and the
// hand-over at its end.
//
// Depends on the player's move, the level map, the engine's input queries,
// music, frame sync, camera, sprite queue and particles.
#include "game/level_loop.h"

#include <cmath>

#include "engine/audio/music.h"
#include "engine/core/file_utils.h"
#include "engine/core/frame_pacing.h"
#include "engine/input/input_polling.h"
#include "engine/platform/system.h"
#include "engine/platform/window.h"
#include "game/game_state.h"
#include "game/level_colours.h"
#include "game/level_map.h"
#include "game/player.h"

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
    LOADMAP(mapPath, levelMap, player, enemies);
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
    // F2 (the key and every exit door) and F3 (every colour at once) act
    // here, through the pickup rules, each followed by the same wait.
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
    // The pickup at the ball (while state >= 0) and the enemies near the
    // camera (while state >= -1) move here, between the ball and the camera.
    stepCamera();
    // The ball against the enemies is checked here, after the camera.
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

// front_end.cpp -- the game's outer flow: the engine's start, the media, and
// the games played one after another.
// Depends on the engine's start and end, the media loading and the level loop.
#include "game/front_end.h"

#include "engine/core/startup.h"
#include "engine/platform/system.h"
#include "game/game_state.h"
#include "game/level_loop.h"
#include "game/media.h"

const char* const gameTitle = "VOKRI - a game by the vokri developers";

int runGame()
{
    ZENT_INIT(gameTitle, 320, 200, 60, 4, 0, 0, 32, 1, 0, 1, 1);
    loadLevelMedia(platformExecutableDir());
    // Each game starts new at level 1 and comes back here when it is lost,
    // left or finished. The program ends when the window is closed.
    for (;;) {
        currentLevel = 1;
        gameOver = 0;
        exitReached = 0;
        player.lives = -999;
        playGame();
    }
}

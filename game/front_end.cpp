// front_end.cpp -- the game's outer flow.
#include "game/front_end.h"

#include "engine/core/frame_pacing.h"
#include "engine/core/shutdown.h"
#include "engine/core/startup.h"

const char* const gameTitle = "VOKRI - a game by the vokri developers";

int runGame()
{
    ZENT_INIT(gameTitle, 320, 200, 60, 4, 0, 0, 32, 1, 0, 1, 1);
    // Until the title screen and the levels take over, frames run until the
    // window is closed.
    while (ZENT_CLOSEWINDOW() == 0) ZENT_SYNC(0);
    ZENT_END();
}

// main.cpp -- vokri's entry: the engine's program-start steps, then the game.
#include "engine/core/startup.h"
#include "game/front_end.h"

int main(int argc, char** argv)
{
    ZENT_PROGRAMSTART(argc, argv);
    return runGame();
}

// level_set.cpp -- the levels a game plays.
#include "game/level_set.h"

#include "engine/platform/system.h"

LevelSet levelSet;

std::string levelSetFolder()
{
    return levelSet.folder.empty() ? platformExecutableDir() + "/data" : levelSet.folder;
}

// media.cpp -- storage of the game's texture handles.
#include "game/media.h"

int32_t tilesTexture = 0;

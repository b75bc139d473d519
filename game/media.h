// media.h -- the texture handles of the game's pictures.
//
// Filled once when the game loads its media and never freed before exit;
// 0 until then (a cell drawn with texture 0 is not drawn at all).
#pragma once

#include <cstdint>

extern int32_t tilesTexture;   // the tile sheet: map cells, player, enemies, items, HUD icons

// media.h -- the handles of the game's pictures and sounds.
//
// Filled once when the game loads its media and never freed before exit;
// 0 until then (a cell drawn with texture 0 is not drawn at all, and sound 0
// plays nothing).
#pragma once

#include <cstdint>
#include <string>

extern int32_t titleTexture;   // title and ending pictures (frames 0, 1, 2)
extern int32_t tilesTexture;   // the tile sheet: map cells, player, enemies, items, HUD icons
extern int32_t spaceTexture;   // sky and star layers

extern int32_t sndVush;     // jumps, falls, spins
extern int32_t sndHit;      // beating an enemy
extern int32_t sndBeep;     // menus, pause, dots
extern int32_t sndBummer;   // the ball is hit
extern int32_t sndTru;      // landing
extern int32_t sndBall;     // bouncers hitting walls
extern int32_t sndZeum;     // colour orbs, key, debug mode
extern int32_t sndLife;     // extra lives, the lives mode
extern int32_t sndChpoint;  // checkpoints, exit door, level-select mode

// Loads every picture and sound from `folder` (the program's folder), in
// this order: the title sheet ("/data/title.flc"), the tile sheet
// ("/data/tiles.flc"), the sky ("/data/space.png") and the nine sound
// effects; then the menus take the landing sound for moves and the beep for
// choices. Handles already loaded are loaded again into the same slots.
void loadMedia(const std::string& folder);

// The game's media from the program's folder.
void LOADMEDIA();

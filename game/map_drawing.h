// map_drawing.h -- the level drawn as a wall of small 3D boxes around the
// camera, with bobbing items and spike-ball sprites, and the two background
// layers behind it (sky and stars) that take on colour as colours are
// collected.
//
// The level loop sets the camera and calls these once per frame, after all
// updates. Which faces and quads a cell gives is worked out apart from the
// drawing calls, so that it can be checked without a window.
#pragma once

#include <cstdint>

#include "game/level_map.h"

// Draws the 23 x 13 cells around the camera (world units), wrapping round the map.
void DRAWMAP(double camX, double camY);
// Draws one cell whose centre lies at camera-relative (x, y), depth offset z;
// `column` is the cell's map column, the phase of its item's bobbing.
void DRAWBLOCK(int32_t x, int32_t y, int32_t z, const TILE& tile, int32_t column);
// The background: black until a colour is collected, then the sky and the
// stars, scrolling with the camera; advances their phase.
void drawBackground(double camX, double camY, int32_t playerState);

// The background as the level draws it: behind the map, it fills only the
// pixels that the map's opaque faces around the camera leave open (the
// faces are marked first under the map's camera, turned by `tilt`), which
// gives the same frame. "-exactbackdrop" draws it whole, as drawBackground.
void drawLevelBackground(double camX, double camY, int32_t playerState, double tilt);

// One cell of the view: its map column and row and its centre relative to
// the camera.
struct ViewCell {
    int32_t column = 0, row = 0;
    int32_t x = 0, y = 0;
};
// The cell dx columns right and dy rows below the camera's cell.
ViewCell viewCell(double camX, double camY, int32_t dx, int32_t dy);

// One drawing call of a cell, in the order they are made.
struct BlockPart {
    enum Kind { Back, Sprite, Shadow, Glow, Item, Top, Bottom, Left, Right, Front, Symbol } kind = Back;
    float corners[4][3] = {};   // quads: corner 1 takes the cell's top-left, 2 top-right, 3 bottom-right, 4 bottom-left
    int32_t frame = -1;
    uint32_t color = 0xFFFFFFFFu;
    int32_t blend = 1;
};
constexpr int32_t maxBlockParts = 12;
struct BlockParts {
    int32_t count = 0;
    BlockPart part[maxBlockParts];
};
// The calls DRAWBLOCK makes for a cell: its back face, spike-ball sprite,
// item shadow, the glow of a dark item and the item's quad, and the faces of its box that can be seen from the
// camera. `frames` is the level's frame count (the bobbing clock), `shadow`
// the shadows' tint. With `symbols` a colour's orb and its blocks (dormant
// or solid) carry the colour's shape last, in front of the orb or the front
// face, untinted.
void blockParts(int32_t x, int32_t y, int32_t z, const TILE& tile, int32_t column, int32_t frames, uint32_t shadow,
                BlockParts& parts, bool symbols = false);

// The background's phase after one frame: backwards fast while the ball
// returns to its checkpoint, slowly forwards otherwise; kept within [0, 2].
double advanceSkyScroll(double scroll, int32_t playerState);

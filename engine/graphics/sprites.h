// sprites.h -- the sprite queue: sprites that must be drawn in order (the
// player, the enemies, their shadows) are collected during the frame and
// drawn by ZENT_DRAWSPRITES sorted by their keys, smallest first.
//
// Main thread only, apart from the sort, which runs on a thread of its own
// while the main thread waits for it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/engine_state.h"

struct SPRITE {
    int32_t active = 0;
    float x = 0, y = 0, z = 0;
    int32_t sortKey = 0;          // smaller keys are drawn first (further back)
    int32_t texture = 0;
    int32_t frame = 0;
    float angle = 0;
    float zoomX = 1, zoomY = 1;
    float stretchX = 1, stretchY = 1;
    float repeatU = 1, repeatV = 1;   // only ZENT_PUT's immediate drawing reads these
    float anchorX = 0, anchorY = 0;   // likewise
    float offsetX = 0, offsetY = 0;
    float offsetU = 0, offsetV = 0;   // likewise
    int32_t mirrorX = 0, mirrorY = 0;
    int32_t blend = 1;
    int32_t depthTest = 0;
    int32_t facing = 0;
    uint32_t color = 0;
};

// Most sprites one frame can queue.
constexpr int32_t maxQueuedSprites = 65025;

// The queue, records 1..spriteCount in use (element 0 unused); it grows as
// needed and never shrinks.
extern std::vector<SPRITE> sprites;
extern int32_t spriteCount;
extern int32_t spriteCapacity;
// Parameters ZENT_PUT draws and queues with. Its colour starts at 0 (fully
// transparent); callers set the fields they want before using ZENT_PUT.
extern SPRITE putDefaults;
// The procedure ZENT_DRAWSPRITES runs on its sorting thread; program start
// records ZENT_SORTSPRITES in it.
extern EngineThreadProc sortThreadProc;

// Makes the queue empty with its capacity kept and every record at the
// defaults (program start, ZENT_CLEAR).
void createSpriteTable();

void ZENT_SPRITE(float x, float y, float z, int32_t texture, int32_t frame, int32_t sortKey, float angle, float zoomX,
                 float zoomY, float stretchX, float stretchY, int32_t mirrorX, int32_t mirrorY, float offsetX,
                 float offsetY, int32_t blend, int32_t depthTest, uint32_t color, int32_t facing);
void ZENT_SORTSPRITES();
// Sorts and draws the queue shifted by (-cameraX, -cameraY), then empties it.
void ZENT_DRAWSPRITES(float cameraX, float cameraY);
// Draws at once when sortKey < 0, otherwise queues; the rest from putDefaults.
void ZENT_PUT(float x, float y, float z, int32_t texture, int32_t frame, int32_t sortKey);
void ZENT_PUT_(const SPRITE& sprite);

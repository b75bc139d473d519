// sprites.cpp -- the sprite queue, its sort and its drawing through ZENT_RENDER.
#include "engine/graphics/sprites.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "engine/core/log.h"
#include "engine/graphics/quads.h"

std::vector<SPRITE> sprites(2);
int32_t spriteCount = 0;
int32_t spriteCapacity = 1;
SPRITE putDefaults;
EngineThreadProc sortThreadProc = ZENT_SORTSPRITES;

void createSpriteTable()
{
    if (spriteCapacity < 1) spriteCapacity = 1;
    sprites.assign(static_cast<size_t>(spriteCapacity) + 1, SPRITE());
    spriteCount = 0;
}

void ZENT_SPRITE(float x, float y, float z, int32_t texture, int32_t frame, int32_t sortKey, float angle, float zoomX,
                 float zoomY, float stretchX, float stretchY, int32_t mirrorX, int32_t mirrorY, float offsetX,
                 float offsetY, int32_t blend, int32_t depthTest, uint32_t color, int32_t facing)
{
    if (spriteCount >= maxQueuedSprites) {
        logDebug("Sprites : Limit exceeded!");
        return;
    }
    spriteCount++;
    if (spriteCount > spriteCapacity) {
        spriteCapacity = spriteCount;
        sprites.resize(static_cast<size_t>(spriteCapacity) + 1);
    }

    SPRITE& sprite = sprites[spriteCount];
    sprite.active = 1;
    sprite.x = x;
    sprite.y = y;
    sprite.z = z;
    sprite.texture = texture;
    sprite.frame = frame;
    sprite.sortKey = sortKey;
    sprite.angle = angle;
    sprite.zoomX = zoomX;
    sprite.zoomY = zoomY;
    sprite.stretchX = stretchX;
    sprite.stretchY = stretchY;
    sprite.mirrorX = mirrorX;
    sprite.mirrorY = mirrorY;
    sprite.offsetX = offsetX;
    sprite.offsetY = offsetY;
    sprite.blend = blend;
    sprite.depthTest = depthTest;
    sprite.color = color;
    sprite.facing = facing;

    // One step of insertion: most sprites arrive in order already, and the
    // full order is made at drawing time.
    if (spriteCount >= 2 && sprites[spriteCount - 1].sortKey > sortKey) {
        std::swap(sprites[spriteCount - 1], sprites[spriteCount]);
    }
}

void ZENT_SORTSPRITES()
{
    // NOTE: a stable sort gives exactly the order of exchanging neighbours
    // until none is out of order (equal keys keep their queueing order), in
    // n log n steps: a full queue of 65025 sprites in reverse order would
    // otherwise take billions of exchanges.
    if (spriteCount < 2) return;
    std::stable_sort(sprites.begin() + 1, sprites.begin() + 1 + spriteCount,
                     [](const SPRITE& a, const SPRITE& b) { return a.sortKey < b.sortKey; });
}

void ZENT_DRAWSPRITES(float cameraX, float cameraY)
{
    if (spriteCount < 1) return;
    engine.frameDrawn = 1;

    bool sorted = false;
    if (sortThreadProc) {
        try {
            std::thread sorter(sortThreadProc);
            sorter.join();
            sorted = true;
        } catch (const std::system_error&) {
            // No thread could be started: the sort runs here instead.
        }
    }
    if (!sorted) ZENT_SORTSPRITES();

    for (int32_t i = 1; i <= spriteCount; i++) {
        const SPRITE& s = sprites[i];
        ZENT_RENDER(s.x - cameraX, s.y - cameraY, 0, 0, s.z, s.texture, s.frame, s.angle, s.zoomX, s.zoomY, s.offsetX,
                    s.offsetY, s.stretchX, s.stretchY, s.mirrorX, s.mirrorY, 1, 1, 1, 1, s.blend, s.depthTest, s.color,
                    s.facing);
    }
    spriteCount = 0;
}

void ZENT_PUT(float x, float y, float z, int32_t texture, int32_t frame, int32_t sortKey)
{
    const SPRITE& d = putDefaults;
    if (sortKey < 0) {
        ZENT_RENDER(x, y, d.anchorX, d.anchorY, z, texture, frame, d.angle, d.zoomX, d.zoomY, d.offsetX, d.offsetY,
                    d.stretchX, d.stretchY, d.mirrorX, d.mirrorY, d.repeatU, d.repeatV, d.offsetU, d.offsetV, d.blend,
                    d.depthTest, d.color, d.facing);
    } else {
        ZENT_SPRITE(x, y, z, texture, frame, sortKey, d.angle, d.zoomX, d.zoomY, d.stretchX, d.stretchY, d.mirrorX,
                    d.mirrorY, d.offsetX, d.offsetY, d.blend, d.depthTest, d.color, d.facing);
    }
}

void ZENT_PUT_(const SPRITE& sprite)
{
    ZENT_SPRITE(sprite.x, sprite.y, sprite.z, sprite.texture, sprite.frame, sprite.sortKey, sprite.angle, sprite.zoomX,
                sprite.zoomY, sprite.stretchX, sprite.stretchY, sprite.mirrorX, sprite.mirrorY, sprite.offsetX,
                sprite.offsetY, sprite.blend, sprite.depthTest, sprite.color, sprite.facing);
}

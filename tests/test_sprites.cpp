// The sprite queue: order, stability, limits and growth without a window; the
// drawing itself in a real window.
#include <gtest/gtest.h>

#include <vector>

#include "draw_support.h"
#include "log_capture.h"
#include "engine/graphics/sprites.h"

namespace {

void queue(int32_t sortKey, int32_t frame = 0, float x = 0, float y = 0, int32_t texture = 0)
{
    ZENT_SPRITE(x, y, 0, texture, frame, sortKey, 0, 1, 1, 1, 1, 0, 0, 0, 0, 7, 0, 0xFFFFFFFFu, 0);
}

// The frames of the queue in its present order (frames tag the sprites here).
std::vector<int32_t> queuedFrames()
{
    std::vector<int32_t> frames;
    for (int32_t i = 1; i <= spriteCount; i++) frames.push_back(sprites[i].frame);
    return frames;
}

class SpriteQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        createSpriteTable();
        consoleLog = 0;
        debugLog = 0;
        engine.frameDrawn = 0;
    }
};

}  // namespace

TEST_F(SpriteQueue, SortsBySmallestKeyFirstKeepingTheQueueingOrderOfEqualKeys)
{
    struct Case {
        std::vector<int32_t> keys;
        std::vector<int32_t> order;  // indexes into keys, in drawing order
    };
    const Case cases[] = {
        {{96, 92, 98}, {1, 0, 2}},
        {{5, 5, 5}, {0, 1, 2}},
        {{3, 1, 2, 1, 3, 0}, {5, 1, 3, 2, 0, 4}},
        {{9, 8, 7, 6, 5}, {4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        createSpriteTable();
        for (size_t i = 0; i < c.keys.size(); i++) queue(c.keys[i], static_cast<int32_t>(i));
        ZENT_SORTSPRITES();
        EXPECT_EQ(queuedFrames(), c.order);
    }
}

TEST_F(SpriteQueue, QueueingTakesOneInsertionStep)
{
    queue(5, 0);
    queue(7, 1);
    queue(6, 2);
    EXPECT_EQ(queuedFrames(), (std::vector<int32_t>{0, 2, 1}));
    queue(1, 3);
    EXPECT_EQ(queuedFrames(), (std::vector<int32_t>{0, 2, 3, 1}));
    EXPECT_EQ(sprites[1].active, 1);
}

TEST_F(SpriteQueue, TheQueueHoldsAtMost65025SpritesAndKeepsItsSize)
{
    for (int32_t i = 0; i < maxQueuedSprites; i++) queue(maxQueuedSprites - i, i);
    EXPECT_EQ(spriteCount, maxQueuedSprites);
    EXPECT_EQ(spriteCapacity, maxQueuedSprites);
    {
        LogCapture log(true);
        queue(0, -1);
        EXPECT_EQ(log.text(), "DEBUG:        Sprites : Limit exceeded!\n");
    }
    EXPECT_EQ(spriteCount, maxQueuedSprites);

    // A reversed full queue sorts promptly and stays complete.
    ZENT_SORTSPRITES();
    for (int32_t i = 1; i < spriteCount; i++) ASSERT_LE(sprites[i].sortKey, sprites[i + 1].sortKey);

    // Texture 0 draws nothing, but the queue is emptied and keeps its records.
    ZENT_DRAWSPRITES(0, 0);
    EXPECT_EQ(spriteCount, 0);
    EXPECT_EQ(spriteCapacity, maxQueuedSprites);
    EXPECT_EQ(sprites.size(), static_cast<size_t>(maxQueuedSprites) + 1);
    EXPECT_EQ(engine.frameDrawn, 1);
}

TEST_F(SpriteQueue, AnEmptyQueueDrawsNothing)
{
    ZENT_DRAWSPRITES(0, 0);
    EXPECT_EQ(engine.frameDrawn, 0);
}

TEST_F(SpriteQueue, PutQueuesWithItsDefaultsAndPutRecordCopiesTheRecord)
{
    ZENT_PUT(1, 2, 3, 4, 5, 6);
    ASSERT_EQ(spriteCount, 1);
    EXPECT_EQ(sprites[1].sortKey, 6);
    EXPECT_EQ(sprites[1].blend, 1);
    EXPECT_FLOAT_EQ(sprites[1].zoomX, 1);
    EXPECT_EQ(sprites[1].color, 0u);

    SPRITE record;
    record.x = 10;
    record.sortKey = 2;
    record.facing = -1;
    record.color = 0x80FF0000u;
    record.mirrorY = 1;
    ZENT_PUT_(record);
    ASSERT_EQ(spriteCount, 2);
    // The one insertion step put the smaller key first.
    EXPECT_FLOAT_EQ(sprites[1].x, 10);
    EXPECT_EQ(sprites[1].facing, -1);
    EXPECT_EQ(sprites[1].color, 0x80FF0000u);
    EXPECT_EQ(sprites[1].mirrorY, 1);
}

using SpriteDrawing = DrawTest;

TEST_F(SpriteDrawing, SpritesAreDrawnInKeyOrderShiftedByTheCamera)
{
    createSpriteTable();
    int32_t red = makeSolid(16, 16, 0xFFFF0000u), green = makeSolid(16, 16, 0xFF00FF00u);
    // Queued front first: the smaller key (green) is drawn first, red over it.
    ZENT_SPRITE(100, 50, 0, red, 0, 98, 0, 1, 1, 1, 1, 0, 0, 0, 0, 7, 0, 0xFFFFFFFFu, 0);
    ZENT_SPRITE(104, 50, 0, green, 0, 92, 0, 1, 1, 1, 1, 0, 0, 0, 0, 7, 0, 0xFFFFFFFFu, 0);
    ZENT_DRAWSPRITES(40, 10);
    EXPECT_EQ(rgbAt(60, 40), 0xFF0000u);
    EXPECT_EQ(rgbAt(70, 40), 0x00FF00u);
    EXPECT_EQ(coveredBox(), (Box{52, 32, 72, 48}));

    // ZENT_PUT with a negative key draws at once, with its (changeable) defaults.
    clearScreen(0xFF000000u);
    putDefaults.color = 0xFFFFFFFFu;
    ZENT_PUT(0, 0, 0, green, 0, -1);
    putDefaults.color = 0;
    EXPECT_EQ(spriteCount, 0);
    EXPECT_EQ(rgbAt(0, 0), 0x00FF00u);
}

// Map drawing: which cells the view visits, which faces of a box are drawn
// from where, the items' bobbing and shadows, and the sky's phase.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/map_drawing.h"

namespace {

constexpr int32_t tiles = 3;

TILE groundBlock()
{
    TILE t;
    t.solid = 1;
    t.texture = tiles;
    t.faceTop = 1;
    t.faceBottom = t.faceLeft = t.faceRight = 7;
    t.faceFront = 11;
    t.symbol = '#';
    return t;
}

std::string kinds(const BlockParts& parts)
{
    static const char* const names[] = {"back",   "sprite", "shadow", "glow", "item",
                                         "top",    "bottom", "left",   "right", "front"};
    std::string text;
    for (int32_t i = 0; i < parts.count; i++) {
        if (!text.empty()) text += " ";
        text += names[parts.part[i].kind];
    }
    return text;
}

std::string partsAt(int32_t x, int32_t y, const TILE& tile)
{
    BlockParts parts;
    blockParts(x, y, 0, tile, 1, 0, 0xFF000000u, parts);
    return kinds(parts);
}

TEST(MapDrawing, ViewVisitsTheCellsAroundTheCameraAcrossTheMapsEdges)
{
    std::set<int32_t> columns, rows;
    for (int32_t dy = 6; dy >= -6; dy--) {
        for (int32_t dx = -11; dx <= 11; dx++) {
            ViewCell cell = viewCell(16, 16, dx, dy);
            columns.insert(cell.column);
            rows.insert(cell.row);
        }
    }
    std::set<int32_t> wantColumns, wantRows;
    for (int32_t c = 989; c <= 1000; c++) wantColumns.insert(c);
    for (int32_t c = 1; c <= 11; c++) wantColumns.insert(c);
    for (int32_t r = 994; r <= 1000; r++) wantRows.insert(r);
    for (int32_t r = 1; r <= 6; r++) wantRows.insert(r);
    EXPECT_EQ(columns, wantColumns);
    EXPECT_EQ(rows, wantRows);

    struct Case {
        double camX, camY;
        int32_t dx, dy;
        ViewCell want;
    };
    const Case cases[] = {
        {16, 16, 0, 0, {1000, 1000, -16, -16}},   // column 1000's centre is world 0
        {16, 16, 1, 0, {1, 1000, 16, -16}},
        {320, 160, 0, 0, {10, 5, 0, 0}},          // the camera on a cell's centre
        {330.4, 170.6, 2, -1, {12, 4, 54, -43}},  // round() first: 330 and 171
        {-40, -8, 0, 0, {999, 1000, 8, 8}},       // negative camera: remainders keep their sign
        {31999, 5, -11, 6, {988, 6, -383, 187}},
    };
    for (const Case& c : cases) {
        ViewCell cell = viewCell(c.camX, c.camY, c.dx, c.dy);
        EXPECT_EQ(cell.column, c.want.column) << c.camX << "," << c.camY;
        EXPECT_EQ(cell.row, c.want.row) << c.camX << "," << c.camY;
        EXPECT_EQ(cell.x, c.want.x) << c.camX << "," << c.camY;
        EXPECT_EQ(cell.y, c.want.y) << c.camX << "," << c.camY;
    }
}

TEST(MapDrawing, SolidBoxesShowTheSidesThatFaceTheCamera)
{
    const TILE block = groundBlock();
    struct Case {
        int32_t x, y;
        const char* parts;
    };
    const Case cases[] = {
        {0, 64, "top front"},              // below the camera
        {0, -64, "bottom front"},          // above it
        {64, 0, "bottom left front"},      // to the right, its top edge above the camera
        {-64, 64, "top right front"},      // down to the left
        {16, 64, "top front"},             // left edge exactly at 0: neither side
        {0, 16, "front"},                  // top edge exactly at 0: neither top nor bottom
        {0, 15, "bottom front"},
        {-17, 100, "top right front"},
    };
    for (const Case& c : cases) EXPECT_EQ(partsAt(c.x, c.y, block), c.parts) << c.x << "," << c.y;

    // Faces merged away by the loader stay away; cells that are not solid
    // show every face they have.
    TILE merged = block;
    merged.faceTop = -1;
    EXPECT_EQ(partsAt(0, 64, merged), "front");
    TILE dormant = block;
    dormant.solid = 0;
    EXPECT_EQ(partsAt(0, 64, dormant), "top bottom left right front");
    TILE nothing = block;
    nothing.texture = 0;
    EXPECT_EQ(partsAt(0, 64, nothing), "");
}

TEST(MapDrawing, BoxCornersAndDepth)
{
    TILE spikes = groundBlock();
    spikes.depth = 43;
    spikes.faceBack = 20;
    spikes.color = 0xFF123456u;
    spikes.blend = 3;
    BlockParts parts;
    blockParts(64, 96, 0, spikes, 5, 0, 0, parts);
    ASSERT_EQ(kinds(parts), "back top left front");
    const BlockPart& back = parts.part[0];
    const float wantBack[4][3] = {{48, 80, 121.5f}, {80, 80, 121.5f}, {80, 112, 121.5f}, {48, 112, 121.5f}};
    const BlockPart& topFace = parts.part[1];
    const float wantTop[4][3] = {{80, 80, 121.5f}, {48, 80, 121.5f}, {48, 80, 78.5f}, {80, 80, 78.5f}};
    const BlockPart& front = parts.part[3];
    const float wantFront[4][3] = {{48, 80, 78.5f}, {80, 80, 78.5f}, {80, 112, 78.5f}, {48, 112, 78.5f}};
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 3; j++) {
            EXPECT_EQ(back.corners[i][j], wantBack[i][j]) << i << j;
            EXPECT_EQ(topFace.corners[i][j], wantTop[i][j]) << i << j;
            EXPECT_EQ(front.corners[i][j], wantFront[i][j]) << i << j;
        }
    }
    EXPECT_EQ(back.frame, 20);
    EXPECT_EQ(topFace.frame, 1);
    EXPECT_EQ(front.frame, 11);
    for (int i = 0; i < parts.count; i++) {
        EXPECT_EQ(parts.part[i].color, 0xFF123456u);
        EXPECT_EQ(parts.part[i].blend, 3);
    }
}

// The item quad's width, the height of its centre above the cell's centre,
// and whether a shadow comes first.
struct ItemLook {
    double width = 0, lift = 0;
    bool shadow = false;
};

ItemLook itemLook(const TILE& tile, int32_t column, int32_t frames)
{
    BlockParts parts;
    blockParts(0, 0, 0, tile, column, frames, 0x7F000000u, parts);
    ItemLook look;
    for (int32_t i = 0; i < parts.count; i++) {
        const BlockPart& p = parts.part[i];
        if (p.kind == BlockPart::Shadow) {
            look.shadow = true;
            EXPECT_EQ(p.color, 0x7F000000u);
            EXPECT_EQ(p.corners[0][1], 15);   // on the floor of the cell
            EXPECT_EQ(p.corners[0][2], 92);
            EXPECT_EQ(p.corners[2][2], 108);
        }
        if (p.kind == BlockPart::Item) {
            look.width = p.corners[1][0] - p.corners[0][0];
            look.lift = -(p.corners[0][1] + p.corners[2][1]) / 2;
            EXPECT_EQ(p.corners[0][2], 101);
        }
    }
    return look;
}

TEST(MapDrawing, ItemsBobAndCastShadows)
{
    TILE dot;
    dot.texture = tiles;
    dot.itemFrame = 47;
    dot.item = 1;
    dot.symbol = '.';
    ItemLook look = itemLook(dot, 4, 0);
    EXPECT_NEAR(look.width, 24, 1e-4);
    EXPECT_NEAR(look.lift, 5, 1e-4);   // 6 - cos(2 pi)
    EXPECT_FALSE(look.shadow);

    TILE orb = dot;
    orb.symbol = 'R';
    orb.itemFrame = 41;
    orb.grounded = 1;
    // Column 1, frame 9: sin(90 degrees + 90 degrees) = 0, cos(45 + 90 degrees).
    look = itemLook(orb, 1, 9);
    EXPECT_NEAR(look.width, 24, 1e-4);
    EXPECT_NEAR(look.lift, 6 - std::cos(3 * M_PI / 4), 1e-4);
    EXPECT_TRUE(look.shadow);
    // Column 0, frame 9: sin(90 degrees) = 1, so shrink is -5: 2 units narrower.
    look = itemLook(orb, 0, 9);
    EXPECT_NEAR(look.width, 22, 1e-4);

    // The key keeps its size while it bobs.
    TILE key = orb;
    key.symbol = 'K';
    for (int32_t frames : {0, 9, 27, 100}) EXPECT_NEAR(itemLook(key, 0, frames).width, 24, 1e-4) << frames;

    // Ladders and the open door fill the whole cell and stand still.
    TILE ladder;
    ladder.texture = tiles;
    ladder.itemFrame = 17;
    ladder.ladder = 1;
    ladder.symbol = '=';
    look = itemLook(ladder, 3, 50);
    EXPECT_EQ(look.width, 32);
    EXPECT_EQ(look.lift, 0);
    TILE door = orb;
    door.symbol = 'k';
    door.itemFrame = 43;
    look = itemLook(door, 3, 50);
    EXPECT_EQ(look.width, 32);
    EXPECT_EQ(look.lift, 0);
    EXPECT_FALSE(look.shadow);
}

TEST(MapDrawing, DarkItemsGlowAndWallsBehindItemsAreUntinted)
{
    // The dark-blue orb inside a back wall: the wall in its own colours, a
    // pale glow just outside and just inside the ring, added behind the
    // item's plane, and the orb itself opaque.
    TILE orb;
    orb.texture = tiles;
    orb.itemFrame = 41;
    orb.item = 1;
    orb.symbol = 'D';
    orb.color = 0x7F0000DFu;
    orb.faceBack = 15;
    BlockParts parts;
    blockParts(0, 0, 0, orb, 4, 0, 0xFF000000u, parts);
    ASSERT_EQ(kinds(parts), "back glow glow item");
    EXPECT_EQ(parts.part[0].color, 0xFFFFFFFFu);
    const BlockPart& item = parts.part[3];
    EXPECT_EQ(item.color, 0xFF0000DFu);
    const double itemWidth = item.corners[1][0] - item.corners[0][0];
    std::vector<double> glowWidths;
    for (int i : {1, 2}) {
        const BlockPart& glow = parts.part[i];
        EXPECT_EQ(glow.blend, 3);
        EXPECT_EQ(glow.color >> 24, 0x7Fu);
        // Pale: every channel well lit, blue the most.
        EXPECT_GT(glow.color >> 16 & 0xFF, 0xB0u);
        EXPECT_GT(glow.color & 0xFF, glow.color >> 16 & 0xFF);
        EXPECT_GT(glow.corners[0][2], item.corners[0][2]);
        EXPECT_LT(glow.corners[0][2], 100 + 32 + 0.5);   // before the wall
        glowWidths.push_back(glow.corners[1][0] - glow.corners[0][0]);
        // Centred on the item as it bobs.
        EXPECT_NEAR(glow.corners[0][1] + glow.corners[2][1], item.corners[0][1] + item.corners[2][1], 1e-4);
    }
    EXPECT_GT(glowWidths[0], itemWidth + 4);
    EXPECT_LT(glowWidths[1], itemWidth - 4);

    // Bright items keep their one quad and colour: the red orb, a life.
    for (uint32_t colour : {0x7FFF0000u, 0xFFFF1F1Fu, 0xFFFFFFFFu}) {
        orb.color = colour;
        blockParts(0, 0, 0, orb, 4, 0, 0xFF000000u, parts);
        EXPECT_EQ(kinds(parts), "back item") << std::hex << colour;
        EXPECT_EQ(parts.part[1].color, colour);
    }
}

TEST(MapDrawing, SpikeBallIsASpriteBetweenBackAndItem)
{
    TILE ball;
    ball.texture = tiles;
    ball.spriteFrame = 45;
    ball.depth = 43;
    ball.faceBack = 15;
    ball.itemFrame = 17;
    EXPECT_EQ(partsAt(0, 0, ball), "back sprite item");
}

TEST(MapDrawing, SkyPhase)
{
    struct Case {
        double from;
        int32_t state;
        double to;
    };
    const Case cases[] = {
        {0, 0, 0.000125},
        {0.5, -1, 0.492},
        {0.004, -1, 1.996},        // backwards past 0
        {1.0, 0, 1.000125},        // forwards past 1: one pass each way leaves it there
        {1.99995, 0, 0.000075},    // and past 2 it starts again
        {1.5, -1, 1.492},
    };
    for (const Case& c : cases) EXPECT_NEAR(advanceSkyScroll(c.from, c.state), c.to, 1e-12) << c.from;

    double scroll = 0;
    for (int i = 0; i < 100000; i++) {
        scroll = advanceSkyScroll(scroll, i % 3000 < 500 ? -1 : 0);
        ASSERT_GE(scroll, 0);
        ASSERT_LE(scroll, 2);
    }
}

}  // namespace

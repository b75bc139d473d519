// map_drawing.cpp -- the map's boxes, items and sprites around the camera,
// and the sky and star layers behind them.
//
// Depends on the level map, the quad renderer, the screen clear and the
// level's colours. Coordinates are world units relative to the camera: x
// right, y down, z away from the viewer.
#include "game/map_drawing.h"

#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/numbers.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/occluders.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/quads.h"
#include "game/assist.h"
#include "game/game_state.h"
#include "game/level_colours.h"
#include "game/media.h"

namespace {

constexpr double pi = 3.14159265358979323846;
// How far the glow of a dark item reaches past its outline and into it, in
// world units.
constexpr double itemGlowSpread = 4;
// Half the side of a colour's shape on its block and on its orb: big enough
// to be told at the smallest window, small enough to leave the colour round it.
constexpr double blockSymbolHalf = 9;
constexpr double orbSymbolHalf = 8;

void setQuad(BlockPart& part, double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3,
             double z3, double x4, double y4, double z4)
{
    const double corners[4][3] = {{x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}, {x4, y4, z4}};
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 3; j++) part.corners[i][j] = static_cast<float>(corners[i][j]);
    }
}

BlockPart& addPart(BlockParts& parts, BlockPart::Kind kind, int32_t frame, uint32_t color, int32_t blend)
{
    BlockPart& part = parts.part[parts.count++];
    part.kind = kind;
    part.frame = frame;
    part.color = color;
    part.blend = blend;
    return part;
}

}  // namespace

ViewCell viewCell(double camX, double camY, int32_t dx, int32_t dy)
{
    const int32_t roundX = roundToInt(camX);
    const int32_t roundY = roundToInt(camY);
    // The remainders keep the sign of the dividend: both lie in -31..31.
    const int32_t offX = -roundX % cellSize;
    const int32_t offY = -roundY % cellSize;
    ViewCell cell;
    cell.column = wrapMapIndex(static_cast<int64_t>(roundX / cellSize) + dx);
    cell.row = wrapMapIndex(static_cast<int64_t>(roundY / cellSize) + dy);
    cell.x = dx * cellSize + offX;
    cell.y = dy * cellSize + offY;
    return cell;
}

void blockParts(int32_t x, int32_t y, int32_t z, const TILE& tile, int32_t column, int32_t frames, uint32_t shadow,
                BlockParts& parts, bool symbols)
{
    parts.count = 0;
    if (tile.texture == 0) return;

    const double left = x - 16.0, right = x + 16.0;
    const double top = y - 16.0, bottom = y + 16.0;
    const double back = z + tile.depth / 2.0 + 100;
    const double front = z - tile.depth / 2.0 + 100;
    const bool solid = tile.solid != 0;

    if (tile.faceBack != -1) {
        // Behind an item (an orb, a life inside a back wall) the back face is
        // the wall's, untinted by the item's colour.
        const uint32_t colour = tile.item != 0 ? 0xFFFFFFFFu : tile.color;
        setQuad(addPart(parts, BlockPart::Back, tile.faceBack, colour, tile.blend), left, top, back, right, top,
                back, right, bottom, back, left, bottom, back);
    }
    if (tile.spriteFrame != -1) addPart(parts, BlockPart::Sprite, tile.spriteFrame, 0xFFFFFFFFu, 1);

    // Where the colour's shape goes: over the orb, as it bobs, or over the
    // block's front.
    const int32_t symbolFrame = symbols ? colourSymbolFrame(tile.symbol) : -1;
    double symbolX = x, symbolY = y, symbolZ = front - 0.5, symbolHalf = blockSymbolHalf;
    if (tile.itemFrame != -1) {
        double shrink = 0, lift = 0;
        if (tile.item != 0 && tile.symbol != 'k') {
            // Neighbouring columns pulse a quarter period apart; dots and
            // the key keep their size.
            const double phase = column * pi / 2;
            shrink = -4 - std::sin(10.0 * frames * pi / 180 + phase);
            if (tile.symbol == '.' || tile.symbol == 'K') shrink = -4;
            lift = 6 - std::cos(5.0 * frames * pi / 180 + phase);
            if (tile.grounded) {
                setQuad(addPart(parts, BlockPart::Shadow, tile.itemFrame, shadow, tile.blend), left - shrink,
                        bottom - 1, 92, right + shrink, bottom - 1, 92, right + shrink, bottom - 1, 108, left - shrink,
                        bottom - 1, 108);
            }
        }
        uint32_t colour = tile.color;
        if (tile.item != 0 && takesLightHalo(colour)) {
            // A dark item (the dark-blue orb) would vanish into a dark sky or
            // wall: it glows in a pale tint of itself just outside and just
            // inside its outline, added to what lies behind, a little behind
            // the item's plane, and is drawn opaque over that glow.
            const uint32_t glow = lightHaloColour(colour);
            for (double spread : {itemGlowSpread, -itemGlowSpread}) {
                const double s = shrink + spread;
                setQuad(addPart(parts, BlockPart::Glow, tile.itemFrame, glow, 3), left - s, top - s - lift, 102,
                        right + s, top - s - lift, 102, right + s, bottom + s - lift, 102, left - s, bottom + s - lift,
                        102);
            }
            colour |= 0xFF000000u;
        }
        setQuad(addPart(parts, BlockPart::Item, tile.itemFrame, colour, tile.blend), left - shrink,
                top - shrink - lift, 101, right + shrink, top - shrink - lift, 101, right + shrink,
                bottom + shrink - lift, 101, left - shrink, bottom + shrink - lift, 101);
        symbolY = y - lift;
        symbolZ = 100.5;
        symbolHalf = orbSymbolHalf;
    }

    // A solid box shows only the sides that face the camera, which sits at
    // (0, 0). The bottom face is judged by the cell's top edge.
    if (tile.faceTop != -1 && (!solid || top > 0)) {
        setQuad(addPart(parts, BlockPart::Top, tile.faceTop, tile.color, tile.blend), right, top, back, left, top, back,
                left, top, front, right, top, front);
    }
    if (tile.faceBottom != -1 && (!solid || top < 0)) {
        setQuad(addPart(parts, BlockPart::Bottom, tile.faceBottom, tile.color, tile.blend), right, bottom, back, left,
                bottom, back, left, bottom, front, right, bottom, front);
    }
    if (tile.faceLeft != -1 && (!solid || left > 0)) {
        setQuad(addPart(parts, BlockPart::Left, tile.faceLeft, tile.color, tile.blend), left, bottom, back, left, top,
                back, left, top, front, left, bottom, front);
    }
    if (tile.faceRight != -1 && (!solid || right < 0)) {
        setQuad(addPart(parts, BlockPart::Right, tile.faceRight, tile.color, tile.blend), right, top, back, right,
                bottom, back, right, bottom, front, right, top, front);
    }
    if (tile.faceFront != -1) {
        setQuad(addPart(parts, BlockPart::Front, tile.faceFront, tile.color, tile.blend), left, top, front, right, top,
                front, right, bottom, front, left, bottom, front);
    }
    if (symbolFrame != -1 && (tile.itemFrame != -1 || tile.faceFront != -1)) {
        const double half = symbolHalf;
        setQuad(addPart(parts, BlockPart::Symbol, symbolFrame, 0xFFFFFFFFu, 1), symbolX - half, symbolY - half,
                symbolZ, symbolX + half, symbolY - half, symbolZ, symbolX + half, symbolY + half, symbolZ,
                symbolX - half, symbolY + half, symbolZ);
    }
}

double advanceSkyScroll(double scroll, int32_t playerState)
{
    scroll += playerState == -1 ? -0.008 : 0.000125;
    // NOTE: one pass of each, in this order: the phase stays within [0, 2],
    // which the layers' repeating textures show the same as [0, 1].
    while (scroll > 1) scroll -= 2;
    while (scroll < 0) scroll += 2;
    return scroll;
}

void DRAWBLOCK(int32_t x, int32_t y, int32_t z, const TILE& tile, int32_t column)
{
    BlockParts parts;
    blockParts(x, y, z, tile, column, levelFrames, shadowColor, parts, assist.colorSymbols != 0);
    for (int32_t i = 0; i < parts.count; i++) {
        const BlockPart& p = parts.part[i];
        if (p.kind == BlockPart::Sprite) {
            // An untinted sprite of natural size at the cell's centre, always
            // turned to the viewer.
            ZENT_RENDER(static_cast<float>(x), static_cast<float>(y), 0, 0, static_cast<float>(z + 100), tile.texture,
                        p.frame, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFFFFu, -1);
            continue;
        }
        const float(&c)[4][3] = p.corners;
        ZENT_3DQUAD(c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0], c[2][1], c[2][2], c[3][0], c[3][1],
                    c[3][2], tile.texture, p.frame, 0, 0, 1, 1, 0, 0, p.blend, 1, p.color);
    }
}

void DRAWMAP(double camX, double camY)
{
    for (int32_t dy = 6; dy >= -6; dy--) {
        for (int32_t dx = -11; dx <= 11; dx++) {
            const ViewCell cell = viewCell(camX, camY, dx, dy);
            const TILE& tile = levelMap[cell.column][cell.row];
            if (tile.texture != 0) DRAWBLOCK(cell.x, cell.y, 0, tile, cell.column);
        }
    }
}

void drawBackground(double camX, double camY, int32_t playerState)
{
    // With less flashing the layers take their new colour over many frames.
    static uint32_t shownSky = 0xFF000000u;
    static uint32_t shownStars = 0x7F000000u;
    // Nothing collected yet: a plain black sky.
    if (skyColor == 0xFF000000u) {
        shownSky = 0xFF000000u;
        shownStars = 0x7F000000u;
        ZENT_CLS(0, 0, 0, 255);
        return;
    }
    shownSky = assist.lessFlashing ? easeColour(shownSky, skyColor, skyEaseStep) : skyColor;
    shownStars = assist.lessFlashing ? easeColour(shownStars, starColor, skyEaseStep) : starColor;
    const float skyU = static_cast<float>(camX / 51200 + skyScroll);
    const float skyV = static_cast<float>(camY / 51200 + skyScroll);
    // NOTE: the two layers cover about the whole screen each, which on a
    // software renderer costs as much as everything else of the frame; in
    // one pass (the stars added as the sky is drawn) the pixels are touched
    // once instead of twice, with the same picture to a step of rounding.
    QuadLayer sky, stars;
    const float skyCorners[4][3] = {{-1100, -1000, 1200}, {1100, -1000, 1200}, {1100, 1000, 1300}, {-1100, 1000, 1200}};
    const float starCorners[4][3] = {{-700, -600, 600}, {700, -600, 600}, {700, 600, 600}, {-700, 600, 600}};
    std::memcpy(sky.corners, skyCorners, sizeof skyCorners);
    std::memcpy(stars.corners, starCorners, sizeof starCorners);
    sky.texture = stars.texture = spaceTexture;
    sky.repeatU = 2;
    sky.repeatV = 4;
    sky.offsetU = skyU;
    sky.offsetV = skyV;
    sky.color = shownSky;
    stars.mirrorX = stars.mirrorY = 1;
    stars.repeatV = 2;
    stars.offsetU = -skyU;
    stars.offsetV = -skyV;
    stars.color = shownStars;
    if (engine.exactBackdrop != 0 || !drawLayeredQuads(sky, stars)) {
        const int32_t depthTest = backgroundBehindOccluders ? 1 : 0;
        ZENT_3DQUAD(-1100, -1000, 1200, 1100, -1000, 1200, 1100, 1000, 1300, -1100, 1000, 1200, spaceTexture, 0, 0, 0,
                    2, 4, skyU, skyV, 0, depthTest, shownSky);
        ZENT_3DQUAD(-700, -600, 600, 700, -600, 600, 700, 600, 600, -700, 600, 600, spaceTexture, 0, 1, 1, 1, 2,
                    -skyU, -skyV, 13, depthTest, shownStars);
    }
    skyScroll = advanceSkyScroll(skyScroll, playerState);
}

namespace {

// The part of a face that replaces what lies behind it on every pixel it
// covers, as fractions of the face (see textureCellOpaqueArea); false when
// no part does.
bool opaqueFaceArea(const BlockPart& part, int32_t texture, float area[4])
{
    if (part.kind == BlockPart::Sprite || part.kind == BlockPart::Item || part.kind == BlockPart::Shadow ||
        part.kind == BlockPart::Glow) {
        return false;
    }
    // The blend modes that, at full alpha, keep nothing of the pixel behind.
    const bool replacing = part.blend == 0 || part.blend == 1 || part.blend == 2 || part.blend == 7 ||
                           part.blend == 8 || part.blend == 9;
    return replacing && (part.color >> 24) == 0xFF && textureCellOpaqueArea(texture, part.frame, area);
}

}  // namespace

void drawLevelBackground(double camX, double camY, int32_t playerState, double tilt)
{
    const bool behindMap = engine.exactBackdrop == 0 && skyColor != 0xFF000000u;
    if (!behindMap) {
        drawBackground(camX, camY, playerState);
        return;
    }
    // The opaque faces of the cells DRAWMAP will draw, as it will draw them.
    std::vector<std::array<std::array<float, 3>, 4>> faces;
    faces.reserve(23 * 13 * 2);
    for (int32_t dy = 6; dy >= -6; dy--) {
        for (int32_t dx = -11; dx <= 11; dx++) {
            const ViewCell cell = viewCell(camX, camY, dx, dy);
            const TILE& tile = levelMap[cell.column][cell.row];
            if (tile.texture == 0) continue;
            BlockParts parts;
            blockParts(cell.x, cell.y, 0, tile, cell.column, levelFrames, shadowColor, parts);
            for (int32_t i = 0; i < parts.count; i++) {
                const BlockPart& part = parts.part[i];
                float area[4];
                if (!opaqueFaceArea(part, tile.texture, area)) continue;
                // Corner 1 takes the cell's top-left, 2 its top-right, 3 its
                // bottom-right and 4 its bottom-left: a point of the face at
                // fractions (a, b) of the cell.
                const float(&c)[4][3] = part.corners;
                auto at = [&c](float a, float b) {
                    std::array<float, 3> p;
                    for (int k = 0; k < 3; k++) {
                        const float top = c[0][k] + (c[1][k] - c[0][k]) * a;
                        const float bottom = c[3][k] + (c[2][k] - c[3][k]) * a;
                        p[k] = top + (bottom - top) * b;
                    }
                    return p;
                };
                faces.push_back({at(area[0], area[1]), at(area[2], area[1]), at(area[2], area[3]),
                                 at(area[0], area[3])});
            }
        }
    }
    static_assert(sizeof(std::array<std::array<float, 3>, 4>) == sizeof(float[4][3]), "faces are plain corners");
    ZENT_CAMERA(0, 0, static_cast<float>(tilt), static_cast<float>(-3 * tilt), 0, 0, 0);
    beginBackgroundBehind(reinterpret_cast<const float(*)[4][3]>(faces.data()), static_cast<int32_t>(faces.size()));
    ZENT_CAMERA(0, 0, 0, 0, 0, 0, 0);
    drawBackground(camX, camY, playerState);
    endBackgroundBehind();
}

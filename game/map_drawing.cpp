// map_drawing.cpp -- the map's boxes, items and sprites around the camera,
// and the sky and star layers behind them.
//
// Depends on the level map, the quad renderer, the screen clear and the
// level's colours. Coordinates are world units relative to the camera: x
// right, y down, z away from the viewer.
#include "game/map_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/numbers.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/occluders.h"
#include "engine/graphics/offscreen_layer.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/texture.h"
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

// The colour and the depth of a cell's back face, as drawn.
// NOTE: behind an item (an orb, a life inside a back wall) the back face is
// the wall's, untinted by the item's colour.
uint32_t backFaceColour(const TILE& tile) { return tile.item != 0 ? 0xFFFFFFFFu : tile.color; }
double backFaceDepth(int32_t z, const TILE& tile) { return z + tile.depth / 2.0 + 100; }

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
    const double back = backFaceDepth(z, tile);
    const double front = z - tile.depth / 2.0 + 100;
    const bool solid = tile.solid != 0;

    if (tile.faceBack != -1) {
        setQuad(addPart(parts, BlockPart::Back, tile.faceBack, backFaceColour(tile), tile.blend), left, top, back,
                right, top, back, right, bottom, back, left, bottom, back);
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

namespace {

// One cell's back face as the wall layer keeps it: what decides its pixels.
struct BackFace {
    int32_t glName = -1, frame = -1;
    uint32_t colour = 0;
    int32_t blend = 0;
    float z = 0;

    bool operator==(const BackFace& other) const
    {
        return glName == other.glName && frame == other.frame && colour == other.colour && blend == other.blend &&
               z == other.z;
    }
    bool operator!=(const BackFace& other) const { return !(*this == other); }
};

BackFace backFace(const TILE& tile)
{
    BackFace face;
    if (tile.texture == 0 || tile.faceBack == -1 || !isTextureSlot(tile.texture)) return face;
    face.glName = textures[tile.texture].glName;
    face.frame = tile.faceBack;
    face.colour = backFaceColour(tile);
    face.blend = tile.blend;
    face.z = static_cast<float>(backFaceDepth(0, tile));
    return face;
}

// NOTE: the back faces of the walls all lie in planes parallel to the screen
// while the view is not tilted, and those of one plane never overlap: drawn
// alone they make the same picture in any order. Those of the plane most of
// the view's faces lie in, blended over what lies behind them (blend modes 1
// and 8), are drawn once into a picture a margin larger than the screen and
// shown from it as one quad until the view has moved past the margin or a
// cell of it changes; on a software renderer these faces, filtered and
// blended one by one over the whole screen, are the frame's largest cost.
// Drawn into the picture unblended, each texel holds the colour and alpha
// the face would blend over the screen, and blending the picture gives the
// screen the same pixels.
struct WallLayer {
    OffscreenLayer picture;
    bool built = false;
    int32_t cameraX = 0, cameraY = 0;  // the rounded camera it was drawn at
    float planeZ = 0;
    // The cells drawn into it, columns and rows counted without wrapping.
    int64_t firstColumn = 0, firstRow = 0, columns = 0, rows = 0;
    std::vector<BackFace> faces;
    // Shown this frame at this camera: DRAWMAP leaves out its faces.
    bool shown = false;
    double shownX = 0, shownY = 0;

    bool holds(int64_t column, int64_t row) const
    {
        return built && column >= firstColumn && column < firstColumn + columns && row >= firstRow &&
               row < firstRow + rows;
    }
    const BackFace& face(int64_t column, int64_t row) const
    {
        return faces[static_cast<size_t>((row - firstRow) * columns + (column - firstColumn))];
    }
    bool keeps(const BackFace& f) const { return f.frame != -1 && (f.blend == 1 || f.blend == 8) && f.z == planeZ; }
};

WallLayer wallLayer;
// Pixels the picture reaches past the screen on every side, and the side of
// the screen's blocks the sky is drawn in.
constexpr int32_t wallLayerMargin = 128;
constexpr int32_t skyBlock = 64;

// The view's cells as DRAWMAP visits them, with their unwrapped column and
// row (the camera's cell plus the step).
template <typename Visit>
void forViewCells(double camX, double camY, Visit visit)
{
    const int64_t column = roundToInt(camX) / cellSize, row = roundToInt(camY) / cellSize;
    for (int32_t dy = 6; dy >= -6; dy--) {
        for (int32_t dx = -11; dx <= 11; dx++) visit(viewCell(camX, camY, dx, dy), column + dx, row + dy);
    }
}

void drawBlock(int32_t x, int32_t y, int32_t z, const TILE& tile, int32_t column, bool withBack)
{
    BlockParts parts;
    blockParts(x, y, z, tile, column, levelFrames, shadowColor, parts, assist.colorSymbols != 0);
    for (int32_t i = 0; i < parts.count; i++) {
        const BlockPart& p = parts.part[i];
        if (p.kind == BlockPart::Back && !withBack) continue;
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

}  // namespace

void DRAWBLOCK(int32_t x, int32_t y, int32_t z, const TILE& tile, int32_t column)
{
    drawBlock(x, y, z, tile, column, true);
}

void DRAWMAP(double camX, double camY)
{
    WallLayer& wall = wallLayer;
    const bool layerShown = wall.shown && wall.shownX == camX && wall.shownY == camY;
    wall.shown = false;
    forViewCells(camX, camY, [&](const ViewCell& cell, int64_t column, int64_t row) {
        const TILE& tile = levelMap[cell.column][cell.row];
        if (tile.texture == 0) return;
        const bool inLayer = layerShown && wall.holds(column, row) && wall.keeps(backFace(tile));
        drawBlock(cell.x, cell.y, 0, tile, cell.column, !inLayer);
    });
}

namespace {

// The sky and the stars as they are drawn this frame; false, with the screen
// cleared, while nothing is collected and the sky is plain black.
bool backdropLayers(double camX, double camY, QuadLayer& sky, QuadLayer& stars)
{
    // With less flashing the layers take their new colour over many frames.
    static uint32_t shownSky = 0xFF000000u;
    static uint32_t shownStars = 0x7F000000u;
    if (skyColor == 0xFF000000u) {
        shownSky = 0xFF000000u;
        shownStars = 0x7F000000u;
        ZENT_CLS(0, 0, 0, 255);
        return false;
    }
    shownSky = assist.lessFlashing ? easeColour(shownSky, skyColor, skyEaseStep) : skyColor;
    shownStars = assist.lessFlashing ? easeColour(shownStars, starColor, skyEaseStep) : starColor;
    const float skyU = static_cast<float>(camX / 51200 + skyScroll);
    const float skyV = static_cast<float>(camY / 51200 + skyScroll);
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
    return true;
}

// The two layers exactly: the sky, then the stars added.
void drawBackdropQuads(const QuadLayer& sky, const QuadLayer& stars)
{
    const int32_t depthTest = backgroundBehindOccluders ? 1 : 0;
    for (const QuadLayer* layer : {&sky, &stars}) {
        const float(&c)[4][3] = layer->corners;
        ZENT_3DQUAD(c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0], c[2][1], c[2][2], c[3][0], c[3][1],
                    c[3][2], layer->texture, layer->frame, layer->mirrorX, layer->mirrorY, layer->repeatU,
                    layer->repeatV, layer->offsetU, layer->offsetV, layer == &sky ? 0 : 13, depthTest, layer->color);
    }
}

}  // namespace

void drawBackground(double camX, double camY, int32_t playerState)
{
    QuadLayer sky, stars;
    // NOTE: the two layers cover about the whole screen each, which on a
    // software renderer costs as much as everything else of the frame; in
    // one pass (the stars added as the sky is drawn) the pixels are touched
    // once instead of twice, with the same picture to a step of rounding.
    if (backdropLayers(camX, camY, sky, stars) && (engine.exactBackdrop != 0 || !drawLayeredQuads(sky, stars))) {
        drawBackdropQuads(sky, stars);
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

// The plane the wall layer keeps: the one most of the view's back faces lie
// in, the one it keeps already while that holds at least half as many; 0
// without faces it could keep.
float wallPlane(double camX, double camY)
{
    std::vector<std::pair<float, int32_t>> counts;
    forViewCells(camX, camY, [&counts](const ViewCell& cell, int64_t, int64_t) {
        const BackFace face = backFace(levelMap[cell.column][cell.row]);
        if (face.frame == -1 || (face.blend != 1 && face.blend != 8)) return;
        for (auto& [z, count] : counts) {
            if (z == face.z) {
                count++;
                return;
            }
        }
        counts.emplace_back(face.z, 1);
    });
    float best = 0;
    int32_t most = 0, kept = 0;
    for (auto [z, count] : counts) {
        if (count > most || (count == most && z < best)) best = z, most = count;
        if (wallLayer.built && z == wallLayer.planeZ) kept = count;
    }
    return kept > 0 && 2 * kept >= most ? wallLayer.planeZ : best;
}

// Whether the layer as drawn still shows the view: the same plane and
// window, the screen within its margin and every cell of the view it holds
// unchanged.
bool wallLayerFits(double camX, double camY, float plane)
{
    const WallLayer& wall = wallLayer;
    if (!wall.built || wall.planeZ != plane || !offscreenLayerCurrent(wall.picture)) return false;
    const OffscreenLayer& picture = wall.picture;
    const double reach = picture.margin - 1;
    if (std::fabs((roundToInt(camX) - wall.cameraX) * picture.scale) > reach ||
        std::fabs((roundToInt(camY) - wall.cameraY) * picture.scale) > reach) {
        return false;
    }
    bool same = true;
    forViewCells(camX, camY, [&](const ViewCell& cell, int64_t column, int64_t row) {
        if (same && wall.holds(column, row)) same = wall.face(column, row) == backFace(levelMap[cell.column][cell.row]);
    });
    return same;
}

// Draws the layer anew at the camera: the kept faces of every cell the
// picture reaches.
bool buildWallLayer(double camX, double camY, float plane)
{
    WallLayer& wall = wallLayer;
    wall.built = false;
    if (!beginOffscreenLayer(wall.picture, plane, wallLayerMargin)) return false;
    const OffscreenLayer& picture = wall.picture;
    const int32_t roundX = roundToInt(camX), roundY = roundToInt(camY);
    wall.cameraX = roundX;
    wall.cameraY = roundY;
    wall.planeZ = plane;
    // The picture's edges in units of the plane, from the camera; a cell
    // whose face reaches into it is drawn.
    const double left = -picture.originX / picture.scale, right = (picture.width - picture.originX) / picture.scale;
    const double top = (picture.originY - picture.height) / picture.scale, bottom = picture.originY / picture.scale;
    const double half = cellSize / 2.0;
    wall.firstColumn = static_cast<int64_t>(std::ceil((roundX + left - half) / cellSize));
    wall.firstRow = static_cast<int64_t>(std::ceil((roundY + top - half) / cellSize));
    wall.columns = static_cast<int64_t>(std::floor((roundX + right + half) / cellSize)) - wall.firstColumn + 1;
    wall.rows = static_cast<int64_t>(std::floor((roundY + bottom + half) / cellSize)) - wall.firstRow + 1;
    wall.faces.assign(static_cast<size_t>(wall.columns * wall.rows), BackFace{});
    wall.built = true;
    for (int64_t row = wall.firstRow; row < wall.firstRow + wall.rows; row++) {
        for (int64_t column = wall.firstColumn; column < wall.firstColumn + wall.columns; column++) {
            const TILE& tile = levelMap[wrapMapIndex(column)][wrapMapIndex(row)];
            const BackFace face = backFace(tile);
            wall.faces[static_cast<size_t>((row - wall.firstRow) * wall.columns + (column - wall.firstColumn))] = face;
            if (!wall.keeps(face)) continue;
            // The corners DRAWBLOCK gives the face, unblended.
            const float x = static_cast<float>(column * cellSize - roundX);
            const float y = static_cast<float>(row * cellSize - roundY);
            const float l = x - 16, r = x + 16, t = y - 16, b = y + 16, z = face.z;
            ZENT_3DQUAD(l, t, z, r, t, z, r, b, z, l, b, z, tile.texture, face.frame, 0, 0, 1, 1, 0, 0, 0, 0,
                        face.colour);
        }
    }
    endOffscreenLayer(wall.picture);
    return true;
}

// The backdrop and the wall layer over it, the sky only where the layer
// lets it be seen; false where the layer cannot be used (nothing drawn).
bool drawWithWallLayer(double camX, double camY, int32_t playerState)
{
    WallLayer& wall = wallLayer;
    if (!offscreenLayersAvailable()) return false;
    ZENT_CAMERA(0, 0, 0, 0, 0, 0, 0);
    const float plane = wallPlane(camX, camY);
    if (plane == 0) return false;
    if (!wallLayerFits(camX, camY, plane) && !buildWallLayer(camX, camY, plane)) return false;
    const OffscreenLayer& picture = wall.picture;
    const double shiftX = roundToInt(camX) - wall.cameraX, shiftY = roundToInt(camY) - wall.cameraY;
    // The view's cells, as far as the picture reaches.
    const double half = cellSize / 2.0;
    double left = viewCell(camX, camY, -11, 0).x - half, right = viewCell(camX, camY, 11, 0).x + half;
    double top = viewCell(camX, camY, 0, -6).y - half, bottom = viewCell(camX, camY, 0, 6).y + half;
    left = std::max(left, -picture.originX / picture.scale - shiftX);
    right = std::min(right, (picture.width - picture.originX) / picture.scale - shiftX);
    top = std::max(top, (picture.originY - picture.height) / picture.scale - shiftY);
    bottom = std::min(bottom, picture.originY / picture.scale - shiftY);
    QuadLayer sky, stars;
    if (!backdropLayers(camX, camY, sky, stars)) return false;
    // NOTE: in one pass with the sky and the stars: the walls' pixels are
    // touched once, not blended over the sky afterwards.
    PictureOver walls;
    ScreenRect inside;
    offscreenLayerPicture(picture, left, top, right, bottom, shiftX, shiftY, walls, inside);
    const std::vector<ScreenRect> within{inside};
    if (drawLayeredQuads(sky, stars, &within, &walls)) {
        // The sky alone round the view's cells.
        const int32_t width = picture.width - 2 * picture.margin, height = picture.height - 2 * picture.margin;
        const int32_t insideRight = inside.x + inside.width, insideTop = inside.y + inside.height;
        std::vector<ScreenRect> around;
        for (const ScreenRect& rect : {ScreenRect{0, 0, width, inside.y}, ScreenRect{0, insideTop, width, height - insideTop},
                                       ScreenRect{0, inside.y, inside.x, inside.height},
                                       ScreenRect{insideRight, inside.y, width - insideRight, inside.height}}) {
            if (rect.width > 0 && rect.height > 0) around.push_back(rect);
        }
        drawLayeredQuads(sky, stars, &around);
    } else {
        if (!drawLayeredQuads(sky, stars)) drawBackdropQuads(sky, stars);
        drawOffscreenLayer(picture, left, top, right, bottom, shiftX, shiftY);
    }
    skyScroll = advanceSkyScroll(skyScroll, playerState);
    wall.shown = true;
    wall.shownX = camX;
    wall.shownY = camY;
    return true;
}

}  // namespace

void drawLevelBackground(double camX, double camY, int32_t playerState, double tilt)
{
    wallLayer.shown = false;
    const bool behindMap = engine.exactBackdrop == 0 && skyColor != 0xFF000000u;
    if (!behindMap) {
        drawBackground(camX, camY, playerState);
        return;
    }
    // Untilted, the back faces lie parallel to the screen.
    if (tilt == 0 && drawWithWallLayer(camX, camY, playerState)) return;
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

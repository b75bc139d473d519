// tiles.cpp -- the tile sheet's cells: block faces, ladder, spikes, the ball's
// frames, the walker, the glowing ring, items and particles, 32 x 32 pixels
// each.
//
// The world starts without colour: blocks are cool slate with a pale crust,
// and everything the game tints (colour blocks, walkers, rings, extra lives)
// is drawn light and neutral so that the tint shows true. The ball carries the
// seven colours the player brings back.
#include <algorithm>
#include <cmath>

#include "media.h"

namespace {

constexpr float pi = 3.14159265358979f;

// The world's colours.
const Colour slate = rgb(0x646b80);
const Colour slateSide = rgb(0x474c5e);
const Colour crust = rgb(0xb4bea4);
const Colour wallBrick = rgb(0x2e2b39);
const Colour wallMortar = rgb(0x17151e);
const Colour hardBrick = rgb(0x7d8294);
const Colour wood = rgb(0xa88b68);
const Colour steel = rgb(0xaab4c8);
const Colour iron = rgb(0x535a6c);
const Colour gold = rgb(0xf0c040);
const Colour pearl = rgb(0xf4f1ea);
const Colour neutralLight = rgb(0xf2f2f2);
const Colour ink = rgb(0x14121c);

// The seven colours, in the game's order: red, orange, yellow, green, blue,
// dark blue, purple.
const Colour rainbow[7] = {rgb(0xe8413c), rgb(0xf59a2a), rgb(0xf8dc3a), rgb(0x4cc85a),
                           rgb(0x31a0f2), rgb(0x3a4fdc), rgb(0xb04ad8)};

Picture pixelCell(const std::function<Colour(int x, int y)>& f)
{
    Picture cell = makePicture(tileSize, tileSize);
    for (int y = 0; y < tileSize; y++) {
        for (int x = 0; x < tileSize; x++) pixelAt(cell, x, y) = f(x, y);
    }
    return cell;
}

// Smoothly shaded shapes with hard edges: 4 x 4 samples per pixel for the
// colour, then every pixel fully opaque or fully clear.
Picture smoothCell(const std::function<Colour(float x, float y)>& f)
{
    Picture cell = renderSmooth(tileSize, tileSize, 4, f);
    hardenAlpha(cell, 0.5f);
    return cell;
}

// Lambert shading of a sphere lit from the upper left, with a highlight.
struct SphereLight {
    float diffuse;    // 0..1
    float specular;   // 0..1
    float rim;        // 1 at the outline, 0 inside
};

SphereLight lightSphere(float dx, float dy, float radius)
{
    float nx = dx / radius, ny = dy / radius;
    float d2 = nx * nx + ny * ny;
    float nz = std::sqrt(std::max(0.0f, 1 - d2));
    const float lx = -0.48f, ly = -0.62f, lz = 0.62f;
    float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
    // Reflection of the light about the normal, seen from the front.
    float rz = 2 * (nx * lx + ny * ly + nz * lz) * nz - lz;
    float specular = std::pow(std::max(0.0f, rz), 24.0f);
    float rim = std::clamp((std::sqrt(d2) - 0.86f) / 0.14f, 0.0f, 1.0f);
    return {diffuse, specular, rim};
}

// Bevelled edge of a square face: +1 light edges (top, left), -1 dark edges
// (bottom, right), 0 inside; `depth` 0 for the outermost pixel ring.
int bevelSide(int x, int y, int width, int& depth)
{
    int l = x, t = y, r = tileSize - 1 - x, b = tileSize - 1 - y;
    int m = std::min({l, t, r, b});
    depth = m;
    if (m >= width) return 0;
    if (m == t && t <= r && t <= b) return 1;
    if (m == l && l <= b) return 1;
    return -1;
}

float grain(int x, int y, uint32_t seed)
{
    return fractalNoise(x / 5.0f, y / 5.0f, seed, 3) * 0.7f + hashNoise(x, y, seed + 7) * 0.3f;
}

// ---------------------------------------------------------------------------
// Blocks

Picture stoneFront(uint32_t seed)
{
    return pixelCell([&](int x, int y) {
        float n = grain(x, y, seed);
        // Lit from above: a little lighter at the top.
        Colour c = shade(slate, (0.86f + 0.26f * n) * (1.07f - 0.14f * y / 31.0f));
        float speck = hashNoise(x, y, seed + 9);
        if (speck > 0.94f) c = shade(c, 0.8f);
        else if (speck < 0.03f) c = shade(c, 1.14f);
        // Chiselled groove around an inner panel.
        bool grooveDark = (x == 4 && y >= 4 && y <= 27) || (y == 4 && x >= 4 && x <= 27);
        bool grooveLight = (x == 27 && y >= 5 && y <= 27) || (y == 27 && x >= 5 && x <= 27);
        if (grooveDark) c = shade(c, 0.74f);
        if (grooveLight) c = shade(c, 1.16f);
        int depth = 0;
        int side = bevelSide(x, y, 2, depth);
        if (side > 0) c = shade(c, depth == 0 ? 1.5f : 1.22f);
        if (side < 0) c = shade(c, depth == 0 ? 0.46f : 0.7f);
        return c;
    });
}

// A crack running down from the top edge, with a branch.
Picture crackedFront()
{
    Picture cell = stoneFront(31);
    const int path[][2] = {{19, 2}, {19, 3}, {18, 4}, {18, 5}, {17, 6}, {17, 7}, {18, 8}, {18, 9}, {17, 10},
                           {16, 11}, {16, 12}, {15, 13}, {15, 14}, {14, 15}, {14, 16}, {15, 17}, {15, 18},
                           {14, 19}, {13, 20}, {13, 21}, {19, 10}, {20, 11}, {21, 12}, {22, 13}, {22, 14},
                           {12, 22}, {11, 23}};
    for (auto& p : path) {
        setPixel(cell, p[0], p[1], shade(slate, 0.38f));
        Colour edge = pixelAt(cell, p[0] + 1, p[1]);
        setPixel(cell, p[0] + 1, p[1], shade(edge, 1.18f));
    }
    // A chipped corner, bottom right.
    for (int y = 24; y < tileSize; y++) {
        for (int x = 24; x < tileSize; x++) {
            int d = (tileSize - 1 - x) + (tileSize - 1 - y);
            if (d < 6) setPixel(cell, x, y, shade(slate, 0.5f + 0.04f * d));
            else if (d == 6) setPixel(cell, x, y, shade(slate, 1.3f));
        }
    }
    return cell;
}

// An ammonite in the stone.
Picture fossilFront()
{
    Picture cell = stoneFront(47);
    for (int y = 6; y < 27; y++) {
        for (int x = 6; x < 27; x++) {
            float dx = x + 0.5f - 16, dy = y + 0.5f - 16;
            float r = std::hypot(dx, dy);
            if (r > 8.5f) continue;
            float a = std::atan2(dy, dx);
            // Spiral r = k * e^(b * a): distance to the nearest turn.
            float turn = std::log(std::max(r, 0.5f) / 1.2f) / 0.28f - a;
            float phase = turn / (2 * pi) - std::floor(turn / (2 * pi));
            Colour c = pixelAt(cell, x, y);
            c = mix(c, rgb(0xa9adb9), 0.55f);
            if (phase < 0.22f) c = shade(slate, 0.55f);
            else if (phase < 0.36f) c = shade(rgb(0xa9adb9), 1.15f);
            if (r > 7.6f) c = shade(slate, 0.62f);
            setPixel(cell, x, y, c);
        }
    }
    return cell;
}

Picture bricksFront()
{
    return pixelCell([](int x, int y) {
        int row = y / 8;
        int shift = (row % 2) ? 8 : 0;
        int bx = (x + shift) % 16, by = y % 8;
        int brick = (x + shift) / 16 + row * 3;
        float n = grain(x, y, 77) * 0.2f + hashNoise(brick, row, 78) * 0.14f;
        Colour c = shade(hardBrick, 0.85f + n);
        if (by == 7 || bx == 15) return shade(hardBrick, 0.36f);           // mortar
        if (by == 0 || bx == 0) c = shade(c, 1.32f);                        // lit edges
        if (by == 6 || bx == 14) c = shade(c, 0.68f);                       // shaded edges
        int depth = 0;
        int side = bevelSide(x, y, 1, depth);
        if (side > 0) c = shade(c, 1.25f);
        if (side < 0) c = shade(hardBrick, 0.3f);
        return c;
    });
}

// Top faces: the front edge is the last row, the back edge the first. The
// game shows them squashed to half their height or less, so the mottling is
// drawn taller than wide.
Picture crustTop(uint32_t seed)
{
    Picture cell = pixelCell([&](int x, int y) {
        float mottle = fractalNoise(x / 5.0f, y / 9.0f, seed, 3);
        float fine = hashNoise(x, y, seed + 1);
        Colour c = shade(crust, (0.86f + 0.22f * mottle + 0.05f * fine) * (0.9f + 0.12f * y / 31.0f));
        if (y >= tileSize - 2) c = shade(c, y == tileSize - 1 ? 1.26f : 1.12f);   // lit front lip
        if (y == tileSize - 3) c = shade(c, 0.9f);
        if (y == 0) c = shade(c, 0.82f);
        if (x == 0 || x == tileSize - 1) c = shade(c, 0.92f);
        return c;
    });
    // Small tufts: a light blade over a shadow, scattered on a loose grid.
    for (int gy = 0; gy < 7; gy++) {
        for (int gx = 0; gx < 8; gx++) {
            if (hashNoise(gx, gy, seed + 2) < 0.45f) continue;
            int x = gx * 4 + static_cast<int>(hashNoise(gx, gy, seed + 3) * 4);
            int y = 2 + gy * 4 + static_cast<int>(hashNoise(gx, gy, seed + 4) * 3);
            if (x < 1 || x > tileSize - 2 || y > tileSize - 5) continue;
            setPixel(cell, x, y, shade(pixelAt(cell, x, y), 1.2f));
            setPixel(cell, x, y + 1, shade(pixelAt(cell, x, y + 1), 1.1f));
            setPixel(cell, x, y + 2, shade(pixelAt(cell, x, y + 2), 0.78f));
        }
    }
    return cell;
}

Picture pebbledTop()
{
    Picture cell = crustTop(13);
    const float pebbles[][3] = {{7, 9, 2.2f}, {22, 20, 2.6f}, {13, 24, 1.6f}, {26, 7, 1.8f}, {5, 22, 1.4f}};
    for (auto& p : pebbles) {
        for (int y = 0; y < tileSize; y++) {
            for (int x = 0; x < tileSize; x++) {
                float dx = x + 0.5f - p[0], dy = y + 0.5f - p[1];
                if (std::hypot(dx, dy * 1.3f) > p[2]) continue;
                SphereLight l = lightSphere(dx, dy * 1.3f, p[2]);
                setPixel(cell, x, y, shade(rgb(0xc8ccd6), 0.55f + 0.55f * l.diffuse + 0.4f * l.specular));
            }
        }
    }
    return cell;
}

Picture flowerTop()
{
    Picture cell = crustTop(17);
    const int flowers[][2] = {{8, 8}, {20, 13}, {12, 22}, {25, 25}, {27, 5}};
    for (auto& f : flowers) {
        int x = f[0], y = f[1];
        setPixel(cell, x, y, rgb(0xfff6c8));
        setPixel(cell, x - 1, y, rgb(0xf4f4f4));
        setPixel(cell, x + 1, y, rgb(0xf4f4f4));
        setPixel(cell, x, y - 1, rgb(0xf4f4f4));
        setPixel(cell, x, y + 1, rgb(0xdadde6));
    }
    return cell;
}

// The pad under the start (ring) and under a checkpoint (diamond).
Picture padTop(bool checkpoint)
{
    Picture cell = crustTop(checkpoint ? 23 : 19);
    for (int y = 0; y < tileSize; y++) {
        for (int x = 0; x < tileSize; x++) {
            float dx = x + 0.5f - 16, dy = y + 0.5f - 16;
            float d = checkpoint ? (std::fabs(dx) + std::fabs(dy)) : std::hypot(dx, dy);
            Colour c = pixelAt(cell, x, y);
            if (d < 13 && d >= 10.5f) c = d < 11.5f ? rgb(0x59607a) : rgb(0xdfe4ee);
            else if (d < 10.5f && d >= 9.5f) c = rgb(0x3f4558);
            else if (d < 9.5f) c = mix(rgb(0xf8f8ff), rgb(0x9aa6c4), std::clamp(d / 9.5f, 0.0f, 1.0f));
            if (checkpoint && d < 4.5f) c = rgb(0xffffff);
            if (!checkpoint && d < 3) c = rgb(0xffffff);
            pixelAt(cell, x, y) = c;
        }
    }
    return cell;
}

// Side and bottom faces: darker, with the same edge all round so that it reads
// the same however the face is turned.
Picture stoneSide()
{
    return pixelCell([](int x, int y) {
        float n = grain(x, y, 91);
        Colour c = shade(slateSide, 0.84f + 0.3f * n);
        float speck = hashNoise(x, y, 92);
        if (speck > 0.94f) c = shade(c, 0.8f);
        int m = std::min({x, y, tileSize - 1 - x, tileSize - 1 - y});
        if (m == 0) c = shade(slateSide, 0.5f);
        else if (m == 1) c = shade(c, 1.12f);
        return c;
    });
}

Picture backWall()
{
    return pixelCell([](int x, int y) {
        int row = y / 8;
        int shift = (row % 2) ? 8 : 0;
        int bx = (x + shift) % 16, by = y % 8;
        int brick = (x + shift) / 16 + row * 3;
        if (by == 7 || bx == 15) return wallMortar;
        float n = grain(x, y, 55) * 0.16f + hashNoise(brick, row, 56) * 0.16f;
        Colour c = shade(wallBrick, 0.88f + n);
        if (by == 0) c = shade(c, 1.2f);
        if (by == 6) c = shade(c, 0.8f);
        return c;
    });
}

Picture ladder()
{
    return pixelCell([](int x, int y) {
        bool rail = (x >= 5 && x <= 8) || (x >= 23 && x <= 26);
        int ry = (y + 6) % 8;
        bool rung = x > 8 && x < 23 && ry <= 2;
        if (rail) {
            int i = x <= 8 ? x - 5 : x - 23;
            const float s[4] = {1.3f, 1.05f, 0.85f, 0.55f};
            float n = 0.92f + 0.12f * hashNoise(x, y / 3, 61);
            return shade(wood, s[i] * n);
        }
        if (rung) {
            const float s[3] = {1.25f, 0.95f, 0.6f};
            return shade(wood, s[ry] * (0.94f + 0.1f * hashNoise(x / 3, y, 62)));
        }
        return Colour{};
    });
}

// Dormant colour block: light frame and a sparse lattice, clear between, so it
// reads as not solid yet; the tint makes it the block's colour.
Picture dormantBlock()
{
    return pixelCell([](int x, int y) {
        int m = std::min({x, y, tileSize - 1 - x, tileSize - 1 - y});
        int depth = 0;
        int side = bevelSide(x, y, 3, depth);
        if (m == 0) return rgb(0x9a9a9a);
        if (m <= 2) {
            float v = side > 0 ? 1.0f : 0.8f;
            if (m == 2) v -= 0.1f;
            return shade(neutralLight, v);
        }
        // Corner studs.
        if ((x == 4 || x == 27) && (y == 4 || y == 27)) return rgb(0xffffff);
        // Diamond lattice.
        int u = (x + y) % 8, v = (x - y + 64) % 8;
        if ((u == 0 || v == 0) && m >= 5) {
            bool cross = u == 0 && v == 0;
            return cross ? rgb(0xffffff) : rgb(0xb8b8b8);
        }
        return Colour{};
    });
}

// Spikes pointing up; the other directions are turned copies.
Picture spikesUp()
{
    return smoothCell([](float x, float y) {
        if (y >= 27) {
            float v = y < 28 ? 1.35f : (y >= 31 ? 0.45f : 0.85f);
            if (x < 1) v *= 1.1f;
            return shade(rgb(0x767e92), v);
        }
        float local = std::fmod(x, 8.0f);
        float half = 4 * (y - 3) / 24.0f;   // half width at this height
        if (y < 3 || std::fabs(local - 4) > half) return Colour{};
        float across = (local - 4) / std::max(half, 0.01f);   // -1 .. 1
        float v = across < 0 ? 1.25f - 0.3f * (across + 1) : 0.62f - 0.2f * across;
        if (y < 7 && std::fabs(across) < 0.5f) v = 1.5f;
        if (std::fabs(across) > 0.78f) v *= 0.72f;
        return shade(steel, v);
    });
}

// ---------------------------------------------------------------------------
// The ball

enum class Eyes { open, down, up, none, squeezed, closed, happy, crossed };

struct BallPose {
    float ringTurn = 0;     // in segments
    Eyes eyes = Eyes::open;
    float squashX = 1, squashY = 1;
    float blur = 0;         // in segments
    float dim = 1;
    float lift = 0;
};

Colour ringColour(float angle, float turn)
{
    float segment = angle / (2 * pi) * 7 - turn;
    segment -= 7 * std::floor(segment / 7);
    return rainbow[static_cast<int>(segment) % 7];
}

bool inEllipse(float x, float y, float cx, float cy, float rx, float ry)
{
    float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1;
}

// The ball's colour at (x, y) of its 32 x 32 cell (clear outside).
Colour ballColour(float x, float y, const BallPose& pose)
{
    const float cx = 15.5f, cy = 16.5f - pose.lift;
    const float radius = 14.7f;
    {
        float dx = (x - cx) / pose.squashX, dy = (y - cy + (1 - pose.squashY) * radius) / pose.squashY;
        float d = std::hypot(dx, dy);
        if (d > radius) return Colour{};
        SphereLight light = lightSphere(dx, dy, radius);
        float angle = std::atan2(dy, dx);
        Colour base;
        if (d > 9.6f) {
            if (pose.blur > 0) {
                base = {};
                for (int i = 0; i < 8; i++) {
                    Colour s = ringColour(angle, pose.ringTurn + pose.blur * (i / 7.0f - 0.5f));
                    base.r += s.r / 8;
                    base.g += s.g / 8;
                    base.b += s.b / 8;
                }
                base.a = 1;
            } else {
                base = ringColour(angle, pose.ringTurn);
            }
            if (d < 10.6f) base = shade(base, 0.62f);   // seam between face and ring
        } else {
            base = pearl;
        }
        Colour c = shade(base, (0.56f + 0.6f * light.diffuse) * pose.dim);
        c = mix(c, rgb(0xffffff), light.specular * 0.85f);
        c = mix(c, shade(base, 0.42f), light.rim * 0.8f);

        // Eyes on the face, looking the way the ball heads (right).
        float ex1 = cx + 2.6f, ex2 = cx + 7.4f, ey = cy - 2.5f;
        float fx = x, fy = y;
        switch (pose.eyes) {
        case Eyes::open:
        case Eyes::down:
        case Eyes::up: {
            float shift = pose.eyes == Eyes::down ? 2.2f : pose.eyes == Eyes::up ? -2.2f : 0;
            for (float ex : {ex1, ex2}) {
                if (inEllipse(fx, fy, ex, ey + shift, 1.7f, 2.7f)) {
                    c = ink;
                    if (inEllipse(fx, fy, ex - 0.5f, ey + shift - 1.0f, 0.65f, 0.8f)) c = rgb(0xffffff);
                }
            }
            break;
        }
        case Eyes::squeezed:
            // > <
            for (float ex : {ex1, ex2}) {
                float side = ex == ex1 ? 1.0f : -1.0f;
                float ax = (fx - ex) * side;
                if (std::fabs(fy - ey) <= 2.2f && std::fabs(ax - 0.9f + std::fabs(fy - ey) * 0.8f) < 0.65f) c = ink;
            }
            break;
        case Eyes::closed:
            for (float ex : {ex1, ex2}) {
                if (std::fabs(fy - ey - 0.5f) < 0.6f && std::fabs(fx - ex) < 1.9f) c = ink;
            }
            break;
        case Eyes::happy:
            for (float ex : {ex1, ex2}) {
                float r = std::hypot(fx - ex, fy - ey - 1.0f);
                if (std::fabs(r - 1.8f) < 0.6f && fy < ey + 1.0f) c = ink;
            }
            break;
        case Eyes::crossed:
            for (float ex : {ex1, ex2}) {
                float ax = fx - ex, ay = fy - ey;
                if (std::fabs(ax) < 2.1f && std::fabs(ay) < 2.1f &&
                    (std::fabs(ax - ay) < 0.7f || std::fabs(ax + ay) < 0.7f))
                    c = ink;
            }
            break;
        case Eyes::none:
            // The back of the ball: a stitched seam.
            if (d < 9.6f && std::fabs(dx) < 0.6f && std::fmod(std::fabs(dy) + 0.5f, 3.0f) < 1.6f)
                c = shade(pearl, 0.55f);
            break;
        }
        c.a = 1;
        return c;
    }
}

Picture ball(const BallPose& pose)
{
    return smoothCell([&](float x, float y) { return ballColour(x, y, pose); });
}

// ---------------------------------------------------------------------------
// Walker, items and effects

Picture walker(int step)
{
    const Colour body = rgb(0xf0f0f0);
    return smoothCell([&](float x, float y) {
        // Feet: the front foot forward on step 0, the back one on step 1.
        float frontX = step == 0 ? 22.0f : 19.0f, backX = step == 0 ? 9.0f : 12.0f;
        float frontY = step == 0 ? 28.8f : 28.2f, backY = step == 0 ? 28.2f : 28.8f;
        for (float fx : {backX, frontX}) {
            float fy = fx == frontX ? frontY : backY;
            if (inEllipse(x, y, fx, fy, 4.2f, 2.6f)) {
                float v = y < fy - 1 ? 0.8f : 0.55f;
                if (!inEllipse(x, y, fx, fy, 3.4f, 1.9f)) v = 0.35f;
                return shade(body, v);
            }
        }
        float bob = step == 0 ? 0.0f : 0.7f;
        float cx = 15.5f, cy = 19.5f + bob;
        if (y > 27.5f + bob || !inEllipse(x, y, cx, cy, 12.5f, 11.5f)) return Colour{};
        SphereLight light = lightSphere(x - cx, (y - cy) * 1.08f, 12.5f);
        Colour c = shade(body, 0.42f + 0.7f * light.diffuse);
        c = mix(c, rgb(0xffffff), light.specular * 0.7f);
        // A darker belly band and spots on the back.
        if (y > 24.5f + bob) c = shade(c, 0.68f);
        for (auto s : {std::array<float, 3>{9.5f, 13.0f, 2.0f}, {14.0f, 10.0f, 1.6f}, {7.5f, 19.0f, 1.5f}}) {
            if (inEllipse(x, y, s[0], s[1] + bob, s[2], s[2])) c = shade(c, 0.7f);
        }
        if (!inEllipse(x, y, cx, cy, 11.6f, 10.6f)) c = shade(body, 0.36f);
        // Eye, looking ahead (right).
        if (inEllipse(x, y, 21.5f, 15.5f + bob, 3.6f, 4.4f)) {
            c = rgb(0xffffff);
            if (inEllipse(x, y, 23.0f, 15.8f + bob, 1.7f, 2.6f)) c = ink;
            if (!inEllipse(x, y, 21.5f, 15.5f + bob, 2.9f, 3.7f)) c = shade(body, 0.4f);
        }
        c.a = 1;
        return c;
    });
}

Picture glowRing()
{
    return pixelCell([](int x, int y) {
        float d = std::hypot(x + 0.5f - 16, y + 0.5f - 16);
        float v = std::exp(-std::pow((d - 10.5f) / 2.6f, 2.0f));
        if (v < 0.12f) return Colour{};
        return shade(rgb(0xffffff), 0.18f + 0.82f * v);
    });
}

Picture key()
{
    return smoothCell([](float x, float y) {
        auto goldShade = [](float v) { return ramp({rgb(0x5a3208), rgb(0xb07418), gold, rgb(0xfff0a0)}, v); };
        float bowX = 9.5f, bowY = 16.0f;
        float d = std::hypot(x - bowX, y - bowY);
        bool bow = d <= 7.0f && d >= 3.0f;
        bool shaft = x >= 14.5f && x <= 29.0f && y >= 14.2f && y <= 17.8f;
        bool tooth1 = x >= 21.5f && x <= 24.0f && y > 17.8f && y <= 22.5f;
        bool tooth2 = x >= 26.0f && x <= 29.0f && y > 17.8f && y <= 21.0f;
        if (!(bow || shaft || tooth1 || tooth2)) return Colour{};
        float v = 0.62f;
        if (bow) {
            SphereLight l = lightSphere(x - bowX, y - bowY, 7.0f);
            v = 0.28f + 0.75f * l.diffuse + 0.4f * l.specular;
            if (d > 6.2f || d < 3.7f) v *= 0.55f;
        } else {
            float t = (y - 14.2f) / 3.6f;
            v = shaft ? 0.95f - 0.6f * t : 0.5f;
            if (y < 15.0f) v = 1.0f;
            if (tooth1 || tooth2) v = x < 23 || (x >= 26 && x < 27.2f) ? 0.7f : 0.45f;
        }
        Colour c = goldShade(std::clamp(v, 0.0f, 1.0f));
        c.a = 1;
        return c;
    });
}

Picture exitDoor()
{
    return smoothCell([](float x, float y) {
        float cx = 15.5f, archY = 14.0f;
        auto insideArch = [&](float r) {
            if (y >= archY) return std::fabs(x - cx) <= r;
            return std::hypot(x - cx, y - archY) <= r;
        };
        if (y > 31.5f || !insideArch(12.8f)) return Colour{};
        if (y > 29.5f) return shade(rgb(0x8d93a6), y > 30.5f ? 0.55f : 1.1f);   // threshold
        if (!insideArch(9.6f)) {
            // Golden frame, lit from the upper left.
            float a = std::atan2(y - archY, x - cx);
            float v = 0.75f + 0.35f * std::cos(a + 2.3f);
            if (!insideArch(12.0f) || insideArch(10.4f)) v *= 0.6f;
            Colour c = ramp({rgb(0x6a3e0c), rgb(0xc08420), gold, rgb(0xfff2b0)}, std::clamp(v * 0.8f, 0.0f, 1.0f));
            c.a = 1;
            return c;
        }
        // Light pouring out.
        float g = std::hypot((x - cx) / 9.6f, (y - 20.0f) / 14.0f);
        Colour c = ramp({rgb(0xffffff), rgb(0xfff6c0), rgb(0xffd470), rgb(0xf09a38)}, std::clamp(g * 0.9f, 0.0f, 1.0f));
        // A sparkle in the middle.
        float sx = std::fabs(x - cx), sy = std::fabs(y - 19.0f);
        if ((sx < 0.6f && sy < 5) || (sy < 0.6f && sx < 3.5f)) c = rgb(0xffffff);
        c.a = 1;
        return c;
    });
}

bool insideHeart(float x, float y, float scale)
{
    // (u^2 + v^2 - 1)^3 - u^2 v^3 <= 0, with v upwards; its middle sits near v = 0.1.
    float u = (x - 15.5f) / scale, v = (16.6f - y) / scale + 0.1f;
    float a = u * u + v * v - 1;
    return a * a * a - u * u * v * v * v <= 0;
}

Picture heart()
{
    return smoothCell([](float x, float y) {
        if (!insideHeart(x, y, 10.6f)) return Colour{};
        SphereLight l = lightSphere(x - 12.5f, y - 12.0f, 17.0f);
        Colour c = shade(neutralLight, 0.5f + 0.6f * l.diffuse);
        c = mix(c, rgb(0xffffff), l.specular);
        if (!insideHeart(x, y, 9.4f)) c = shade(neutralLight, 0.42f);
        c.a = 1;
        return c;
    });
}

Picture spikeBall()
{
    return smoothCell([](float x, float y) {
        float dx = x - 16, dy = y - 16;
        float d = std::hypot(dx, dy);
        float a = std::atan2(dy, dx);
        if (d <= 9.0f) {
            SphereLight l = lightSphere(dx, dy, 9.0f);
            Colour c = shade(iron, 0.4f + 0.9f * l.diffuse);
            c = mix(c, rgb(0xffffff), l.specular * 0.9f);
            c = mix(c, shade(iron, 0.3f), l.rim);
            c.a = 1;
            return c;
        }
        // Eight spikes.
        float sector = a / (2 * pi) * 8 + 0.5f;
        float local = sector - std::floor(sector) - 0.5f;   // -0.5 .. 0.5 across a spike
        float halfWidth = 0.42f * (15.6f - d) / 7.0f;
        if (d > 15.6f || std::fabs(local) > halfWidth) return Colour{};
        float v = local < 0 ? 1.2f : 0.6f;
        if (std::fabs(local) > halfWidth * 0.7f) v *= 0.75f;
        if (d > 13.5f) v = 1.4f;
        return shade(steel, v);
    });
}

Picture starBurst()
{
    return pixelCell([](int x, int y) {
        float dx = x + 0.5f - 16, dy = y + 0.5f - 16;
        float d = std::hypot(dx, dy);
        float a = std::atan2(dy, dx);
        // Four long rays on the axes, four short ones between.
        float longRay = std::pow(std::fabs(std::cos(2 * a)), 18.0f);
        float shortRay = std::pow(std::fabs(std::sin(2 * a)), 18.0f);
        float reach = std::max(longRay * 15.5f, shortRay * 9.5f);
        float core = std::max(0.0f, 1 - d / 5.0f);
        float v = std::max(core, d < reach ? 1 - d / (reach + 1.0f) : 0.0f);
        if (v < 0.08f) return Colour{};
        Colour c = mix(rgb(0xc8c0a8), rgb(0xffffff), std::clamp(v * 1.6f, 0.0f, 1.0f));
        return shade(c, 0.55f + 0.45f * std::min(1.0f, v * 2));
    });
}

Picture dot()
{
    return smoothCell([](float x, float y) {
        float dx = x - 16, dy = y - 16;
        float d = std::hypot(dx, dy);
        if (d > 7.6f) return Colour{};
        if (d > 6.7f) return rgb(0x6e6a78);
        SphereLight l = lightSphere(dx, dy, 6.7f);
        Colour c = shade(pearl, 0.55f + 0.55f * l.diffuse);
        return mix(c, rgb(0xffffff), l.specular);
    });
}

}  // namespace

// ---------------------------------------------------------------------------
// The colours' shapes

// Each colour has a shape of its own, so that colours that look alike to a
// player still differ: a white figure in a dark rim that reads on every tint,
// sky and wall, and at half size in the HUD. The shapes differ in outline,
// not only in size, so they stay apart when blurred by a small view.
bool insideSymbol(int colour, float x, float y)
{
    const float dx = x - 16, dy = y - 16;
    switch (colour) {
        case 0: {   // red: a triangle pointing up
            const float top = 3, bottom = 28;
            if (y < top || y > bottom) return false;
            return std::fabs(dx) <= (y - top) / (bottom - top) * 14;
        }
        case 1: {   // orange: a ring
            const float r = std::hypot(dx, dy);
            return r >= 6 && r <= 13.5f;
        }
        case 2: {   // yellow: a five-pointed star, a point upwards
            const float outer = 13.5f, inner = 6;
            const float sy = dy - 1;
            const float r = std::hypot(dx, sy);
            if (r > outer) return false;
            const float sector = 2 * pi / 5, half = sector / 2;
            float a = std::atan2(dx, -sy);
            a = std::fabs(a - sector * std::round(a / sector));   // 0 at a point, half between two
            // Inside the edge from a point to the notch beside it.
            const float qx = inner * std::cos(half), qy = inner * std::sin(half);
            const float ux = r * std::cos(a), uy = r * std::sin(a);
            return (qx - outer) * uy - qy * (ux - outer) >= 0;
        }
        case 3:   // green: a plus
            return (std::fabs(dx) <= 4.5f && std::fabs(dy) <= 13.5f) ||
                   (std::fabs(dy) <= 4.5f && std::fabs(dx) <= 13.5f);
        case 4:   // blue: an hourglass
            return std::fabs(dy) <= 13 && std::fabs(dx) <= std::fabs(dy) + 1;
        case 5:   // dark blue: a crescent opening to the upper right
            return std::hypot(dx, dy) <= 13.5f && std::hypot(dx - 7, dy + 5) > 11;
        default: {   // purple: a saltire
            const float reach = std::max(std::fabs(dx), std::fabs(dy));
            return reach <= 12 && (std::fabs(dx - dy) <= 6.5f || std::fabs(dx + dy) <= 6.5f);
        }
    }
}

Picture colourSymbol(int colour)
{
    return smoothCell([colour](float x, float y) {
        if (insideSymbol(colour, x, y)) return rgb(0xffffff);
        // The rim: two pixels round the figure.
        for (int k = 0; k < 16; k++) {
            const float a = k * pi / 8;
            for (float r : {1.0f, 2.0f}) {
                if (insideSymbol(colour, x + r * std::cos(a), y + r * std::sin(a))) return ink;
            }
        }
        return Colour{};
    });
}

std::vector<Picture> makeTileCells()
{
    std::vector<Picture> cells(tileCells, makePicture(tileSize, tileSize));
    cells[0] = pebbledTop();
    cells[1] = crustTop(11);
    cells[2] = padTop(false);
    cells[3] = padTop(true);
    cells[4] = flowerTop();
    cells[7] = stoneSide();
    cells[10] = crackedFront();
    cells[11] = stoneFront(29);
    cells[12] = fossilFront();
    cells[13] = bricksFront();
    cells[15] = backWall();
    cells[17] = ladder();
    cells[18] = dormantBlock();
    Picture spikes = spikesUp();
    cells[20] = spikes;
    cells[21] = rotateQuarter(spikes, 2);
    cells[22] = rotateQuarter(spikes, 3);
    cells[23] = rotateQuarter(spikes, 1);

    cells[25] = ball({});
    cells[26] = ball({.ringTurn = -1.0f / 3});
    cells[27] = ball({.ringTurn = -2.0f / 3});
    cells[28] = ball({.eyes = Eyes::down});
    cells[29] = ball({.eyes = Eyes::up});
    cells[30] = ball({.eyes = Eyes::none});
    cells[31] = ball({.ringTurn = 0.5f, .eyes = Eyes::none, .lift = 1});
    cells[32] = ball({.ringTurn = -0.5f, .eyes = Eyes::none, .lift = -1});
    cells[33] = ball({.ringTurn = 0.25f, .eyes = Eyes::squeezed, .blur = 1.4f});
    cells[34] = ball({.eyes = Eyes::closed});
    cells[35] = ball({.eyes = Eyes::happy});
    cells[36] = ball({.eyes = Eyes::crossed, .squashX = 1.04f, .squashY = 0.9f, .dim = 0.8f});

    cells[39] = walker(0);
    cells[40] = walker(1);
    cells[41] = glowRing();
    cells[42] = key();
    cells[43] = exitDoor();
    cells[44] = heart();
    cells[45] = spikeBall();
    cells[46] = starBurst();
    cells[47] = dot();
    for (int colour = 0; colour < 7; colour++) cells[firstSymbolCell + colour] = colourSymbol(colour);
    return cells;
}

Picture makeIcon(int size)
{
    // The ball, smooth at the desktop's icon sizes.
    return renderSmooth(size, size, 4, [size](float x, float y) {
        return ballColour(x * tileSize / size, y * tileSize / size + 0.5f, BallPose{.eyes = Eyes::happy});
    });
}

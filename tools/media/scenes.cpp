// scenes.cpp -- the title pictures: the title scene (a floating piece of a
// level under the black sky, the seven colour orbs above the ball) and the two
// layers of the ending (the world in colour again). The title scene is drawn
// from the tile cells the way the game draws its map: boxes seen almost
// head-on through a perspective camera.
#include <algorithm>
#include <array>
#include <cmath>

#include "media.h"
#include "scene.h"

namespace {

constexpr float pi = 3.14159265358979f;

const uint32_t orbColours[7] = {0xFF0000, 0xFF7F00, 0xFFFF00, 0x00FF00, 0x009FFF, 0x0000DF, 0xFF00FF};

}  // namespace

// ---------------------------------------------------------------------------
// The scene renderer

Scene makeScene(int width, int height, int ss, float vanishX, float vanishY, float unitScale)
{
    Scene scene;
    scene.width = width;
    scene.height = height;
    scene.ss = ss;
    scene.vanishX = vanishX;
    scene.vanishY = vanishY;
    scene.unitScale = unitScale;
    scene.colour = makePicture(width * ss, height * ss);
    scene.depth.assign(static_cast<size_t>(width) * ss * height * ss, 1e30f);
    return scene;
}

static std::array<float, 2> project(const Scene& scene, Vec3 p)
{
    float f = sceneCameraDistance / (sceneCameraDistance + p.z);
    return {(scene.vanishX + scene.unitScale * p.x * f) * scene.ss, (scene.vanishY + scene.unitScale * p.y * f) * scene.ss};
}

void drawSceneQuad(Scene& scene, const Vec3 corners[4], const Picture& texture, Colour colour, SceneBlend blend)
{
    std::array<float, 2> s[4];
    for (int i = 0; i < 4; i++) s[i] = project(scene, corners[i]);
    // Homography from the unit square (corner 1 at u = 0, v = 0, corner 2 at
    // u = 1, corner 3 at u = v = 1, corner 4 at v = 1) to the screen.
    float x0 = s[0][0], y0 = s[0][1], x1 = s[1][0], y1 = s[1][1], x2 = s[2][0], y2 = s[2][1], x3 = s[3][0], y3 = s[3][1];
    double a, b, c, d, e, f, g, h;
    double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    if (std::fabs(sx) < 1e-9 && std::fabs(sy) < 1e-9) {
        a = x1 - x0; b = x3 - x0; c = x0;
        d = y1 - y0; e = y3 - y0; f = y0;
        g = 0; h = 0;
    } else {
        double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        double den = dx1 * dy2 - dx2 * dy1;
        if (std::fabs(den) < 1e-12) return;
        g = (sx * dy2 - dx2 * sy) / den;
        h = (dx1 * sy - sx * dy1) / den;
        a = x1 - x0 + g * x1; b = x3 - x0 + h * x3; c = x0;
        d = y1 - y0 + g * y1; e = y3 - y0 + h * y3; f = y0;
    }
    // Inverse of [[a b c][d e f][g h 1]].
    double A = e - f * h, B = c * h - b, C = b * f - c * e;
    double D = f * g - d, E = a - c * g, F = c * d - a * f;
    double G = d * h - e * g, H = b * g - a * h, I = a * e - b * d;
    if (std::fabs(I) < 1e-12 && std::fabs(G) < 1e-12 && std::fabs(H) < 1e-12) return;

    float minX = std::min({x0, x1, x2, x3}), maxX = std::max({x0, x1, x2, x3});
    float minY = std::min({y0, y1, y2, y3}), maxY = std::max({y0, y1, y2, y3});
    int ix0 = std::max(0, static_cast<int>(std::floor(minX))), ix1 = std::min(scene.colour.width - 1, static_cast<int>(std::ceil(maxX)));
    int iy0 = std::max(0, static_cast<int>(std::floor(minY))), iy1 = std::min(scene.colour.height - 1, static_cast<int>(std::ceil(maxY)));
    for (int py = iy0; py <= iy1; py++) {
        for (int px = ix0; px <= ix1; px++) {
            double X = px + 0.5, Y = py + 0.5;
            double w = G * X + H * Y + I;
            if (std::fabs(w) < 1e-12) continue;
            double u = (A * X + B * Y + C) / w, v = (D * X + E * Y + F) / w;
            if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
            int tx = std::min(texture.width - 1, static_cast<int>(u * texture.width));
            int ty = std::min(texture.height - 1, static_cast<int>(v * texture.height));
            Colour t = pixelAt(texture, tx, ty);
            if (t.a < 0.5f) continue;
            // The point on the quad (a parallelogram in space) and its depth.
            float z = static_cast<float>(corners[0].z + u * (corners[1].z - corners[0].z) + v * (corners[3].z - corners[0].z));
            size_t at = static_cast<size_t>(py) * scene.colour.width + px;
            Colour& out = scene.colour.pixels[at];
            Colour lit = tint(t, colour);
            if (blend == SceneBlend::add) {
                if (z > scene.depth[at]) continue;
                float k = lit.a;
                Colour sum = {std::min(1.0f, out.r * out.a + lit.r * k), std::min(1.0f, out.g * out.a + lit.g * k),
                              std::min(1.0f, out.b * out.a + lit.b * k), 1};
                float strength = std::max({sum.r, sum.g, sum.b});
                if (out.a <= 0) {
                    // Light on nothing: keep it as its own colour, opaque only where bright.
                    if (strength < 0.1f) continue;
                    out = {sum.r, sum.g, sum.b, std::min(1.0f, strength * 2.2f)};
                } else {
                    out = sum;
                }
                continue;
            }
            if (z > scene.depth[at]) continue;
            if (lit.a >= 0.999f) {
                out = {lit.r, lit.g, lit.b, 1};
                scene.depth[at] = z;
            } else {
                blendPixel(scene.colour, px, py, lit);
            }
        }
    }
}

void drawSceneSprite(Scene& scene, const Picture& texture, float x, float y, float z, float size, float angle,
                     Colour colour, SceneBlend blend, bool mirror)
{
    float half = size / 2;
    float ca = std::cos(angle * pi / 180), sa = std::sin(angle * pi / 180);
    const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    Vec3 p[4];
    for (int i = 0; i < 4; i++) {
        float cx = mirror ? -corners[i][0] : corners[i][0], cy = corners[i][1];
        p[i] = {x + cx * ca - cy * sa, y + cx * sa + cy * ca, z};
    }
    drawSceneQuad(scene, p, texture, colour, blend);
}

void drawSceneBlock(Scene& scene, const std::vector<Picture>& cells, float x, float y, const BlockFaces& faces, Colour colour)
{
    float left = x - 16, right = x + 16, top = y - 16, bottom = y + 16;
    float back = faces.depth / 2 + 100, front = -faces.depth / 2 + 100;
    auto quad = [&](int frame, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        if (frame < 0) return;
        const Vec3 p[4] = {a, b, c, d};
        drawSceneQuad(scene, p, cells[frame], colour, SceneBlend::normal);
    };
    quad(faces.back, {left, top, back}, {right, top, back}, {right, bottom, back}, {left, bottom, back});
    if (top > 0) quad(faces.top, {right, top, back}, {left, top, back}, {left, top, front}, {right, top, front});
    if (top < 0) quad(faces.bottom, {right, bottom, back}, {left, bottom, back}, {left, bottom, front}, {right, bottom, front});
    if (left > 0) quad(faces.left, {left, bottom, back}, {left, top, back}, {left, top, front}, {left, bottom, front});
    if (right < 0) quad(faces.right, {right, top, back}, {right, bottom, back}, {right, bottom, front}, {right, top, front});
    quad(faces.front, {left, top, front}, {right, top, front}, {right, bottom, front}, {left, bottom, front});
}

// Draws a small map given as text rows, with the game's characters for ground
// ("#", "%", "H"), spikes ("M") and ladders ("="); faces between neighbouring
// solid blocks are hidden. Cell (column c, row r) has its centre at
// (c * 32 - cameraX, r * 32 - cameraY).
void drawSceneMap(Scene& scene, const std::vector<Picture>& cells, const std::vector<std::string>& rows, float cameraX,
                  float cameraY, uint32_t seed)
{
    auto at = [&](int c, int r) -> char {
        if (r < 0 || r >= static_cast<int>(rows.size()) || c < 0 || c >= static_cast<int>(rows[r].size())) return ' ';
        return rows[r][c];
    };
    auto solid = [](char ch) { return ch == '#' || ch == '%' || ch == 'H' || ch == 'M'; };
    auto depthOf = [](char ch) { return ch == '%' ? 128.0f : ch == 'M' ? 43.0f : 64.0f; };
    for (int r = 0; r < static_cast<int>(rows.size()); r++) {
        for (int c = 0; c < static_cast<int>(rows[r].size()); c++) {
            char ch = at(c, r);
            float x = c * 32 - cameraX, y = r * 32 - cameraY;
            if (ch == '=') {
                drawSceneSprite(scene, cells[17], x, y, 101, 32, 0, rgb(0xffffff), SceneBlend::normal, false);
                continue;
            }
            if (!solid(ch)) continue;
            BlockFaces faces;
            faces.depth = depthOf(ch);
            if (ch == 'M') {
                faces.back = faces.front = 20;
                drawSceneBlock(scene, cells, x, y, faces, rgb(0xffffff));
                drawSceneSprite(scene, cells[20], x, y, 101, 32, 0, rgb(0xffffff), SceneBlend::normal, false);
                continue;
            }
            float variant = hashNoise(c, r, seed);
            faces.top = variant < 0.12f ? 4 : variant > 0.9f ? 0 : 1;
            faces.front = ch == 'H' ? 13 : (variant > 0.45f && variant < 0.53f) ? 10 : (variant > 0.8f && variant < 0.86f) ? 12 : 11;
            faces.bottom = faces.left = faces.right = 7;
            char above = at(c, r - 1), below = at(c, r + 1), leftN = at(c - 1, r), rightN = at(c + 1, r);
            if (above == 'x') faces.top = 2;
            if (above == '+') faces.top = 3;
            // Neighbours of equal or greater depth hide the touching faces.
            if (solid(above) && above != 'M' && depthOf(above) >= faces.depth) faces.top = -1;
            if (solid(below) && depthOf(below) >= faces.depth) faces.bottom = -1;
            if (solid(leftN) && depthOf(leftN) >= faces.depth) faces.left = -1;
            if (solid(rightN) && depthOf(rightN) >= faces.depth) faces.right = -1;
            drawSceneBlock(scene, cells, x, y, faces, rgb(0xffffff));
        }
    }
}

Picture finishScene(const Scene& scene)
{
    Picture picture = shrink(scene.colour, scene.ss);
    hardenAlpha(picture, 0.5f);
    return picture;
}

// ---------------------------------------------------------------------------

namespace {

// Frame pixels per world unit at depth 0, so that front faces (depth 68) come
// out at one pixel per unit, 32 pixels a cell.
constexpr float titleUnitScale = (sceneCameraDistance + 68) / sceneCameraDistance;

Picture titleScene(const std::vector<Picture>& cells)
{
    Scene scene = makeScene(320, 200, 4, 160, 24, titleUnitScale);
    const std::vector<std::string> island = {
        "             ",
        "       M     ",
        "  #########  ",
        "   #######   ",
        "    ##=##    ",
    };
    // The island's top edge lies 76 units below the camera, so its top faces show.
    const float cameraX = 6 * 32, cameraY = 2 * 32 - 16 - 76;
    drawSceneMap(scene, cells, island, cameraX, cameraY, 5);
    auto cellX = [&](float c) { return c * 32 - cameraX; };
    auto cellY = [&](float r) { return r * 32 - cameraY; };

    // The exit door on the right, spikes before it, a walker heading for the
    // ball, a row of dots.
    drawSceneSprite(scene, cells[43], cellX(9), cellY(1), 101, 32, 0, rgb(0xffffff), SceneBlend::normal, false);
    drawSceneSprite(scene, cells[39], cellX(2.9f), cellY(1) + 1, 98, 32, 0, rgb(0xffffff), SceneBlend::normal, false);
    for (int i = 0; i < 3; i++)
        drawSceneSprite(scene, cells[47], cellX(5.4f + i * 0.75f), cellY(0.85f), 101, 24, 0, rgb(0xffffff), SceneBlend::normal, false);
    // The ball in mid-jump, turning.
    drawSceneSprite(scene, cells[28], cellX(4.3f), cellY(0.6f), 98, 32, 18, rgb(0xffffff), SceneBlend::normal, false);

    // The seven colour orbs in a flat arc over the island, glowing.
    for (int i = 0; i < 7; i++) {
        float a = pi * (1.1f + 0.8f * i / 6.0f);
        float ox = 6.0f + std::cos(a) * 4.5f, oy = 1.15f + std::sin(a) * 1.65f;
        Colour colour = rgb(orbColours[i]);
        drawSceneSprite(scene, cells[41], cellX(ox), cellY(oy), 101, 34, 0, colour, SceneBlend::add, false);
        drawSceneSprite(scene, cells[41], cellX(ox), cellY(oy), 101, 20, 0, mix(colour, rgb(0xffffff), 0.55f), SceneBlend::add, false);
    }
    Picture picture = finishScene(scene);
    // The island fades into the dark below, where the menu is written.
    for (int y = 0; y < picture.height; y++) {
        float t = std::clamp((y - 128) / 72.0f, 0.0f, 1.0f);
        float f = 1 - 0.75f * t * t * (3 - 2 * t);
        for (int x = 0; x < picture.width; x++) {
            Colour& c = pixelAt(picture, x, y);
            if (c.a > 0) c = shade(c, f);
        }
    }
    return picture;
}

// The ending's layers are drawn squashed by the game (0.95 x 0.6 and
// 0.9 x 0.55 of their size), so they are designed in screen units and sampled
// through that squash: shapes come out round on the screen.
Picture endingLayer(float unitsPerPixelX, float unitsPerPixelY, const std::function<Colour(float x, float y)>& screen)
{
    const float halfW = 160 * unitsPerPixelX, halfH = 100 * unitsPerPixelY;
    Picture picture = renderSmooth(320, 200, 3, [&](float px, float py) {
        return screen(px * unitsPerPixelX - halfW, py * unitsPerPixelY - halfH);
    });
    hardenAlpha(picture, 0.5f);
    return picture;
}

float smoothstep(float edge0, float edge1, float x)
{
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Soft round cloud made of a few overlapping circles; returns 0..1 cover and
// the shading through `light`.
float cloud(float x, float y, float cx, float cy, float size, float& light)
{
    const float puffs[][3] = {{-1.0f, 0.25f, 0.55f}, {-0.35f, -0.2f, 0.75f}, {0.4f, -0.05f, 0.68f}, {1.05f, 0.3f, 0.5f}, {0.0f, 0.35f, 0.6f}};
    float best = 0;
    light = 0;
    for (auto& p : puffs) {
        float dx = (x - cx) / size - p[0], dy = (y - cy) / size - p[1];
        float d = std::hypot(dx, dy) / p[2];
        if (d < 1 && 1 - d > best) {
            best = 1 - d;
            light = std::clamp(0.75f - dy / p[2] * 0.45f - dx / p[2] * 0.15f, 0.0f, 1.0f);
        }
    }
    if ((y - cy) / size > 0.55f) return 0;   // flat bottoms
    return best > 0 ? 1 : 0;
}

Picture endingFarLayer()
{
    const Colour bands[7] = {rgb(0xff3b3b), rgb(0xff9a2a), rgb(0xffe53a), rgb(0x4fd65a), rgb(0x35a8ff), rgb(0x3f52e6), rgb(0xb24de0)};
    return endingLayer(0.9f, 0.55f, [&](float x, float y) {
        Colour c{};
        // Distant blue hills along the bottom, tapering out at the sides.
        float taper = 1 - smoothstep(104, 140, std::fabs(x));
        float hill = 40 - taper * (20 + 7 * std::sin(x * 0.045f + 1.3f) + 4 * std::sin(x * 0.11f));
        if (y > hill && taper > 0.02f) {
            c = shade(rgb(0x8a9ae6), 0.86f + 0.14f * std::sin(x * 0.045f + 1.3f));
            if (y < hill + 1.6f) c = rgb(0xc8d0ff);
            c.a = 1;
        }
        // The rainbow.
        float r = std::hypot(x, y - 44);
        if (y < 44 && r > 54 && r < 89) {
            int band = std::clamp(static_cast<int>((89 - r) / 5), 0, 6);
            c = bands[band];
            c.a = 1;
        }
        // The sun, upper left, with its rays.
        float sun = std::hypot(x + 108, y + 28);
        if (sun < 12) {
            c = mix(rgb(0xffffff), rgb(0xfff1a0), smoothstep(4, 12, sun));
            c.a = 1;
        } else if (sun < 18) {
            float a = std::atan2(y + 28, x + 108);
            if (std::fmod(a / (2 * pi) * 12 + 12, 1.0f) < 0.4f && sun < 16.5f) {
                c = rgb(0xfff3b8);
                c.a = 1;
            }
        }
        // Clouds at the rainbow's feet and a few small ones.
        float light = 0;
        const float clouds[][3] = {{-72, 40, 14}, {72, 40, 14}, {40, -42, 7}, {-40, -38, 6}, {112, -18, 8}};
        for (auto& k : clouds) {
            if (cloud(x, y, k[0], k[1], k[2], light) > 0) {
                c = mix(rgb(0xbcd0f0), rgb(0xffffff), light);
                c.a = 1;
            }
        }
        return c;
    });
}

float hillLine(float x)
{
    float taper = 1 - smoothstep(116, 150, std::fabs(x));
    return 30 - taper * (24 + 5 * std::sin(x * 0.05f) + 3 * std::sin(x * 0.13f + 2));
}

Picture endingMidLayer()
{
    const Colour canopy[6] = {rgb(0xff4a4a), rgb(0xff9d33), rgb(0xffd93a), rgb(0x2fb84e), rgb(0x3aa0ff), rgb(0xb457e6)};
    return endingLayer(0.95f, 0.6f, [&](float x, float y) {
        Colour c{};
        float taper = 1 - smoothstep(116, 150, std::fabs(x));
        // A far row of hills, then the near one.
        float backHill = 30 - taper * (34 + 6 * std::sin(x * 0.035f + 2.5f));
        if (y > backHill && taper > 0.03f) {
            c = shade(rgb(0x6ccf80), 0.84f + 0.1f * std::sin(x * 0.035f + 2.5f));
            if (y < backHill + 1.5f) c = rgb(0xb0f2a8);
            c.a = 1;
        }
        float front = hillLine(x);
        if (y > front && taper > 0.03f) {
            c = shade(rgb(0x45bc50), 0.9f + 0.08f * std::sin(x * 0.05f));
            if (y < front + 1.5f) c = rgb(0xa2f290);
            // Flowers in every colour.
            float fx = std::floor(x / 6), fy = std::floor(y / 4);
            float h = hashNoise(static_cast<int>(fx), static_cast<int>(fy), 404);
            if (h > 0.8f && std::fabs(x - (fx + 0.5f) * 6) < 1.1f && std::fabs(y - (fy + 0.5f) * 4) < 1.1f)
                c = canopy[static_cast<int>(h * 100) % 6];
            c.a = 1;
        }
        // Small round trees along the near hills.
        for (int i = 0; i < 11; i++) {
            float tx = -125 + i * 25.0f + 5 * std::sin(i * 2.7f);
            if (std::fabs(tx) > 128) continue;
            float ground = hillLine(tx) + 2;
            float size = 5 + 1.5f * std::fabs(std::sin(i * 1.9f));
            float ty = ground - size - 4;
            if (std::fabs(x - tx) < 1.0f && y > ty && y < ground) {
                c = rgb(0x7a5536);
                c.a = 1;
            }
            float d = std::hypot(x - tx, y - ty);
            if (d < size) {
                Colour leaf = canopy[(i * 5) % 6];
                float l = std::clamp(0.8f - (x - tx) / size * 0.3f - (y - ty) / size * 0.45f, 0.2f, 1.1f);
                c = shade(leaf, 0.6f + 0.45f * l);
                if (d > size - 1.0f) c = shade(leaf, 0.55f);
                c.a = 1;
            }
        }
        // A band of clouds hides where the land ends below.
        float light = 0;
        for (int i = 0; i < 10; i++) {
            float kx = -140 + i * 31.0f, ky = 51 + 2 * std::sin(i * 1.7f);
            if (cloud(x, y, kx, ky, 14, light) > 0) {
                c = mix(rgb(0xc8d8f4), rgb(0xffffff), light);
                c.a = 1;
            }
        }
        return c;
    });
}

}  // namespace

std::vector<Picture> makeTitleFrames(const std::vector<Picture>& cells)
{
    return {titleScene(cells), endingMidLayer(), endingFarLayer()};
}

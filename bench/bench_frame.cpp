// bench_frame -- one frame of the heaviest picture the game makes, drawn
// through the engine's own routines: the sky and stars, 299 map cells of 8
// quads each (ZENT_3DQUAD), 40 queued sprites (ZENT_SPRITE, ZENT_DRAWSPRITES),
// 300 particles (ZENT_DRAWPARTICLES) and the HUD with a pop-up message
// (ZENT_PRINT, ZENT_RENDER). Beside it, in the same run, the same quads with
// the same textures, colours, blending and depth test drawn as a few batched
// vertex arrays: the least this renderer can do for that picture.
//
// Runs at 640 x 400 and 1280 x 800 on the display in DISPLAY (Xvfb with Mesa
// here). Prints "name: value unit" lines; the last is "ratio:", the engine's
// frame time over the batched one at the size where that is worst.
#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/engine_state.h"
#include "engine/core/numbers.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/text.h"
#include "engine/graphics/texture.h"
#include "engine/platform/image.h"

namespace {

// ---------------------------------------------------------------- the scene

struct MapQuad {
    float corner[4][3];  // engine units, corners 1..4
    int32_t frame;
    uint32_t color;
};

struct Sprite {
    float x, y, z;
    int32_t frame, sortKey;
};

struct HudText {
    float x, y;
    std::string text;
    float size;
    int32_t centred;
    uint32_t color;
};

struct Scene {
    // These four are slots in the engine's textures table, as upload returns them, not OpenGL
    // names. Both frames look up the OpenGL name through the slot.
    int32_t tiles = 0, space = 0, actors = 0, sparks = 0;
    std::vector<MapQuad> map;
    std::vector<Sprite> sprites;
    std::vector<HudText> hud;
};

constexpr float cameraLean = -30;

// Tiles of 32 x 32 with a soft transparent rim, so that blending and the
// alpha test have work to do.
Image* tileSheet()
{
    Image* image = createImage(256, 256);
    for (int y = 0; y < 256; y++) {
        for (int x = 0; x < 256; x++) {
            // Cells are numbered row by row, 8 to a row. Pixel (40, 70) is in cell 2 * 8 + 1 = 17
            // at cx 8, cy 6, so edge is 6 and the pixel is opaque. Only the outermost ring is
            // clear, and the ring inside it is half transparent.
            int cell = (y / 32) * 8 + x / 32, cx = x % 32, cy = y % 32;
            int edge = std::min(std::min(cx, 31 - cx), std::min(cy, 31 - cy));
            uint32_t alpha = edge == 0 ? 0 : edge == 1 ? 0x80 : 0xFF;
            uint32_t r = (cell * 37) & 255, g = (cell * 91 + cx * 4) & 255, b = (cell * 53 + cy * 4) & 255;
            setImagePixel(image, x, y, alpha << 24 | r << 16 | g << 8 | b);
        }
    }
    return image;
}

// Takes over the image and releases it, so a caller can pass a freshly made one and must not use
// it afterwards. The engine's bgraTextures and textureFilter have to be set and an OpenGL context
// current before this runs.
int32_t upload(Image* image, uint32_t cellWidth, uint32_t cellHeight)
{
    int32_t texture = ZENT_FREETEXTURE();
    TEXTURE& slot = textures[texture];
    GLUPLOADTEXTURE(slot.glName, image, 0, engine.bgraTextures, engine.textureFilter);
    slot.width = static_cast<uint32_t>(image->width);
    slot.height = static_cast<uint32_t>(image->height);
    releaseImage(image);
    ZENT_SETTEXTUREFRAMESIZE(texture, cellWidth, cellHeight, -999);
    return texture;
}

Image* noise(int32_t size, uint32_t seed, bool sparse)
{
    Image* image = createImage(size, size);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            // The multiplication wraps at 32 bits, so a given seed yields the same picture in each
            // run. The top byte serves as the grey value. With sparse set, only values 241 to 255
            // are opaque, 15 in 256.
            seed = seed * 1664525u + 1013904223u;
            uint32_t value = seed >> 24;
            uint32_t alpha = sparse ? (value > 240 ? 0xFF : 0) : 0xFF;
            setImagePixel(image, x, y, alpha << 24 | value << 16 | value << 8 | value);
        }
    }
    return image;
}

// A round spark for the particles and a ball for the sprites.
Image* disc(int32_t size, uint32_t color)
{
    Image* image = createImage(size, size);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            // Adding 0.5 measures from the pixel's centre, which keeps the disc symmetric for even
            // sizes. At size 8, pixel (3, 3) has d * d = 0.03125 and alpha 247, while corner (0,
            // 0) has d of about 1.24 and alpha 0. The alpha byte of the colour passed in is
            // dropped.
            double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
            double d = std::sqrt(dx * dx + dy * dy) / (size / 2.0);
            uint32_t alpha = d >= 1 ? 0 : static_cast<uint32_t>(roundToInt(255 * (1 - d * d)));
            setImagePixel(image, x, y, alpha << 24 | (color & 0xFFFFFFu));
        }
    }
    return image;
}

// The map as DRAWMAP draws its worst case: every one of the 23 x 13 cells a
// non-solid box showing all six faces, an item with its shadow.
void buildMap(Scene& scene)
{
    for (int dy = 6; dy >= -6; dy--) {
        for (int dx = -11; dx <= 11; dx++) {
            const float x = static_cast<float>(dx * 32 + 5), y = static_cast<float>(dy * 32 - 7);
            const float left = x - 16, right = x + 16, top = y - 16, bottom = y + 16;
            const float back = 116, front = 84;
            // The largest sum is 22 + 36 = 58, which wraps to 18. Box frames stay within 0 to 39
            // and so never coincide with tiles 44 and 47, which the items and HUD icons use.
            const int32_t frame = ((dx + 11) + (dy + 6) * 3) % 40;
            const uint32_t color = 0xFFFFFFFFu;
            // The back face comes first and the front last, so that the front's translucent rim
            // blends over what lies behind it. The second quad is the shadow: flat, just above the
            // cell's bottom, black at half alpha. The third is the item, upright at depth 101.
            auto add = std::vector<MapQuad>{
                {{{left, top, back}, {right, top, back}, {right, bottom, back}, {left, bottom, back}}, frame, color},
                {{{left + 4, bottom - 1, 92}, {right - 4, bottom - 1, 92}, {right - 4, bottom - 1, 108},
                  {left + 4, bottom - 1, 108}}, 47, 0x80000000u},
                {{{left + 4, top + 4 - 5, 101}, {right - 4, top + 4 - 5, 101}, {right - 4, bottom - 4 - 5, 101},
                  {left + 4, bottom - 4 - 5, 101}}, 47, color},
                {{{right, top, back}, {left, top, back}, {left, top, front}, {right, top, front}}, frame, color},
                {{{right, bottom, back}, {left, bottom, back}, {left, bottom, front}, {right, bottom, front}}, frame,
                 color},
                {{{left, bottom, back}, {left, top, back}, {left, top, front}, {left, bottom, front}}, frame, color},
                {{{right, top, back}, {right, bottom, back}, {right, bottom, front}, {right, top, front}}, frame, color},
                {{{left, top, front}, {right, top, front}, {right, bottom, front}, {left, bottom, front}}, frame, color},
            };
            scene.map.insert(scene.map.end(), add.begin(), add.end());
        }
    }
}

// Needs a current context, because each upload creates an OpenGL texture. The scene is built once
// and then only read, so both kinds of frame draw from the same data.
void buildScene(Scene& scene)
{
    scene.tiles = upload(tileSheet(), 32, 32);
    scene.space = upload(noise(256, 7, false), 256, 256);
    scene.actors = upload(disc(32, 0xFF40A0FFu), 32, 32);
    scene.sparks = upload(disc(8, 0xFFFFE080u), 8, 8);
    buildMap(scene);
    for (int i = 0; i < 40; i++) {
        // The remainders keep x within -150 to 149, y within -90 to 89 and the keys within 90 to
        // 100. Sprite 1, for example, lands at (-97, -61) with key 97.
        scene.sprites.push_back({static_cast<float>((i * 53) % 300 - 150), static_cast<float>((i * 29) % 180 - 90), 0,
                                 0, 90 + (i * 7) % 11});
    }
    const std::string letters = "ROYGBDP";
    scene.hud = {{-110, -99, "LEVEL\r\n12", 0.5f, 1, 0xFFFFFFFFu},
                 {-60, -99, "SCORE\r\n1234567", 0.5f, 1, 0xFFFFFFFFu},
                 {0, -99, "ITEMS\r\n[        ]", 0.5f, 1, 0xFFFFFFFFu}};
    for (size_t i = 0; i < letters.size(); i++) {
        scene.hud.push_back({0, -99, " \r\n" + std::string(i, ' ') + letters[i] + std::string(7 - i, ' '), 0.5f, 1,
                             0xFF000000u | static_cast<uint32_t>(0x305070 * (i + 1))});
    }
    scene.hud.push_back({60, -99, "TIME\r\n1:02.08", 0.5f, 1, 0xFFFFFFFFu});
    scene.hud.push_back({116, -98, "x123", 0.5f, 0, 0xFFFFFFFFu});
    scene.hud.push_back({116, -87, "x3", 0.5f, 0, 0xFFFFFFFFu});
    scene.hud.push_back({0, -5, "You have got the KEY\r\nNow find the EXIT DOOR", 0.75f, 1, 0xFFFFFFFFu});
}

// The particles of a few bursts; all live through the measured frames.
void startParticles(const Scene& scene)
{
    // Clearing first keeps the count at 300, since main calls this again for each window size.
    ZENT_CLEARPARTICLES();
    for (int i = 0; i < 300; i++) {
        double angle = i * 2.399;
        // The two remainders give 15 starting points with 20 particles each; particle 7 starts at
        // (0, 0). The angle advances by about 137.5 degrees per particle, which spreads the
        // directions evenly.
        ZENT_PARTICLE(static_cast<float>((i % 5) * 60 - 120), static_cast<float>((i % 3) * 40 - 40), 0, scene.sparks, 1.5f,
                      1.5f, 0, 0, 0, 0, 1000000, static_cast<float>(std::cos(angle) * 0.01),
                      static_cast<float>(std::sin(angle) * 0.01), 0, 0, noGround, static_cast<float>(i * 13), 0, 0, 0,
                      13, 255, 200, 120, 255, 0, "");
    }
}

// Shared by engineFrame, buildBatches and batchedFrame. The eye-space batches hold positions
// worked out under this camera, so all three have to use the same one.
void setCamera() { ZENT_CAMERA(0, 0, 10, cameraLean, 0, 0, 0); }

// ------------------------------------------------------- the engine's frame

void engineFrame(const Scene& scene)
{
    ZENT_CLS(0, 0, 0, 255);
    setCamera();
    // The texture repeats, scroll, blend mode and depth flag here and in the next call are written
    // out again in buildBatches. A change to one has to be made in the other, or the two frames no
    // longer show the same picture.
    ZENT_3DQUAD(-1100, -1000, 1200, 1100, -1000, 1200, 1100, 1000, 1300, -1100, 1000, 1200, scene.space, 0, 0, 0, 2, 4,
                0.1f, 0.2f, 0, 0, 0xFF203040u);
    ZENT_3DQUAD(-700, -600, 600, 700, -600, 600, 700, 600, 600, -700, 600, 600, scene.space, 0, 1, 1, 1, 2, -0.1f, -0.2f,
                13, 0, 0xFF406080u);
    for (const MapQuad& q : scene.map) {
        ZENT_3DQUAD(q.corner[0][0], q.corner[0][1], q.corner[0][2], q.corner[1][0], q.corner[1][1], q.corner[1][2],
                    q.corner[2][0], q.corner[2][1], q.corner[2][2], q.corner[3][0], q.corner[3][1], q.corner[3][2],
                    scene.tiles, q.frame, 0, 0, 1, 1, 0, 0, 1, 1, q.color);
    }
    for (const Sprite& s : scene.sprites) {
        ZENT_SPRITE(s.x, s.y, s.z, scene.actors, s.frame, s.sortKey, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0xFFFFFFFFu, 0);
    }
    ZENT_DRAWSPRITES(0, 0);
    ZENT_DRAWPARTICLES(0, 0);
    for (const HudText& t : scene.hud) {
        ZENT_PRINT(t.x, t.y, 0, t.text, t.size, t.size, t.centred, 1, t.color, -1, 0, 0);
    }
    ZENT_RENDER(111, -95, 0, 0, 0, scene.tiles, 47, 0, 0.5f, 0.5f, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0xFFFFFFFFu, 0);
    ZENT_RENDER(110, -85, 0, 0, 0, scene.tiles, 44, 0, 0.5f, 0.5f, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0xFFFF8080u, 0);
    // The frame sync draws what is queued before the frame is shown.
    flushQuadBatch();
    // Waits until the drawing is complete. Without it the clock would stop once the commands were
    // handed over, and the rest of the work would be charged to the batched frame that follows.
    glFinish();
}

// ------------------------------------------------------ the batched frame

struct Vertex {
    // Position, texture coordinates and colour are interleaved, and batchedFrame passes
    // sizeof(Vertex) as the stride for all three. The colour bytes must stay in the order r, g, b,
    // a, because glColorPointer reads them in memory order.
    float x, y, z;
    float u, v;
    uint8_t r, g, b, a;
};

// One draw call: quads sharing texture, blend mode, depth test and frame of reference.
struct Batch {
    // buildBatches fills the fields by position, so their order matters. alphaTest is last and is
    // left out of those lists, which keeps it true unless it is changed afterwards.
    int32_t texture = 0;
    int32_t blend = 0;
    bool depthTest = false;
    bool eyeSpace = false;  // positions already in the camera's frame
    GLint wrap = GL_CLAMP;
    std::vector<Vertex> vertices;
    // Off for layers of an opaque repeated texture, which it could throw
    // nothing away from (the engine leaves it out there too).
    bool alphaTest = true;
};

void addQuad(Batch& batch, const float p[4][3], const double uv[4][2], uint32_t color)
{
    for (int i = 0; i < 4; i++) {
        // The colour is packed as alpha, red, green, blue from the top byte down, and the casts
        // keep only the low byte. 0xFF406080 becomes r 0x40, g 0x60, b 0x80, a 0xFF.
        batch.vertices.push_back({p[i][0], p[i][1], p[i][2], static_cast<float>(uv[i][0]), static_cast<float>(uv[i][1]),
                                  static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                                  static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 24)});
    }
}

// The cell's corners, as the engine works them out, in the order top-left,
// top-right, bottom-right, bottom-left.
void cellUv(int32_t texture, int32_t frame, double uv[4][2])
{
    CellCoords cell = cellCoords(textures[texture], frame);
    const double values[4][2] = {{cell.u0, cell.v0}, {cell.u1, cell.v0}, {cell.u1, cell.v1}, {cell.u0, cell.v1}};
    std::copy(&values[0][0], &values[0][0] + 8, &uv[0][0]);
}

// A quad of w x h around an eye-space centre, turned by `angle` (engine
// degrees, clockwise), as ZENT_RENDER draws one facing the viewer.
void addFacingQuad(Batch& batch, const float eye[3], float w, float h, float angle, const double uv[4][2],
                   uint32_t color)
{
    // The sign is turned because a positive angle in this rotation runs counter-clockwise with y
    // pointing up. With angle 90 and an 8 x 8 quad, the top-left offset (-4, 4) moves to (4, 4), a
    // clockwise quarter turn.
    const double radians = -angle * M_PI / 180, c = std::cos(radians), s = std::sin(radians);
    const float offsets[4][2] = {{-w / 2, h / 2}, {w / 2, h / 2}, {w / 2, -h / 2}, {-w / 2, -h / 2}};
    float p[4][3];
    for (int i = 0; i < 4; i++) {
        p[i][0] = eye[0] + static_cast<float>(offsets[i][0] * c - offsets[i][1] * s);
        p[i][1] = eye[1] + static_cast<float>(offsets[i][0] * s + offsets[i][1] * c);
        p[i][2] = eye[2];
    }
    addQuad(batch, p, uv, color);
}

void toEye(const float modelview[16], float x, float y, float z, float eye[3])
{
    for (int row = 0; row < 3; row++) {
        // OpenGL stores matrices by column, so the elements of one row lie 4 apart and the
        // translation starts at 12. The point's fourth coordinate is taken as 1.
        eye[row] = modelview[row] * x + modelview[4 + row] * y + modelview[8 + row] * z + modelview[12 + row];
    }
}

std::vector<Batch> buildBatches(const Scene& scene)
{
    // The camera is set first so that the matrix read back is the one the frames use. Geometry,
    // particles and font must be ready by now: the vertices are fixed here, and a later change to
    // any of them would not show in the batches.
    setCamera();
    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    const float cz = engine.cameraZ;
    std::vector<Batch> batches;

    auto worldQuad = [&](Batch& batch, const float corner[4][3], const double uv[4][2], uint32_t color) {
        float p[4][3];
        for (int i = 0; i < 4; i++) {
            // Engine y points down and z grows away from the viewer, while OpenGL's y points up
            // and its view runs along negative z. With cz at about -241.42, the corner (-11, -23,
            // 84) becomes (-11, 23, -325.42).
            p[i][0] = corner[i][0];
            p[i][1] = -corner[i][1];
            p[i][2] = cz - corner[i][2];
        }
        addQuad(batch, p, uv, color);
    };

    // Sky and stars: the whole texture scrolled and repeated.
    Batch sky{scene.space, 0, false, false, GL_REPEAT, {}};
    const float skyCorners[4][3] = {{-1100, -1000, 1200}, {1100, -1000, 1200}, {1100, 1000, 1300}, {-1100, 1000, 1200}};
    // Each range is the scroll plus the repeats: u runs from 0.1 to 0.1 + 2. The stars below are
    // mirrored both ways, so their u runs backwards, from -0.1 + 1 = 0.9 down to -0.1.
    const double skyUv[4][2] = {{0.1, 0.2}, {2.1, 0.2}, {2.1, 4.2}, {0.1, 4.2}};
    worldQuad(sky, skyCorners, skyUv, 0xFF203040u);
    Batch stars{scene.space, 13, false, false, GL_REPEAT, {}};
    const float starCorners[4][3] = {{-700, -600, 600}, {700, -600, 600}, {700, 600, 600}, {-700, 600, 600}};
    const double starUv[4][2] = {{0.9, 1.8}, {-0.1, 1.8}, {-0.1, -0.2}, {0.9, -0.2}};
    worldQuad(stars, starCorners, starUv, 0xFF406080u);
    sky.alphaTest = stars.alphaTest = !textureOpaque(textures[scene.space].glName);
    // The list copies both batches, so their alphaTest has to be settled before this.
    batches.insert(batches.end(), {sky, stars});

    Batch map{scene.tiles, 1, true, false, GL_CLAMP, {}};
    for (const MapQuad& q : scene.map) {
        double uv[4][2];
        cellUv(scene.tiles, q.frame, uv);
        worldQuad(map, q.corner, uv, q.color);
    }
    batches.push_back(map);

    // Sprites in key order (stable), centred, 32 x 32.
    std::vector<Sprite> ordered = scene.sprites;
    // Forty sprites share 11 keys, so ties are common: sprites 0 and 11 both have key 90. A plain
    // sort could swap such pairs and change which one is blended on top.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Sprite& a, const Sprite& b) { return a.sortKey < b.sortKey; });
    Batch actors{scene.actors, 1, false, false, GL_REPEAT, {}};
    for (const Sprite& s : ordered) {
        double uv[4][2];
        cellUv(scene.actors, s.frame, uv);
        const float corner[4][3] = {{s.x - 16, s.y - 16, s.z}, {s.x + 16, s.y - 16, s.z}, {s.x + 16, s.y + 16, s.z},
                                    {s.x - 16, s.y + 16, s.z}};
        worldQuad(actors, corner, uv, 0xFFFFFFFFu);
    }
    batches.push_back(actors);

    // Particles face the viewer: eye-space centres with unturned offsets.
    Batch sparks{scene.sparks, 13, false, true, GL_REPEAT, {}};
    for (int32_t i = particleSlots - 1; i >= 0; i--) {
        const PARTICLE& p = particles[i];
        if (!p.active) continue;
        float eye[3];
        // The centre gets the same change of sign and depth as in worldQuad, then the camera. The
        // quad's offsets are added only afterwards, so it faces the viewer although the camera
        // leans.
        toEye(modelview, p.x, -p.y, cz - p.z, eye);
        double uv[4][2];
        cellUv(scene.sparks, p.frame, uv);
        addFacingQuad(sparks, eye, 8 * p.sizeX, 8 * p.sizeY, p.angle, uv, p.color);
    }
    batches.push_back(sparks);

    // HUD glyphs from the small font: 16 x 24 units per glyph, 9 apart, scaled.
    Batch text{smallFontTexture, 1, false, true, GL_CLAMP, {}};
    for (const HudText& t : scene.hud) {
        for (const TextLine& line : layoutText(t.text, t.x, t.y, t.size, t.size, t.centred)) {
            float origin[3];
            toEye(modelview, static_cast<float>(line.x), static_cast<float>(line.y), cz, origin);
            for (size_t k = 0; k < line.text.size(); k++) {
                // The cast keeps bytes above 127 from turning negative. Characters below the space
                // are not drawn, but they still take up a place because k counts them. 'K' is 75,
                // so i is 43: column 11, row 2, with u 0.6875 and v 0.1875.
                const int i = static_cast<uint8_t>(line.text[k]) - 32;
                if (i < 0) continue;
                const double u = (i % 16) / 16.0, v = (i / 16) * 0.09375;
                // The cell ends 0.002 short of its full 0.0625 by 0.09375, which keeps the glyph's
                // edge from picking up its neighbour.
                const double uv[4][2] = {{u, v}, {u + 0.0605, v}, {u + 0.0605, v + 0.09175}, {u, v + 0.09175}};
                // For size 0.5 and k = 2, left is 0.5 * (18 - 4) = 7 from the origin and right is
                // 15, while the height runs from 2 above to 10 below.
                const float left = origin[0] + t.size * (9.0f * k - 4), right = left + 16 * t.size;
                const float top = origin[1] + 4 * t.size, bottom = origin[1] - 20 * t.size;
                const float p[4][3] = {{left, top, origin[2]}, {right, top, origin[2]}, {right, bottom, origin[2]},
                                       {left, bottom, origin[2]}};
                addQuad(text, p, uv, t.color);
            }
        }
    }
    batches.push_back(text);

    // The two HUD icons: half-size cells in the plane.
    Batch icons{scene.tiles, 1, false, false, GL_REPEAT, {}};
    const std::pair<int32_t, std::pair<float, float>> iconList[] = {{47, {111, -95}}, {44, {110, -85}}};
    for (const auto& [frame, at] : iconList) {
        double uv[4][2];
        cellUv(scene.tiles, frame, uv);
        const float x = at.first, y = at.second;
        const float corner[4][3] = {{x - 8, y - 8, 0}, {x + 8, y - 8, 0}, {x + 8, y + 8, 0}, {x - 8, y + 8, 0}};
        worldQuad(icons, corner, uv, frame == 44 ? 0xFFFF8080u : 0xFFFFFFFFu);
    }
    batches.push_back(icons);
    return batches;
}

void batchedFrame(const std::vector<Batch>& batches)
{
    ZENT_CLS(0, 0, 0, 255);
    setCamera();
    float camera[16];
    // Read back once per frame, because eye-space batches overwrite the modelview matrix and later
    // ones need the camera again.
    glGetFloatv(GL_MODELVIEW_MATRIX, camera);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnable(GL_TEXTURE_2D);
    for (const Batch& batch : batches) {
        if (batch.vertices.empty()) continue;
        ZENT_SETBLENDMODE(batch.blend);
        // The loop itself only ever turns the alpha test off, so this has to follow the blend mode
        // call rather than precede it.
        if (!batch.alphaTest) glDisable(GL_ALPHA_TEST);
        if (batch.depthTest) glEnable(GL_DEPTH_TEST);
        else glDisable(GL_DEPTH_TEST);
        // Eye-space vertices already went through the camera in buildBatches; loading it here
        // would apply it twice.
        if (batch.eyeSpace) glLoadIdentity();
        else glLoadMatrixf(camera);
        glBindTexture(GL_TEXTURE_2D, GLuint(textures[batch.texture].glName));
        // Wrapping belongs to the bound texture, so it is set after the bind and for each batch:
        // the tile sheet is clamped for the map but repeated for the icons.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, batch.wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, batch.wrap);
        const Vertex* first = batch.vertices.data();
        // The pointers refer to the vector's own memory, which is read at glDrawArrays. addQuad
        // appends four vertices at a time, so the count is always whole quads.
        glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &first->x);
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &first->u);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), &first->r);
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(batch.vertices.size()));
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glLoadMatrixf(camera);
    // The loop bound textures directly through OpenGL, so the engine's own note of the bound
    // texture is reset before engineFrame draws again.
    engine.boundTexture = 0;
    glFinish();
}

// --------------------------------------------------------------- the runs

void setGeometry(int32_t width, int32_t height)
{
    // Only fills in the engine's fields; main calls ZENT_SET3DSCREEN right after it. The virtual
    // screen stays 320 x 200, so 640 x 400 gives a scale of 2 and 1280 x 800 a scale of 4.
    engine.virtualWidth = 320;
    engine.virtualHeight = 200;
    engine.screenWidth = width;
    engine.screenHeight = height;
    engine.aspectRatio = 1.6f;
    engine.fieldOfView = 45;
    // 22.5 is half the field of view and must change with it. The factor is about 1.2071 and
    // cameraZ about -241.42, the distance at which 45 degrees span exactly 200 units. farPlane
    // then rounds to 5241.
    engine.fovFactor = static_cast<float>(1.0 / (2.0 * std::tan(22.5 * M_PI / 180.0)));
    engine.cameraZ = -200 * engine.fovFactor;
    engine.farPlane = roundToInt(5000 - engine.cameraZ);
    engine.scaleX = width / 320.0f;
    engine.scaleY = height / 200.0f;
}

struct Timing {
    double engineMs = 0, batchedMs = 0;
};

// Frames of both kinds, interleaved so that a busy machine slows both alike;
// the median frame of each.
Timing measure(const Scene& scene, const std::vector<Batch>& batches, int frames)
{
    std::vector<double> engineTimes, batchedTimes;
    for (int i = 0; i < frames; i++) {
        double start = wallSeconds();
        engineFrame(scene);
        engineTimes.push_back(wallSeconds() - start);
        start = wallSeconds();
        batchedFrame(batches);
        batchedTimes.push_back(wallSeconds() - start);
    }
    auto median = [](std::vector<double>& times) {
        std::sort(times.begin(), times.end());
        // Sorts the caller's vector in place and needs at least one time in it. For an even count
        // it takes the upper of the two middle values: index 30 of 60.
        return times[times.size() / 2] * 1000;
    };
    return {median(engineTimes), median(batchedTimes)};
}

}  // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to 5, so measure always has times to take
    // a median of.
    const int frames = argc > 1 ? std::max(5, atoi(argv[1])) : 60;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "bench_frame: no display (%s)\n", SDL_GetError());
        return 1;
    }
    // Client-side vertex arrays, GL_QUADS and the matrix calls exist only in the compatibility
    // profile.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bench_frame", 0, 0, 640, 400, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        fprintf(stderr, "bench_frame: no OpenGL context (%s)\n", SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(0);

    // These fields are set by hand before buildScene, because upload passes some of them on with
    // each texture.
    engine.openglRenderer = 1;
    engine.bgraTextures = 1;
    engine.textureFormat = GL_RGBA;
    engine.textureFilter = 0;
    setGeometry(640, 400);
    ZENT_SET3DSCREEN();
    Scene scene;
    buildScene(scene);
    startParticles(scene);
    engineFrame(scene);  // prepares the font

    // The count is 2392 map quads, 2 for the sky and stars, 40 sprites, 300 particles and 2 icons,
    // 2736 in all. The text's glyphs are not included.
    printf("quads: %zu per frame\n", scene.map.size() + 2 + scene.sprites.size() + 300 + 2);
    double worst = 0;
    for (auto [width, height] : {std::pair{640, 400}, std::pair{1280, 800}}) {
        SDL_SetWindowSize(window, width, height);
        SDL_PumpEvents();
        setGeometry(width, height);
        ZENT_SET3DSCREEN();
        startParticles(scene);
        // Rebuilt for each size, after the geometry and the particles have been set again, since
        // the batches depend on both.
        std::vector<Batch> batches = buildBatches(scene);
        // Five unmeasured rounds of each kind let the new window size settle before timing starts.
        for (int i = 0; i < 5; i++) {
            engineFrame(scene);
            batchedFrame(batches);
        }
        Timing timing = measure(scene, batches, frames);
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        printf("engine_frame_%s: %.3f ms\n", size.c_str(), timing.engineMs);
        printf("batched_frame_%s: %.3f ms\n", size.c_str(), timing.batchedMs);
        printf("ratio_%s: %.3f\n", size.c_str(), timing.engineMs / timing.batchedMs);
        worst = std::max(worst, timing.engineMs / timing.batchedMs);
    }
    printf("ratio: %.3f\n", worst);

    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

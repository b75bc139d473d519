// primitives.cpp -- clears, boxes, lines, gradients, gauges and overlap tests.
// The software renderer's forms go through the software screen.
#include "engine/graphics/primitives.h"

#include <GL/gl.h>

#include <algorithm>
#include <initializer_list>

#include "engine/core/engine_state.h"
#include "engine/core/numbers.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/software_screen.h"

namespace {

// Packs four components into one 0xAARRGGBB word, keeping the low 8 bits of each: 256 becomes 0
// and -1 becomes 255, so no component spills into its neighbour.
uint32_t packColor(int32_t r, int32_t g, int32_t b, int32_t a)
{
    return (static_cast<uint32_t>(a) & 0xFFu) << 24 | (static_cast<uint32_t>(r) & 0xFFu) << 16 |
           (static_cast<uint32_t>(g) & 0xFFu) << 8 | (static_cast<uint32_t>(b) & 0xFFu);
}

// Sets OpenGL's current colour from a 0xAARRGGBB word. The flush has to come first, because
// flushQuadBatch ends by setting the colour of the last queued quad and would overwrite this one.
void glColorWord(uint32_t color)
{
    flushQuadBatch();
    glColor4ub(static_cast<GLubyte>(color >> 16), static_cast<GLubyte>(color >> 8), static_cast<GLubyte>(color),
               static_cast<GLubyte>(color >> 24));
}

// R, G and B halved and rounded; alpha kept.
uint32_t dimmed(uint32_t color)
{
    // Alpha is copied as it stands; 0xFF804020 becomes 0xFF402010.
    uint32_t result = color & 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        uint32_t channel = static_cast<uint32_t>(roundToInt(((color >> shift) & 0xFFu) * 0.5)) & 0xFFu;
        result |= channel << shift;
    }
    return result;
}

// Draws one triangle strip on the pixel plane, each vertex carrying its own colour, so corners of
// different colours make a gradient.
void strip(std::initializer_list<std::pair<uint32_t, std::pair<float, float>>> vertices)
{
    // Emptying the queue here matters: glColorWord flushes too, and between glBegin and glEnd that
    // flush must find nothing to draw.
    flushQuadBatch();
    glBegin(GL_TRIANGLE_STRIP);
    for (const auto& vertex : vertices) {
        glColorWord(vertex.first);
        glVertex3f(vertex.second.first, vertex.second.second, engine.cameraZ);
    }
    glEnd();
}

// Traces a closed rectangle in the colour the caller has already set; y is in the upward drawing
// space.
void outline(float left, float top, float right, float bottom, float depth)
{
    flushQuadBatch();
    glBegin(GL_LINE_LOOP);
    glVertex3f(left, top, depth);
    glVertex3f(right, top, depth);
    glVertex3f(right, bottom, depth);
    glVertex3f(left, bottom, depth);
    glEnd();
}

// Untextured primitives of one kind through points with their own colours;
// texturing is on again afterwards.
void colouredVertices(GLenum mode, const ColourPoint* points, int32_t count, float depth, int32_t blend)
{
    flushQuadBatch();
    engine.frameDrawn = 1;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    // The mode has to be settled before glBegin, since state changes are not allowed between
    // glBegin and glEnd. Comparing with the cached mode skips a needless reset. The depth test
    // stays off after this call.
    if (blend != engine.blendMode) ZENT_SETBLENDMODE(blend);
    glBegin(mode);
    for (int32_t i = 0; i < count; i++) {
        glColorWord(points[i].color);
        glVertex3f(points[i].x, points[i].y, depth);
    }
    glEnd();
    glEnable(GL_TEXTURE_2D);
}

}  // namespace

uint32_t scaleColor(uint32_t color, float factor)
{
    uint32_t result = 0;
    for (int shift : {24, 16, 8, 0}) {
        // The product is rounded and then cut to 8 bits, not clamped, so a factor above 1 can
        // wrap: 200 * 1.5 = 300 is stored as 44. Alpha is scaled like the other channels.
        int64_t channel = roundToInt64(static_cast<double>((color >> shift) & 0xFFu) * factor);
        result |= (static_cast<uint32_t>(channel) & 0xFFu) << shift;
    }
    return result;
}

void ZENT_CLS(int32_t r, int32_t g, int32_t b, int32_t a)
{
    // Quads queued before the clear must reach the screen first; left in the queue they would be
    // drawn later, on top of the cleared picture.
    flushQuadBatch();
    // A clear is a drawing of its own: the frame that shows it is presented.
    engine.frameDrawn = 1;
    if (engine.openglRenderer) {
        // The mask gives the same modulo 256 result as packColor in the software branch, and the
        // division maps 0..255 onto 0..1.
        glClearColor((r & 0xFF) / 255.0f, (g & 0xFF) / 255.0f, (b & 0xFF) / 255.0f, (a & 0xFF) / 255.0f);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The clears of the frame sync stay black.
        glClearColor(0, 0, 0, 0);
    } else {
        softwareClear(packColor(r, g, b, a));
    }
}

void ZENT_BOX(float x1, float y1, float x2, float y2, int32_t blend, int32_t r1, int32_t g1, int32_t b1, int32_t a1,
              int32_t r2, int32_t g2, int32_t b2, int32_t a2, int32_t r3, int32_t g3, int32_t b3, int32_t a3,
              int32_t r4, int32_t g4, int32_t b4, int32_t a4)
{
    flushQuadBatch();
    // Engine y points down and the drawing space points up, so both edges change sign before
    // either renderer uses them.
    y1 = -y1;
    y2 = -y2;
    engine.frameDrawn = 1;
    if (!engine.openglRenderer) {
        // The software form has no gradient: the upper half takes corner colour 1 and the lower
        // half corner colour 4, while colours 2 and 3 go unused. With y1 = -10 and y2 = 30 the
        // negated edges are 10 and -30, and the halves meet at -10.
        float middle = (y1 + y2) / 2;
        softwareFillRect(x1, y1, x2, middle, packColor(r1, g1, b1, a1));
        softwareFillRect(x1, middle, x2, y2, packColor(r4, g4, b4, a4));
        return;
    }
    // Texturing and the depth test stay off when the box is done; enableTexturing brings texturing
    // back for a caller that needs it.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    if (blend != engine.blendMode) ZENT_SETBLENDMODE(blend);
    const float z = engine.cameraZ;
    // Corners in the order 1, 2, 3, 4 make the strip's two triangles (1, 2, 3) and (2, 3, 4). The
    // colours below must keep the same order.
    const GLfloat positions[12] = {x1, y1, z, x2, y1, z, x1, y2, z, x2, y2, z};
    const int32_t channels[16] = {r1, g1, b1, a1, r2, g2, b2, a2, r3, g3, b3, a3, r4, g4, b4, a4};
    GLubyte colors[16];
    for (int i = 0; i < 16; i++) colors[i] = static_cast<GLubyte>(channels[i]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

void ZENT_LINE(float x1, float y1, float z1, float x2, float y2, float z2, int32_t blend, uint32_t color)
{
    flushQuadBatch();
    // The software renderer draws no line; only the queue has been flushed by then.
    if (!engine.openglRenderer) return;
    glDisable(GL_TEXTURE_2D);
    glLineWidth(engine.scaleX);
    if (blend != engine.blendMode) ZENT_SETBLENDMODE(blend);
    // A loop through two points runs along the segment and back again, so the line is covered
    // twice.
    glBegin(GL_LINE_LOOP);
    glColorWord(color);
    // z1 and z2 are distances away from the pixel plane, which lies at engine.cameraZ, so a larger
    // value is deeper.
    glVertex3f(x1, -y1, engine.cameraZ - z1);
    glVertex3f(x2, -y2, engine.cameraZ - z2);
    glEnd();
    glLineWidth(1);
    glEnable(GL_TEXTURE_2D);
}

void drawPolyline(const ColourPoint* points, int32_t count, bool closed, float width, float depth, int32_t blend)
{
    flushQuadBatch();
    if (!engine.openglRenderer || count < 2) return;
    // The width is set outside colouredVertices because it must not change between glBegin and
    // glEnd, and it goes back to 1 for later lines.
    glLineWidth(width);
    colouredVertices(closed ? GL_LINE_LOOP : GL_LINE_STRIP, points, count, depth, blend);
    glLineWidth(1);
}

void drawColourStrip(const ColourPoint* points, int32_t count, float depth, int32_t blend)
{
    // A strip needs three points to form its first triangle. The flush is left to
    // colouredVertices, so a rejected call leaves the queue alone.
    if (!engine.openglRenderer || count < 3) return;
    colouredVertices(GL_TRIANGLE_STRIP, points, count, depth, blend);
}

void enableTexturing()
{
    flushQuadBatch();
    if (engine.openglRenderer) glEnable(GL_TEXTURE_2D);
}

void ZENT_FAKEFOG(int32_t top, int32_t bottom, float startFactor, float endFactor, int32_t blend, uint32_t color)
{
    // -9999 is reserved as a marker, so it cannot be used as a real edge. With the origin at the
    // centre, -virtualHeight to virtualHeight reaches past the screen's edges at half that
    // distance.
    if (top == -9999) top = -engine.virtualHeight;
    if (bottom == -9999) bottom = engine.virtualHeight;
    // Must stay paired with ZENT_RESTORECAMERA below; a return added in between would skip the
    // restore.
    ZENT_SUSPENDCAMERA();
    const uint32_t upper = scaleColor(color, startFactor), lower = scaleColor(color, endFactor);
    auto r = [](uint32_t c) { return static_cast<int32_t>((c >> 16) & 0xFF); };
    auto g = [](uint32_t c) { return static_cast<int32_t>((c >> 8) & 0xFF); };
    auto b = [](uint32_t c) { return static_cast<int32_t>(c & 0xFF); };
    auto a = [](uint32_t c) { return static_cast<int32_t>(c >> 24); };
    const float width = static_cast<float>(engine.virtualWidth);
    // Both upper corners share one colour and both lower corners the other, which gives a purely
    // vertical gradient. On the software renderer ZENT_BOX turns it into two flat bands. Texturing
    // is off afterwards, as after any ZENT_BOX.
    ZENT_BOX(-width, static_cast<float>(top), width, static_cast<float>(bottom), blend, r(upper), g(upper), b(upper),
             a(upper), r(upper), g(upper), b(upper), a(upper), r(lower), g(lower), b(lower), a(lower), r(lower),
             g(lower), b(lower), a(lower));
    ZENT_RESTORECAMERA();
}

void ZENT_ENERGYBAR(float x1, float y1, float x2, float y2, float level, int32_t reversed, int32_t frameR,
                    int32_t frameG, int32_t frameB, int32_t frameA, int32_t emptyR, int32_t emptyG, int32_t emptyB,
                    int32_t emptyA, int32_t fullR, int32_t fullG, int32_t fullB, int32_t fullA)
{
    flushQuadBatch();
    y1 = -y1;
    y2 = -y2;
    if (level < 0) level = 0;
    if (level > 1) level = 1;
    // The x where the full and empty parts meet, rounded to a whole unit. From x1 = 10 to x2 = 110
    // at level 0.25 it is 35, or 85 when reversed, as the bar then fills from x2.
    const float split = static_cast<float>(
        roundToInt(reversed ? x2 - (x2 - x1) * static_cast<double>(level) : x1 + (x2 - x1) * static_cast<double>(level)));
    const uint32_t frame = packColor(frameR, frameG, frameB, frameA);
    const uint32_t empty = packColor(emptyR, emptyG, emptyB, emptyA);
    const uint32_t full = packColor(fullR, fullG, fullB, fullA);
    engine.frameDrawn = 1;

    if (!engine.openglRenderer) {
        // NOTE: the inner rectangle is the frame moved 2 units inwards on
        // every side, and the filled share is kept inside it; taking "+ 2"
        // literally on the negated y values (and at the split of a full bar)
        // would push both out over the frame.
        const float left = std::min(x1, x2) + 2, right = std::max(x1, x2) - 2;
        // y is already negated, so the larger value is the upper edge and moving inwards means
        // subtracting there and adding at the bottom.
        const float top = std::max(y1, y2) - 2, bottom = std::min(y1, y2) + 2;
        // The frame is a solid rectangle that the inner fills then cover, so it must be drawn
        // first; the empty colour comes next and the full share over it.
        softwareFillRect(x1, y1, x2, y2, frame);
        if (level < 1) softwareFillRect(left, top, right, bottom, empty);
        if (level > 0) {
            // For a bar from 0 to 100 at level 0.5, split is 50 and the fill runs from 2 to 52, or
            // from 52 to 98 when reversed. At level 1 the end would be 102 and is held at 98.
            float from = reversed ? split + 2 : left, to = reversed ? right : split + 2;
            from = std::clamp(from, left, right);
            to = std::clamp(to, left, right);
            softwareFillRect(from, top, to, bottom, full);
        }
        return;
    }

    glDisable(GL_TEXTURE_2D);
    if (engine.blendMode != 1) ZENT_SETBLENDMODE(1);
    if (!reversed) {
        // A part of zero width is skipped at level 0 or 1. The full part is bright along y1 and
        // dims towards y2, while the empty part is shaded the other way round.
        if (level < 1) strip({{empty, {x2, y2}}, {empty, {split, y2}}, {dimmed(empty), {x2, y1}}, {dimmed(empty), {split, y1}}});
        if (level > 0) strip({{full, {x1, y1}}, {full, {split, y1}}, {dimmed(full), {x1, y2}}, {dimmed(full), {split, y2}}});
    } else {
        if (level < 1) {
            strip({{empty, {x1 + 1, y2 + 1}}, {empty, {split, y2 + 1}}, {dimmed(empty), {x1 + 1, y1 - 1}},
                   {dimmed(empty), {split, y1 - 1}}});
        }
        if (level > 0) strip({{full, {split, y2}}, {full, {x2, y2}}, {dimmed(full), {split, y1}}, {dimmed(full), {x2, y1}}});
    }
    // The border comes last so that it lies over the ends of the strips; its y1 edge has the full
    // colour and its y2 edge the dimmed one.
    glLineWidth(2);
    glBegin(GL_LINE_LOOP);
    glColorWord(frame);
    glVertex3f(x1, y1, engine.cameraZ);
    glVertex3f(x2, y1, engine.cameraZ);
    glColorWord(dimmed(frame));
    glVertex3f(x2, y2, engine.cameraZ);
    glVertex3f(x1, y2, engine.cameraZ);
    glEnd();
    glLineWidth(1);
}

int32_t ZENT_SQUARECOLLISION(int32_t left1, int32_t right1, int32_t top1, int32_t bottom1, int32_t left2,
                             int32_t right2, int32_t top2, int32_t bottom2)
{
    // Edges are inclusive: 0..10 and 10..20 overlap, 0..10 and 11..20 do not. Each rectangle must
    // come with left <= right and top <= bottom, as nothing here reorders them.
    return right1 >= left2 && left1 <= right2 && bottom1 >= top2 && top1 <= bottom2 ? 1 : 0;
}

int32_t ZENT_COLLISION(int32_t x1, int32_t y1, int32_t z1, int32_t halfWidth1, int32_t halfHeight1, int32_t x2,
                       int32_t y2, int32_t z2, int32_t halfWidth2, int32_t halfHeight2, int32_t camX, int32_t camY,
                       int32_t draw)
{
    flushQuadBatch();
    // Sums in 64 bits: the arguments are whole int32 ranges.
    const int64_t left1 = int64_t(x1) - halfWidth1, right1 = int64_t(x1) + halfWidth1;
    const int64_t top1 = int64_t(y1) - halfHeight1, bottom1 = int64_t(y1) + halfHeight1;
    const int64_t left2 = int64_t(x2) - halfWidth2, right2 = int64_t(x2) + halfWidth2;
    const int64_t top2 = int64_t(y2) - halfHeight2, bottom2 = int64_t(y2) + halfHeight2;
    if (draw) {
        // The camera shift goes onto a saved matrix, so it ends with the pop. The y edges are
        // negated for drawing while camY is applied as given, which makes it an upward-y value.
        glPushMatrix();
        glDisable(GL_TEXTURE_2D);
        if (engine.blendMode != 0) ZENT_SETBLENDMODE(0);
        glTranslatef(static_cast<float>(-camX), static_cast<float>(-camY), 0);
        glColor4ub(255, 0, 0, 255);
        // z1 and z2 only place the outlines in depth; the overlap test below ignores them.
        outline(float(left1), float(-top1), float(right1), float(-bottom1), engine.cameraZ - float(z1));
        glColor4ub(0, 0, 255, 255);
        outline(float(left2), float(-top2), float(right2), float(-bottom2), engine.cameraZ - float(z2));
        glPopMatrix();
    }
    return right1 >= left2 && left1 <= right2 && bottom1 >= top2 && top1 <= bottom2 ? 1 : 0;
}

void ZENT_DRAWCOLLISION(int32_t x1, int32_t y1, int32_t halfWidth1, int32_t halfHeight1, int32_t x2, int32_t y2,
                        int32_t halfWidth2, int32_t halfHeight2, int32_t camX, int32_t camY)
{
    flushQuadBatch();
    // Unlike ZENT_COLLISION, this subtracts the camera from each coordinate, draws at depth 0 and
    // sets only the colour, so the blend mode and texturing stay as the caller left them.
    auto loop = [&](int32_t x, int32_t y, int32_t halfWidth, int32_t halfHeight) {
        const float left = float(int64_t(x) - halfWidth - camX), right = float(int64_t(x) + halfWidth - camX);
        // With y = 30, halfHeight = 10 and camY = 5, top is -20 - 5 = -25 and bottom is -40 - 5 =
        // -45. The int64_t cast keeps the whole sum from overflowing.
        const float top = float(-(int64_t(y) - halfHeight) - camY), bottom = float(-(int64_t(y) + halfHeight) - camY);
        glBegin(GL_LINE_LOOP);
        glVertex2f(left, top);
        glVertex2f(right, top);
        glVertex2f(right, bottom);
        glVertex2f(left, bottom);
        glEnd();
    };
    glColor4ub(255, 0, 0, 255);
    loop(x1, y1, halfWidth1, halfHeight1);
    glColor4ub(0, 0, 255, 255);
    loop(x2, y2, halfWidth2, halfHeight2);
}

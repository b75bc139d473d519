// quads.cpp -- the blend-mode table, the three quad operations, their stereo
// passes and the vertex-array submission. Reads the texture table, the camera
// (cameraZ, cameraYaw, the stereo eye) and the engine's state caches.
#include "engine/graphics/quads.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/occluders.h"
#include "engine/graphics/texture.h"

namespace {

// Anaglyph stereo draws every quad twice, red for the left eye and green and
// blue for the right; never while drawing into a texture.
int32_t passCount() { return engine.stereo3d != 0 && engine.drawToTexture == 0 ? 2 : 1; }

void setPassMask(int32_t passes, int32_t pass)
{
    if (passes == 1) glColorMask(1, 1, 1, 1);
    else if (pass == 0) glColorMask(1, 0, 0, 0);
    else glColorMask(0, 1, 1, 0);
}

void setColor(uint32_t color)
{
    glColor4ub(static_cast<GLubyte>(color >> 16), static_cast<GLubyte>(color >> 8), static_cast<GLubyte>(color),
               static_cast<GLubyte>(color >> 24));
}

GLint wrapMode(float repeat, float offset) { return repeat != 1 || offset != 0 ? GL_REPEAT : GL_CLAMP; }

void setWrapModes(GLint wrapS, GLint wrapT)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
}

void bindSlot(const TEXTURE& slot)
{
    if (slot.glName != engine.boundTexture) ZENT_BINDTEXTURE(slot.glName);
}

void setDepthTest(bool on)
{
    if (on) {
        glEnable(GL_DEPTH_TEST);
        engine.depthDirty = 1;
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

// The passes of ZENT_QUAD and ZENT_3DQUAD and the camera distance they add
// to their depths.
// NOTE: in a single pass the distance is added to the vertices' depth rather
// than pushed onto the modelview matrix as a translation: the picture is the
// same, but a matrix that changes with every quad makes the driver redo its
// vertex set-up for every one of the thousands of map quads of a frame. The
// stereo passes load the eyes' cameras, so there the matrix is saved,
// translated in each pass and restored.
void beginQuadPasses(int32_t passes)
{
    if (passes > 1) glPushMatrix();
}

// Called once per pass: the distance still to add to the depths.
float quadPassDistance(int32_t passes)
{
    if (passes == 1) return engine.cameraZ;
    glTranslatef(0, 0, engine.cameraZ);
    return 0;
}

// After the passes: the wrap modes once more, the colour masks open and the
// matrix restored. A single pass has just set the first two and left the
// matrix alone.
void endQuadPasses(int32_t passes, GLint wrapS, GLint wrapT)
{
    if (passes == 1) return;
    setWrapModes(wrapS, wrapT);
    glColorMask(1, 1, 1, 1);
    glPopMatrix();
}

// Sets the state of one stereo pass of a quad drawn outside the batch: the
// eye's camera (the right eye's from the second pass on) and colour mask,
// then the quad's colour, blend, texture, wrap modes and depth test.
void setQuadPassState(int32_t passes, int32_t pass, const TEXTURE& slot, int32_t blend, uint32_t color, GLint wrapS,
                      GLint wrapT, bool depthTest)
{
    if (pass == 1) ZENT_SET3DCOORDS(1);
    setPassMask(passes, pass);
    setColor(color);
    glEnable(GL_TEXTURE_2D);
    if (blend != engine.blendMode) ZENT_SETBLENDMODE(blend);
    bindSlot(slot);
    setWrapModes(wrapS, wrapT);
    setDepthTest(depthTest);
}

// ------------------------------------------------------------- the batch
//
// Single-pass quads of ZENT_QUAD, ZENT_3DQUAD and ZENT_RENDER are queued here
// and drawn when any other routine of the engine touches OpenGL (each flushes
// the batch first) and before the frame is shown. The queue is a list of
// runs: quads that share texture, wrap modes, blend mode, depth test and
// modelview matrix, drawn with one call a run. A run's state is set when it
// is drawn, just as one quad at a time would set it; the engine's caches
// (engine.blendMode, engine.boundTexture) already say what OpenGL will hold
// once the batch is drawn. The camera routine only changes the modelview
// matrix, so it does not flush: each run keeps a copy of the matrix it was
// queued under, and a sprite of ZENT_RENDER the matrix OpenGL itself made
// from its placement. Fog, lighting, the projection, the viewport and the
// rest cannot change under queued quads.
//
// The quads are drawn as the same four-vertex triangle strips as one quad at
// a time, with the colour that glColor4ub would have given them as a vertex
// colour and the normal (0, 1, 0): the rasteriser sees the very same
// triangles under the very same matrices, so the pixels do not change.
struct BatchKey {
    int32_t glName = -1;
    GLint wrapS = 0, wrapT = 0;  // 0: the texture's wrap modes as they stand
    int32_t blend = 0;
    bool depthTest = false;

    bool operator==(const BatchKey& other) const
    {
        return glName == other.glName && wrapS == other.wrapS && wrapT == other.wrapT && blend == other.blend &&
               depthTest == other.depthTest;
    }
};

struct Run {
    BatchKey key;
    int32_t firstQuad = 0;
    int32_t quads = 0;
    size_t matrix = 0;  // index into QuadBatch::matrices
    // A sprite of ZENT_RENDER: the alpha test's reference it sets before its
    // blend mode (which, when it changes, sets its own), and 0 after.
    bool sprite = false;
    GLfloat spriteAlphaRef = 0;
    // The smallest alpha of the run's vertex colours.
    uint32_t leastAlpha = 0xFF;
};

struct QuadBatch {
    std::vector<Run> runs;
    int32_t quads = 0;
    bool colorSet = false;
    uint32_t lastColor = 0;
    // What OpenGL held when the first run was opened.
    int32_t blendBefore = 0, textureBefore = 0;
    std::vector<std::array<GLfloat, 16>> matrices;
    // The camera's matrix as last read, and the generation it was read in.
    size_t cameraMatrix = 0;
    uint32_t cameraGeneration = 0;
    bool cameraRead = false;
    std::vector<GLfloat> positions;  // 3 a vertex
    std::vector<GLfloat> coords;     // 2 a vertex
    std::vector<GLfloat> colors;     // 4 a vertex
    std::vector<GLfloat> normals;    // 3 a vertex, all (0, 1, 0); only grows
    std::vector<GLint> firsts;
    std::vector<GLsizei> counts;  // all 4; only grows
};

QuadBatch batch;
uint32_t modelviewGeneration = 0;

// glColor4ub stores each channel as the byte over 255.
GLfloat colorChannel(uint32_t byte) { return static_cast<GLfloat>(byte & 0xFFu) / 255.0f; }

void applyBlendMode(int32_t mode);

void noteFirstRun()
{
    if (!batch.runs.empty()) return;
    batch.blendBefore = engine.blendMode;
    batch.textureBefore = engine.boundTexture;
}

// The state OpenGL will hold once the batch is drawn.
void noteRunState(const BatchKey& key)
{
    engine.blendMode = key.blend;
    engine.boundTexture = key.glName;
    if (key.depthTest) engine.depthDirty = 1;
}

// Opens a run for `key` under the camera's matrix unless the last run is one.
void openRun(const BatchKey& key)
{
    QuadBatch& b = batch;
    noteFirstRun();
    if (!b.cameraRead || b.cameraGeneration != modelviewGeneration) {
        std::array<GLfloat, 16> matrix{};
        glGetFloatv(GL_MODELVIEW_MATRIX, matrix.data());
        b.matrices.push_back(matrix);
        b.cameraMatrix = b.matrices.size() - 1;
        b.cameraGeneration = modelviewGeneration;
        b.cameraRead = true;
    }
    if (!b.runs.empty()) {
        const Run& last = b.runs.back();
        if (!last.sprite && last.matrix == b.cameraMatrix && last.key == key) return;
    }
    b.runs.push_back(Run{key, b.quads, 0, b.cameraMatrix});
    noteRunState(key);
}

void queueQuad(const GLfloat positions[12], const double coords[8], uint32_t color)
{
    QuadBatch& b = batch;
    b.positions.insert(b.positions.end(), positions, positions + 12);
    for (int i = 0; i < 8; i++) b.coords.push_back(static_cast<GLfloat>(coords[i]));
    const GLfloat rgba[4] = {colorChannel(color >> 16), colorChannel(color >> 8), colorChannel(color),
                             colorChannel(color >> 24)};
    for (int i = 0; i < 4; i++) b.colors.insert(b.colors.end(), rgba, rgba + 4);
    b.firsts.push_back(b.quads * 4);
    b.quads++;
    Run& run = b.runs.back();
    run.quads++;
    run.leastAlpha = std::min(run.leastAlpha, color >> 24);
    b.lastColor = color;
    b.colorSet = true;
}

// The state a single-pass quad is drawn with, set as one quad at a time sets
// it (the colour aside: it goes with the vertices and is set at the flush).
void setQuadState(const TEXTURE& slot, int32_t blend, GLint wrapS, GLint wrapT, bool depthTest)
{
    glColorMask(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    if (blend != engine.blendMode) ZENT_SETBLENDMODE(blend);
    bindSlot(slot);
    setWrapModes(wrapS, wrapT);
    setDepthTest(depthTest);
}

// A fully transparent colour leaves every fragment an alpha of 0, which the
// alpha test of every blend mode but 7 throws away (the lights, when on, give
// the vertices an alpha of their own): nothing to draw, only the state and
// the colour to leave behind.
bool drawsNothing(int32_t blend, uint32_t color)
{
    if ((color >> 24) != 0 || blend == 7 || glIsEnabled(GL_LIGHTING)) return false;
    batch.lastColor = color;
    batch.colorSet = true;
    return true;
}

// A single-pass quad of ZENT_QUAD or ZENT_3DQUAD, corners in strip order.
void batchQuad(const TEXTURE& slot, int32_t blend, GLint wrapS, GLint wrapT, bool depthTest,
               const GLfloat positions[12], const double coords[8], uint32_t color)
{
    if (!quadBatching) {
        flushQuadBatch();
        setQuadState(slot, blend, wrapS, wrapT, depthTest);
        setColor(color);
        const GLfloat* p = positions;
        GLQUAD3D(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11], coords[0], coords[1],
                 coords[2], coords[3], coords[4], coords[5], coords[6], coords[7]);
        return;
    }
    openRun(BatchKey{slot.glName, wrapS, wrapT, blend, depthTest});
    if (!drawsNothing(blend, color)) queueQuad(positions, coords, color);
}

// A sprite of ZENT_RENDER under `matrix`, the modelview OpenGL made for it.
void batchSprite(const BatchKey& key, GLfloat alphaRef, const std::array<GLfloat, 16>& matrix,
                 const GLfloat positions[12], const double coords[8], uint32_t color)
{
    QuadBatch& b = batch;
    noteFirstRun();
    b.matrices.push_back(matrix);
    Run run{key, b.quads, 0, b.matrices.size() - 1};
    run.sprite = true;
    run.spriteAlphaRef = alphaRef;
    b.runs.push_back(run);
    noteRunState(key);
    queueQuad(positions, coords, color);
}

// The alpha test's reference a blend mode sets.
GLfloat blendAlphaRef(int32_t mode) { return mode == 9 ? 0.7f : 0.0f; }

// What OpenGL holds while the batch is drawn, so that repeated settings are
// left out.
struct HeldState {
    int32_t blend = 0, texture = 0;
    GLfloat alphaRef = 0;
    bool lighting = false;
    // The alpha test as one quad at a time would leave it, and as it is.
    bool modeAlphaTest = true, alphaTest = true;
};

// Whether the alpha test can throw none of a run's fragments away: a texture
// all of whose texels are opaque, repeated on both axes (a clamped texture's
// border, which is transparent, blends into its edge texels), under vertex
// colours whose alpha is above the reference. Each fragment's alpha is then
// its colour's, and leaving the test out gives the same pixels; on a software
// renderer an opaque layer without blending or alpha test is drawn much more
// cheaply.
bool alphaTestPasses(const Run& run, const HeldState& held, GLfloat ref)
{
    const BatchKey& key = run.key;
    return run.quads > 0 && !held.lighting && key.wrapS == GL_REPEAT && key.wrapT == GL_REPEAT &&
           static_cast<GLfloat>(run.leastAlpha) / 255.0f > ref + 1.0f / 512 && textureOpaque(key.glName);
}

// A run's state, set from what OpenGL holds now. A sprite sets its alpha
// test's reference before its blend mode, which replaces it when the mode
// changes; the reference it leaves behind (0) is set by the next run that
// draws with it, or at the end.
void applyRunState(const Run& run, HeldState& held, GLfloat& pendingRef)
{
    const BatchKey& key = run.key;
    glColorMask(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    GLfloat ref = run.sprite ? run.spriteAlphaRef : pendingRef;
    if (key.blend != held.blend) {
        applyBlendMode(key.blend);
        held.blend = key.blend;
        held.alphaRef = ref = blendAlphaRef(key.blend);
        held.modeAlphaTest = held.alphaTest = key.blend != 7;
    }
    if (ref != held.alphaRef) {
        glAlphaFunc(GL_GREATER, ref);
        held.alphaRef = ref;
    }
    pendingRef = run.sprite ? 0.0f : ref;
    const bool alphaTest = held.modeAlphaTest && !alphaTestPasses(run, held, ref);
    if (alphaTest != held.alphaTest) {
        if (alphaTest) glEnable(GL_ALPHA_TEST);
        else glDisable(GL_ALPHA_TEST);
        held.alphaTest = alphaTest;
    }
    int32_t& texture = held.texture;
    if (key.glName != texture) {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(key.glName));
        texture = key.glName;
    }
    if (key.wrapS != 0) setWrapModes(key.wrapS, key.wrapT);
    if (key.depthTest) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
}

}  // namespace

bool quadBatching = true;

void quadBatchMatrixChanged() { modelviewGeneration++; }

void batchTextLine(int32_t glName, int32_t blend, const float matrix[16], const float* positions,
                   const double* coords, int32_t quads, uint32_t color)
{
    QuadBatch& b = batch;
    noteFirstRun();
    std::array<GLfloat, 16>& line = b.matrices.emplace_back();
    std::copy(matrix, matrix + 16, line.begin());
    const BatchKey key{glName, 0, 0, blend, false};
    b.runs.push_back(Run{key, b.quads, 0, b.matrices.size() - 1});
    noteRunState(key);
    if (drawsNothing(blend, color)) return;
    for (int32_t i = 0; i < quads; i++) queueQuad(positions + 12 * i, coords + 8 * i, color);
    // A line without glyphs still leaves its colour, as glColor4ub would.
    b.lastColor = color;
    b.colorSet = true;
}

void flushQuadBatch()
{
    QuadBatch& b = batch;
    if (b.runs.empty()) return;
    const size_t vertices = static_cast<size_t>(b.quads) * 4;
    if (b.normals.size() < vertices * 3) {
        for (size_t i = b.normals.size() / 3; i < vertices; i++) b.normals.insert(b.normals.end(), {0, 1, 0});
    }
    if (b.counts.size() < static_cast<size_t>(b.quads)) b.counts.resize(b.quads, 4);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glNormalPointer(GL_FLOAT, 0, b.normals.data());
    glTexCoordPointer(2, GL_FLOAT, 0, b.coords.data());
    glVertexPointer(3, GL_FLOAT, 0, b.positions.data());
    glColorPointer(4, GL_FLOAT, 0, b.colors.data());

    // Unless every run was queued under the matrix OpenGL holds now, each run
    // gets its own back and OpenGL's is put back after.
    const bool loadMatrices = b.matrices.size() > 1 || b.cameraGeneration != modelviewGeneration;
    GLint matrixMode = GL_MODELVIEW;
    std::array<GLfloat, 16> current{};
    if (loadMatrices) {
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        glGetFloatv(GL_MODELVIEW_MATRIX, current.data());
        glMatrixMode(GL_MODELVIEW);
    }

    HeldState held{b.blendBefore, b.textureBefore, 0};
    glGetFloatv(GL_ALPHA_TEST_REF, &held.alphaRef);
    held.lighting = glIsEnabled(GL_LIGHTING);
    held.modeAlphaTest = held.alphaTest = glIsEnabled(GL_ALPHA_TEST);
    GLfloat pendingRef = held.alphaRef;
    size_t matrix = b.matrices.size();
    for (const Run& run : b.runs) {
        applyRunState(run, held, pendingRef);
        if (loadMatrices && run.matrix != matrix) {
            glLoadMatrixf(b.matrices[run.matrix].data());
            matrix = run.matrix;
        }
        if (run.quads > 0) {
            glMultiDrawArrays(GL_TRIANGLE_STRIP, b.firsts.data() + run.firstQuad, b.counts.data(), run.quads);
        }
    }
    if (pendingRef != held.alphaRef) glAlphaFunc(GL_GREATER, pendingRef);
    if (held.alphaTest != held.modeAlphaTest) glEnable(GL_ALPHA_TEST);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    if (loadMatrices) {
        glLoadMatrixf(current.data());
        glMatrixMode(static_cast<GLenum>(matrixMode));
    }
    // The current colour as the last quad left it.
    if (b.colorSet) setColor(b.lastColor);
    engine.blendMode = held.blend;
    engine.boundTexture = held.texture;

    b.runs.clear();
    b.quads = 0;
    b.colorSet = false;
    b.matrices.clear();
    b.cameraRead = false;
    b.positions.clear();
    b.coords.clear();
    b.colors.clear();
    b.firsts.clear();
}

namespace {

void applyBlendMode(int32_t mode)
{
    glAlphaFunc(GL_GREATER, blendAlphaRef(mode));
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    auto blended = [](GLenum source, GLenum destination) {
        glEnable(GL_BLEND);
        glEnable(GL_ALPHA_TEST);
        glBlendFunc(source, destination);
    };
    switch (mode) {
        case 99:
        case -1:
            blended(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
            break;
        case 11: blended(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA); break;
        case 1:
        case 8: blended(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
        case 2: blended(GL_SRC_ALPHA, GL_ZERO); break;
        case 3: blended(GL_SRC_ALPHA, GL_ONE); break;
        case 4: blended(GL_SRC_ALPHA, GL_DST_COLOR); break;
        case 5: blended(GL_SRC_ALPHA, GL_SRC_COLOR); break;
        case 6: blended(GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA); break;
        case 7:
            glDisable(GL_BLEND);
            glDisable(GL_ALPHA_TEST);
            break;
        case 9: blended(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
        case 10: blended(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA); break;
        case 12:
            if (engine.arbImaging) blended(GL_ONE_MINUS_CONSTANT_COLOR, GL_ONE_MINUS_SRC_ALPHA);
            else blended(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case 13: blended(GL_ONE, GL_ONE); break;
        // NOTE: the constant-colour factor belongs to the imaging subset; a
        // driver without it still takes the same factors in OpenGL 1.4 and
        // later, so the mode is set alike either way.
        case 14: blended(GL_CONSTANT_COLOR, GL_SRC_ALPHA); break;
        default:
            glDisable(GL_BLEND);
            glEnable(GL_ALPHA_TEST);
            break;
    }
}

}  // namespace

void ZENT_SETBLENDMODE(int32_t mode)
{
    flushQuadBatch();
    applyBlendMode(mode);
    engine.blendMode = mode;
}

int32_t wrapFrame(int32_t frame, int32_t lastFrame)
{
    if (lastFrame < 0) lastFrame = 0;
    // Equal to taking lastFrame + 1 away (or adding it) until the frame is in
    // range, in one step whatever the distance.
    int64_t period = static_cast<int64_t>(lastFrame) + 1;
    int64_t wrapped = frame % period;
    if (wrapped < 0) wrapped += period;
    return static_cast<int32_t>(wrapped);
}

CellCoords cellCoords(TEXTURE& slot, int32_t frame)
{
    if (slot.lastFrame < 0) slot.lastFrame = 0;
    frame = wrapFrame(frame, slot.lastFrame);

    // A slot cut into no columns or rows (a cell larger than the picture)
    // counts as one cell across and down.
    uint32_t columns = slot.columns ? slot.columns : 1;
    uint32_t rows = slot.rows ? slot.rows : 1;
    double uStep = slot.uStep, vStep = slot.vStep;
    if (slot.uStep < 0) {
        uStep = 1.0 / columns;
        vStep = 1.0 / rows;
    }
    if (slot.frameWidth == 0) slot.frameWidth = static_cast<uint32_t>(roundToInt64(double(slot.width) / columns));
    if (slot.frameHeight == 0) slot.frameHeight = static_cast<uint32_t>(roundToInt64(double(slot.height) / rows));

    uint32_t column = static_cast<uint32_t>(frame) % columns;
    uint32_t row = static_cast<uint32_t>(frame) / columns;
    CellCoords cell;
    cell.u0 = column * uStep;
    cell.u1 = cell.u0 + uStep;
    cell.v0 = row * vStep;
    cell.v1 = cell.v0 + vStep;
    return cell;
}

CellCoords quadCoords(TEXTURE& slot, int32_t frame, float repeatU, float repeatV, float offsetU, float offsetV)
{
    if (slot.columns >= 2) return cellCoords(slot, frame);
    CellCoords cell;
    cell.u0 = offsetU;
    cell.u1 = static_cast<double>(offsetU) + repeatU;
    cell.v0 = offsetV;
    cell.v1 = static_cast<double>(offsetV) + repeatV;
    return cell;
}

void renderCorners(float anchorX, float anchorY, float w, float h, int32_t mirrorX, int32_t mirrorY,
                   const CellCoords& cell, RenderCorner corners[4])
{
    const float f = mirrorX ? -1.0f : 1.0f;
    const float g = mirrorY ? 1.0f : -1.0f;
    const float left = (-anchorX - f) * w / 2, right = (f - anchorX) * w / 2;
    const float top = (-anchorY - g) * h / 2, bottom = (g - anchorY) * h / 2;
    corners[0] = {left, top, cell.u0, cell.v0};
    corners[1] = {left, bottom, cell.u0, cell.v1};
    corners[2] = {right, top, cell.u1, cell.v0};
    corners[3] = {right, bottom, cell.u1, cell.v1};
}

void faceModelview(int32_t facing, float scaleX, float scaleY)
{
    if (facing == 1) {
        glScalef(scaleX, scaleY, 1);
        glRotatef(engine.cameraYaw, 0, 1, 0);
    } else if (facing == -1) {
        float m[16] = {};
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        m[0] = 1, m[1] = 0, m[2] = 0;
        m[4] = 0, m[5] = 1, m[6] = 0;
        m[8] = 0, m[9] = 0, m[10] = 1;
        glLoadMatrixf(m);
        glScalef(scaleX, scaleY, 1);
    } else {
        glScalef(scaleX, scaleY, 1);
    }
}

void ZENT_RENDER(float x, float y, float anchorX, float anchorY, float z, int32_t texture, int32_t frame, float angle,
                 float zoomX, float zoomY, float offsetX, float offsetY, float stretchX, float stretchY,
                 int32_t mirrorX, int32_t mirrorY, float repeatU, float repeatV, float offsetU, float offsetV,
                 int32_t blend, int32_t depthTest, uint32_t color, int32_t facing)
{
    // NOTE: numbers that name no slot draw nothing, like 0, rather than read
    // outside the table.
    if (!isTextureSlot(texture)) return;
    engine.frameDrawn = 1;
    y = -y;
    z = -z;
    angle = -angle;
    offsetY = -offsetY;

    TEXTURE& slot = textures[texture];
    const CellCoords cell = cellCoords(slot, frame);
    const float scale = slot.scale > 0 ? static_cast<float>(slot.scale) : 1.0f;
    const float w = static_cast<float>(slot.frameWidth) / scale;
    const float h = static_cast<float>(slot.frameHeight) / scale;
    RenderCorner c[4];
    renderCorners(anchorX, anchorY, w, h, mirrorX, mirrorY, cell, c);

    // The plane the quad lies in: (a, b) becomes a point and the rotation axis.
    float point[4][3];
    float axis[3] = {0, 0, 1};
    for (int i = 0; i < 4; i++) {
        if (facing == 2 || facing == 3) {
            point[i][0] = 0;
            point[i][1] = c[i].b;
            point[i][2] = c[i].a;
        } else if (facing == 4) {
            point[i][0] = c[i].a;
            point[i][1] = 0;
            point[i][2] = c[i].b;
        } else {
            point[i][0] = c[i].a;
            point[i][1] = c[i].b;
            point[i][2] = 0;
        }
    }
    if (facing == 2 || facing == 3) {
        axis[0] = 1;
        axis[2] = 0;
    } else if (facing == 4) {
        axis[1] = 1;
        axis[2] = 0;
    }

    const GLfloat alphaRef = static_cast<float>(color >> 24) / 450.0f;
    const GLint wrapS = wrapMode(repeatU, offsetU), wrapT = wrapMode(repeatV, offsetV);
    const int32_t passes = passCount();
    // The sprite's placement, applied to the modelview matrix.
    auto place = [&]() {
        glTranslatef(x + offsetX, y + offsetY, engine.cameraZ + z);
        faceModelview(facing, stretchX, stretchY);
        glRotatef(angle, axis[0], axis[1], axis[2]);
        glScalef(zoomX, zoomY, 1);
    };
    if (passes == 1 && blend != 99 && quadBatching) {
        // OpenGL makes the matrix, as it would to draw the sprite now.
        std::array<GLfloat, 16> matrix{};
        glPushMatrix();
        place();
        glGetFloatv(GL_MODELVIEW_MATRIX, matrix.data());
        glPopMatrix();
        const GLfloat positions[12] = {point[0][0], point[0][1], point[0][2], point[1][0], point[1][1], point[1][2],
                                       point[2][0], point[2][1], point[2][2], point[3][0], point[3][1], point[3][2]};
        const double coords[8] = {c[0].u, c[0].v, c[1].u, c[1].v, c[2].u, c[2].v, c[3].u, c[3].v};
        batchSprite(BatchKey{slot.glName, wrapS, wrapT, blend, depthTest != 0}, alphaRef, matrix, positions, coords,
                    color);
        return;
    }
    flushQuadBatch();
    glAlphaFunc(GL_GREATER, alphaRef);
    glPushMatrix();
    for (int32_t pass = 0; pass < passes; pass++) {
        if (pass == 1) ZENT_SET3DCOORDS(1);
        setPassMask(passes, pass);
        setColor(color);
        glEnable(GL_TEXTURE_2D);
        if (blend != engine.blendMode) ZENT_SETBLENDMODE(blend);
        setDepthTest(depthTest != 0 && (passes == 1 || pass == 1));

        place();

        bindSlot(slot);
        setWrapModes(wrapS, wrapT);
        GLQUAD3D(point[0][0], point[0][1], point[0][2], point[1][0], point[1][1], point[1][2], point[2][0],
                 point[2][1], point[2][2], point[3][0], point[3][1], point[3][2], c[0].u, c[0].v, c[1].u, c[1].v,
                 c[2].u, c[2].v, c[3].u, c[3].v);
        if (blend == 99) {
            // A blended copy and, over it, an additive one.
            ZENT_SETBLENDMODE(13);
            blend = 13;
            GLQUAD3D(point[0][0], point[0][1], point[0][2], point[1][0], point[1][1], point[1][2], point[2][0],
                     point[2][1], point[2][2], point[3][0], point[3][1], point[3][2], c[0].u, c[0].v, c[1].u, c[1].v,
                     c[2].u, c[2].v, c[3].u, c[3].v);
        }
    }
    glColorMask(1, 1, 1, 1);
    glAlphaFunc(GL_GREATER, 0);
    glPopMatrix();
}

void ZENT_QUAD(float x1, float y1, float x2, float y2, float z, int32_t texture, int32_t frame, int32_t mirrorX,
               int32_t mirrorY, float repeatU, float repeatV, float offsetU, float offsetV, int32_t blend,
               int32_t depthTest, uint32_t color)
{
    if (!isTextureSlot(texture)) return;
    engine.frameDrawn = 1;
    TEXTURE& slot = textures[texture];
    const CellCoords cell = quadCoords(slot, frame, repeatU, repeatV, offsetU, offsetV);
    const GLint wrapS = wrapMode(repeatU, offsetU), wrapT = wrapMode(repeatV, offsetV);

    y1 = -y1;
    y2 = -y2;
    const int32_t passes = passCount();
    if (passes == 1) {
        const float depth = engine.cameraZ - z;
        if (mirrorX) std::swap(x1, x2);
        if (mirrorY) std::swap(y1, y2);
        const GLfloat positions[12] = {x1, y1, depth, x1, y2, depth, x2, y1, depth, x2, y2, depth};
        const double coords[8] = {cell.u0, cell.v0, cell.u0, cell.v1, cell.u1, cell.v0, cell.u1, cell.v1};
        batchQuad(slot, blend, wrapS, wrapT, depthTest != 0, positions, coords, color);
        return;
    }
    flushQuadBatch();
    beginQuadPasses(passes);
    for (int32_t pass = 0; pass < passes; pass++) {
        setQuadPassState(passes, pass, slot, blend, color, wrapS, wrapT, depthTest != 0);
        const float depth = quadPassDistance(passes) - z;
        if (pass == 0) {
            if (mirrorX) std::swap(x1, x2);
            if (mirrorY) std::swap(y1, y2);
        }
        GLQUAD3D(x1, y1, depth, x1, y2, depth, x2, y1, depth, x2, y2, depth, cell.u0, cell.v0, cell.u0, cell.v1, cell.u1,
                 cell.v0, cell.u1, cell.v1);
    }
    endQuadPasses(passes, wrapS, wrapT);
}

void ZENT_3DQUAD(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3, float x4,
                 float y4, float z4, int32_t texture, int32_t frame, int32_t mirrorX, int32_t mirrorY, float repeatU,
                 float repeatV, float offsetU, float offsetV, int32_t blend, int32_t depthTest, uint32_t color)
{
    if (!isTextureSlot(texture)) {
        logDebug("ERROR : Texture " + std::to_string(texture) + " not loaded.");
        return;
    }
    engine.frameDrawn = 1;
    TEXTURE& slot = textures[texture];
    CellCoords cell = quadCoords(slot, frame, repeatU, repeatV, offsetU, offsetV);
    const GLint wrapS = wrapMode(repeatU, offsetU), wrapT = wrapMode(repeatV, offsetV);

    const int32_t passes = passCount();
    if (passes == 1) {
        const float shift = engine.cameraZ;
        if (mirrorX) std::swap(cell.u0, cell.u1);
        if (mirrorY) std::swap(cell.v0, cell.v1);
        const GLfloat positions[12] = {x1, -y1, shift - z1, x4, -y4, shift - z4, x2, -y2, shift - z2, x3, -y3, shift - z3};
        const double coords[8] = {cell.u0, cell.v0, cell.u0, cell.v1, cell.u1, cell.v0, cell.u1, cell.v1};
        batchQuad(slot, blend, wrapS, wrapT, depthTest != 0, positions, coords, color);
        return;
    }
    flushQuadBatch();
    beginQuadPasses(passes);
    for (int32_t pass = 0; pass < passes; pass++) {
        setQuadPassState(passes, pass, slot, blend, color, wrapS, wrapT, depthTest != 0);
        const float shift = quadPassDistance(passes);
        if (pass == 0) {
            if (mirrorX) std::swap(cell.u0, cell.u1);
            if (mirrorY) std::swap(cell.v0, cell.v1);
        }
        GLQUAD3D(x1, -y1, shift - z1, x4, -y4, shift - z4, x2, -y2, shift - z2, x3, -y3, shift - z3, cell.u0, cell.v0,
                 cell.u0, cell.v1, cell.u1, cell.v0, cell.u1, cell.v1);
    }
    endQuadPasses(passes, wrapS, wrapT);
}

namespace {

// Whether the driver can add a texture times a constant colour to what the
// first unit made, in the second of two texture units.
bool layeredQuadsSupported()
{
    static int32_t supported = -1;
    if (supported < 0) {
        const GLubyte* text = glGetString(GL_EXTENSIONS);
        const std::string extensions = text ? reinterpret_cast<const char*>(text) : "";
        GLint units = 0;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
        auto has = [&extensions](const char* name) {
            const std::string word = std::string(name) + " ";
            return (extensions + " ").find(word) != std::string::npos;
        };
        supported = units >= 2 && has("GL_ARB_texture_env_combine") && has("GL_ATI_texture_env_combine3") ? 1 : 0;
    }
    return supported == 1;
}

// The clip-space x, y and w rows of OpenGL's projection times modelview.
struct ClipRows {
    double row[3][4];
    void apply(const double p[3], double out[3]) const
    {
        for (int i = 0; i < 3; i++) out[i] = row[i][0] * p[0] + row[i][1] * p[1] + row[i][2] * p[2] + row[i][3];
    }
};

ClipRows clipRows()
{
    GLfloat modelview[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    ClipRows rows{};
    const int wanted[3] = {0, 1, 3};
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 4; j++) {
            double sum = 0;
            for (int k = 0; k < 4; k++) sum += double(projection[k * 4 + wanted[i]]) * modelview[j * 4 + k];
            rows.row[i][j] = sum;
        }
    }
    return rows;
}

bool invert3(const double m[3][3], double out[3][3])
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (!(std::fabs(det) > 1e-12)) return false;
    out[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    out[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    out[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return true;
}

// A layer's corners in OpenGL's frame (single pass: the camera distance added
// to the depths), in strip order 1, 4, 2, 3, and its cell's coordinates at
// them.
struct LayerGeometry {
    double position[4][3];
    double u0, v0, u1, v1;
};

LayerGeometry layerGeometry(const QuadLayer& layer)
{
    LayerGeometry g{};
    const int order[4] = {0, 3, 1, 2};
    for (int i = 0; i < 4; i++) {
        const float* c = layer.corners[order[i]];
        g.position[i][0] = c[0];
        g.position[i][1] = -c[1];
        g.position[i][2] = double(engine.cameraZ) - c[2];
    }
    TEXTURE& slot = textures[layer.texture];
    CellCoords cell = quadCoords(slot, layer.frame, layer.repeatU, layer.repeatV, layer.offsetU, layer.offsetV);
    if (layer.mirrorX) std::swap(cell.u0, cell.u1);
    if (layer.mirrorY) std::swap(cell.v0, cell.v1);
    g.u0 = cell.u0;
    g.v0 = cell.v0;
    g.u1 = cell.u1;
    g.v1 = cell.v1;
    return g;
}

}  // namespace

bool drawLayeredQuads(const QuadLayer& under, const QuadLayer& over)
{
    if (!isTextureSlot(under.texture) || !isTextureSlot(over.texture)) return false;
    const TEXTURE& underSlot = textures[under.texture];
    const TEXTURE& overSlot = textures[over.texture];
    if (underSlot.glName < 0 || overSlot.glName < 0 || passCount() != 1 || (under.color >> 24) == 0) return false;
    const GLint underS = wrapMode(under.repeatU, under.offsetU), underT = wrapMode(under.repeatV, under.offsetV);
    const GLint overS = wrapMode(over.repeatU, over.offsetU), overT = wrapMode(over.repeatV, over.offsetV);
    if (underSlot.glName == overSlot.glName && (underS != overS || underT != overT)) return false;
    flushQuadBatch();
    if (glIsEnabled(GL_FOG) || glIsEnabled(GL_LIGHTING) || !layeredQuadsSupported()) return false;

    const LayerGeometry u = layerGeometry(under), o = layerGeometry(over);
    // The point of `over` on a pixel: its clip x, y and w are linear in the
    // quad's own coordinates (a along corner 1 to 2, b along corner 1 to 4),
    // so a vertex of `under` with clip (x, y, w) sees (a, b, 1) = G^-1 (x, y, w)
    // times a factor q. Given as (a, b, q) scaled into texture coordinates
    // with q as the fourth, OpenGL's division per pixel gives exactly the
    // point of `over` on every pixel.
    const ClipRows clip = clipRows();
    double origin[3], alongA[3], alongB[3];
    const double* c1 = o.position[0];
    const double* c2 = o.position[2];
    const double* c4 = o.position[1];
    clip.apply(c1, origin);
    const double toA[3] = {c2[0] - c1[0], c2[1] - c1[1], c2[2] - c1[2]};
    const double toB[3] = {c4[0] - c1[0], c4[1] - c1[1], c4[2] - c1[2]};
    for (int i = 0; i < 3; i++) {
        alongA[i] = clip.row[i][0] * toA[0] + clip.row[i][1] * toA[1] + clip.row[i][2] * toA[2];
        alongB[i] = clip.row[i][0] * toB[0] + clip.row[i][1] * toB[1] + clip.row[i][2] * toB[2];
    }
    const double g[3][3] = {{alongA[0], alongB[0], origin[0]},
                            {alongA[1], alongB[1], origin[1]},
                            {alongA[2], alongB[2], origin[2]}};
    double inverse[3][3];
    if (!invert3(g, inverse)) return false;

    GLfloat positions[12], underCoords[8], overCoords[16];
    const double underUV[4][2] = {{u.u0, u.v0}, {u.u0, u.v1}, {u.u1, u.v0}, {u.u1, u.v1}};
    for (int i = 0; i < 4; i++) {
        double at[3];
        clip.apply(u.position[i], at);
        double abq[3];
        for (int r = 0; r < 3; r++) abq[r] = inverse[r][0] * at[0] + inverse[r][1] * at[1] + inverse[r][2] * at[2];
        // Behind the eye, or seeing the plane of `over` from its edge.
        if (!(at[2] > 0) || !(std::fabs(abq[2]) > 1e-12)) return false;
        for (int k = 0; k < 3; k++) positions[i * 3 + k] = static_cast<GLfloat>(u.position[i][k]);
        underCoords[i * 2] = static_cast<GLfloat>(underUV[i][0]);
        underCoords[i * 2 + 1] = static_cast<GLfloat>(underUV[i][1]);
        overCoords[i * 4] = static_cast<GLfloat>(o.u0 * abq[2] + abq[0] * (o.u1 - o.u0));
        overCoords[i * 4 + 1] = static_cast<GLfloat>(o.v0 * abq[2] + abq[1] * (o.v1 - o.v0));
        overCoords[i * 4 + 2] = 0;
        overCoords[i * 4 + 3] = static_cast<GLfloat>(abq[2]);
    }
    static const GLfloat normals[12] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};

    engine.frameDrawn = 1;
    setColor(under.color);
    glEnable(GL_TEXTURE_2D);
    if (engine.blendMode != 0) ZENT_SETBLENDMODE(0);
    bindSlot(underSlot);
    setWrapModes(underS, underT);
    // NOTE: behind marked occluders the depth test leaves out the pixels
    // they will cover (the depth buffer is not written).
    setDepthTest(backgroundBehindOccluders);

    // NOTE: blend mode 13's alpha test takes out the whole of `over` when its
    // colour's alpha is 0; its colour adds nothing then.
    const uint32_t added = (over.color >> 24) == 0 ? 0 : over.color;
    const GLfloat constant[4] = {colorChannel(added >> 16), colorChannel(added >> 8), colorChannel(added),
                                 colorChannel(added >> 24)};
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(overSlot.glName));
    if (overSlot.glName != underSlot.glName) setWrapModes(overS, overT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
    // texture x constant + previous, in colour and in alpha alike (the added
    // quad adds its alpha to the frame's too).
    for (GLenum combine : {GLenum(GL_COMBINE_RGB), GLenum(GL_COMBINE_ALPHA)}) {
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_MODULATE_ADD_ATI);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_ALPHA, GL_SRC_ALPHA);
    glClientActiveTexture(GL_TEXTURE1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(4, GL_FLOAT, 0, overCoords);
    glClientActiveTexture(GL_TEXTURE0);

    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normals);
    glTexCoordPointer(2, GL_FLOAT, 0, underCoords);
    glVertexPointer(3, GL_FLOAT, 0, positions);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);

    glClientActiveTexture(GL_TEXTURE1);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    return true;
}

void GLQUAD3D(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3, float x4,
              float y4, float z4, double u1, double v1, double u2, double v2, double u3, double v3, double u4,
              double v4)
{
    const GLfloat positions[12] = {x1, y1, z1, x2, y2, z2, x3, y3, z3, x4, y4, z4};
    const GLdouble coords[8] = {u1, v1, u2, v2, u3, v3, u4, v4};
    static const GLfloat normals[12] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    flushQuadBatch();
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normals);
    glTexCoordPointer(2, GL_DOUBLE, 0, coords);
    glVertexPointer(3, GL_FLOAT, 0, positions);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void GLQUAD__(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float u1, float v1,
              float u2, float v2, float u3, float v3, float u4, float v4)
{
    const GLfloat positions[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    const GLfloat coords[8] = {u1, v1, u2, v2, u3, v3, u4, v4};
    flushQuadBatch();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glVertexPointer(2, GL_FLOAT, 0, positions);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// occluders.cpp -- the depth marks of opaque quads in front of a background,
// and the opacity of sprite-sheet cells read back from OpenGL.
// Builds on the texture table, the quad batch and the camera distance.
#include "engine/graphics/occluders.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/texture.h"

bool backgroundBehindOccluders = false;

namespace {

// The opaque part of a cell, as fractions of the cell.
struct CellArea {
    bool opaque = false;
    float area[4] = {};
};

// Per texture object: the opaque part of each cell, by frame.
struct CellOpacity {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> alpha;  // level 0's alpha, rows from texture row 0
    std::unordered_map<int32_t, CellArea> cells;
    // Regions asked about by textureRegionClear, keyed by their texel bounds.
    std::unordered_map<uint64_t, bool> clearRegions;
    bool sampled = false;   // the filters are known: nearest or linear, no mipmaps
    bool linear = false;
};
std::unordered_map<int32_t, CellOpacity> opacity;

CellOpacity& opacityOf(int32_t glName)
{
    auto found = opacity.find(glName);
    if (found != opacity.end()) return found->second;
    CellOpacity& o = opacity[glName];
    flushQuadBatch();
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(glName));
    GLint width = 0, height = 0, minFilter = 0, magFilter = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    auto plain = [](GLint filter) { return filter == GL_NEAREST || filter == GL_LINEAR; };
    o.sampled = plain(minFilter) && plain(magFilter);
    o.linear = minFilter == GL_LINEAR || magFilter == GL_LINEAR;
    if (width > 0 && height > 0 && o.sampled) {
        o.width = width;
        o.height = height;
        o.alpha.resize(static_cast<size_t>(width) * height);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, o.alpha.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return o;
}

}  // namespace

bool textureCellOpaqueArea(int32_t texture, int32_t frame, float area[4])
{
    if (!isTextureSlot(texture) || engine.openglRenderer != 1) return false;
    TEXTURE& slot = textures[texture];
    if (slot.glName < 0) return false;
    CellOpacity& o = opacityOf(slot.glName);
    if (!o.sampled || o.alpha.empty()) return false;
    const int32_t cellFrame = wrapFrame(frame, slot.lastFrame);
    auto known = o.cells.find(cellFrame);
    if (known == o.cells.end()) {
        const CellCoords cell = cellCoords(slot, cellFrame);
        // The cell's texels (a texel more at an edge that falls inside one).
        const double u0 = std::min(cell.u0, cell.u1), u1 = std::max(cell.u0, cell.u1);
        const double v0 = std::min(cell.v0, cell.v1), v1 = std::max(cell.v0, cell.v1);
        const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(u0 * o.width)));
        const int32_t x1 = std::min(o.width, static_cast<int32_t>(std::ceil(u1 * o.width)));
        const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(v0 * o.height)));
        const int32_t y1 = std::min(o.height, static_cast<int32_t>(std::ceil(v1 * o.height)));
        auto opaque = [&o](int32_t left, int32_t top, int32_t right, int32_t bottom) {
            for (int32_t y = top; y < bottom; y++) {
                for (int32_t x = left; x < right; x++) {
                    if (o.alpha[static_cast<size_t>(y) * o.width + x] != 255) return false;
                }
            }
            return true;
        };
        // Edge rows and columns that let anything through are trimmed off
        // (a quarter of the cell at most from each side), then the rest must
        // be opaque throughout.
        // Rows first or columns first, whichever leaves more.
        const int32_t reachX = (x1 - x0) / 4, reachY = (y1 - y0) / 4;
        int32_t l = x0, t = y0, r = x1, b = y1;
        int64_t best = -1;
        for (bool rowsFirst : {true, false}) {
            int32_t cl = x0, ct = y0, cr = x1, cb = y1;
            for (int pass = 0; pass < 2; pass++) {
                if ((pass == 0) == rowsFirst) {
                    while (ct < y0 + reachY && ct < cb && !opaque(cl, ct, cr, ct + 1)) ct++;
                    while (cb > y1 - reachY && cb > ct && !opaque(cl, cb - 1, cr, cb)) cb--;
                } else {
                    while (cl < x0 + reachX && cl < cr && !opaque(cl, ct, cl + 1, cb)) cl++;
                    while (cr > x1 - reachX && cr > cl && !opaque(cr - 1, ct, cr, cb)) cr--;
                }
            }
            const int64_t size = int64_t(cr - cl) * (cb - ct);
            if (cr > cl && cb > ct && size > best && opaque(cl, ct, cr, cb)) {
                best = size;
                l = cl, t = ct, r = cr, b = cb;
            }
        }
        CellArea found;
        if (best > 0) {
            // Filtered, the pixels within half a texel of the area's edge mix
            // in the texels outside it: one texel more is left out.
            const int32_t inset = o.linear ? 1 : 0;
            const double width = x1 - x0, height = y1 - y0;
            found.opaque = r - l > 2 * inset && b - t > 2 * inset;
            found.area[0] = static_cast<float>((l + inset - x0) / width);
            found.area[1] = static_cast<float>((t + inset - y0) / height);
            found.area[2] = static_cast<float>((r - inset - x0) / width);
            found.area[3] = static_cast<float>((b - inset - y0) / height);
        }
        known = o.cells.emplace(cellFrame, found).first;
    }
    if (!known->second.opaque) return false;
    for (int i = 0; i < 4; i++) area[i] = known->second.area[i];
    return true;
}

bool textureRegionClear(int32_t glName, double u0, double v0, double u1, double v1)
{
    if (glName < 0 || engine.openglRenderer != 1) return false;
    CellOpacity& o = opacityOf(glName);
    if (!o.sampled || o.alpha.empty()) return false;
    if (u0 > u1) std::swap(u0, u1);
    if (v0 > v1) std::swap(v0, v1);
    // The texels under the region and one more on each side, which a filter
    // (or a pixel centre on the region's edge) can reach.
    const double x0 = std::floor(u0 * o.width) - 1, x1 = std::ceil(u1 * o.width) + 1;
    const double y0 = std::floor(v0 * o.height) - 1, y1 = std::ceil(v1 * o.height) + 1;
    // A region wider than the texture reaches every texel.
    const bool everyX = x1 - x0 >= o.width, everyY = y1 - y0 >= o.height;
    const double span = 1 << 20;
    if (!(std::fabs(x0) < span && std::fabs(x1) < span && std::fabs(y0) < span && std::fabs(y1) < span)) return false;
    const auto left = static_cast<int32_t>(x0), right = static_cast<int32_t>(x1);
    const auto top = static_cast<int32_t>(y0), bottom = static_cast<int32_t>(y1);
    const uint64_t key = (uint64_t(uint16_t(left)) << 48) | (uint64_t(uint16_t(right)) << 32) |
                         (uint64_t(uint16_t(top)) << 16) | uint64_t(uint16_t(bottom));
    auto known = o.clearRegions.find(key);
    if (known != o.clearRegions.end()) return known->second;
    auto wrap = [](int32_t i, int32_t size) { return ((i % size) + size) % size; };
    bool clear = true;
    const int32_t xEnd = everyX ? left + o.width : right, yEnd = everyY ? top + o.height : bottom;
    for (int32_t y = top; clear && y < yEnd; y++) {
        const uint8_t* row = &o.alpha[static_cast<size_t>(wrap(y, o.height)) * o.width];
        for (int32_t x = left; x < xEnd; x++) {
            if (row[wrap(x, o.width)] != 0) {
                clear = false;
                break;
            }
        }
    }
    o.clearRegions.emplace(key, clear);
    return clear;
}

void readTextureOpacity(int32_t glName)
{
    if (glName >= 0 && engine.openglRenderer == 1) opacityOf(glName);
}

void forgetCellOpacity(int32_t glName) { opacity.erase(glName); }

void beginBackgroundBehind(const float (*corners)[4][3], int32_t quads)
{
    flushQuadBatch();
    std::vector<GLfloat> positions;
    positions.reserve(static_cast<size_t>(quads) * 12);
    // The corners in the strip order and frame that ZENT_3DQUAD gives them,
    // so that the marks cover exactly the pixels of the quads drawn later.
    const int order[4] = {0, 3, 1, 2};
    for (int32_t q = 0; q < quads; q++) {
        for (int i : order) {
            const float* c = corners[q][i];
            positions.insert(positions.end(), {c[0], -c[1], engine.cameraZ - c[2]});
        }
    }
    const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
    const GLboolean alphaTest = glIsEnabled(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    if (quads > 0) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        for (int32_t q = 0; q < quads; q++) glDrawArrays(GL_TRIANGLE_STRIP, q * 4, 4);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (texturing) glEnable(GL_TEXTURE_2D);
    if (alphaTest) glEnable(GL_ALPHA_TEST);
    glDepthMask(GL_FALSE);
    engine.depthDirty = 1;
    backgroundBehindOccluders = true;
}

void endBackgroundBehind()
{
    flushQuadBatch();
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    backgroundBehindOccluders = false;
}

// quads.h -- the textured quad renderer: one sprite-sheet cell placed,
// anchored, rotated, scaled, mirrored and optionally turned to the camera
// (ZENT_RENDER), an axis-aligned quad on the pixel plane (ZENT_QUAD), a quad
// between four points in space (ZENT_3DQUAD), the blend-mode table and the
// anaglyph stereo passes.
//
// Callers use engine units (x right, y down, z away, angles clockwise); the
// routines turn them into OpenGL's frame and add the camera distance, so that
// at depth 0 one unit is one virtual pixel. Main thread only.
#pragma once

#include <cstdint>

struct TEXTURE;

// Draws the quads that ZENT_QUAD, ZENT_3DQUAD and ZENT_RENDER have queued, if
// any, and leaves OpenGL in the state the last of them set. Every other
// routine of the engine that touches OpenGL calls this first, and the frame
// sync before the frame is shown. Code outside the engine that reads pixels or
// reads or changes OpenGL state itself calls it before doing so.
void flushQuadBatch();
// Tells the batch that the modelview matrix has changed (the camera routine
// does, instead of flushing): quads queued from now on keep the new one.
void quadBatchMatrixChanged();
// Queues one line of ZENT_PRINT's glyphs: `quads` quads (12 position and 8
// texture coordinates each, corners in strip order) in the line's own frame,
// drawn under `matrix` (the modelview OpenGL made for the line) with the
// texture `glName` as its wrap modes stand, depth test off and blend mode
// `blend`. The run is opened even without quads, for the state it leaves.
void batchTextLine(int32_t glName, int32_t blend, const float matrix[16], const float* positions,
                   const double* coords, int32_t quads, uint32_t color);
// False draws every quad as it comes, one draw call a quad with its own
// colour and nothing skipped: the same pixels, for comparisons.
extern bool quadBatching;

// Turns the modelview matrix for a placement's facing (1: scaled, then
// turned by the camera's yaw; -1: its rotation taken out, so the quad faces
// the viewer, then scaled; otherwise scaled), after the placement's
// translation. Shared by sprites and text.
void faceModelview(int32_t facing, float scaleX, float scaleY);

// Sets the OpenGL blend function, blending and alpha test for a blend mode
// and records it in engine.blendMode.
void ZENT_SETBLENDMODE(int32_t mode);

void ZENT_RENDER(float x, float y, float anchorX, float anchorY, float z, int32_t texture, int32_t frame, float angle,
                 float zoomX, float zoomY, float offsetX, float offsetY, float stretchX, float stretchY,
                 int32_t mirrorX, int32_t mirrorY, float repeatU, float repeatV, float offsetU, float offsetV,
                 int32_t blend, int32_t depthTest, uint32_t color, int32_t facing);
void ZENT_QUAD(float x1, float y1, float x2, float y2, float z, int32_t texture, int32_t frame, int32_t mirrorX,
               int32_t mirrorY, float repeatU, float repeatV, float offsetU, float offsetV, int32_t blend,
               int32_t depthTest, uint32_t color);
// Corner 1 gets the cell's top-left, 2 its top-right, 3 its bottom-right and
// 4 its bottom-left.
void ZENT_3DQUAD(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3, float x4,
                 float y4, float z4, int32_t texture, int32_t frame, int32_t mirrorX, int32_t mirrorY, float repeatU,
                 float repeatV, float offsetU, float offsetV, int32_t blend, int32_t depthTest, uint32_t color);

// One quad as ZENT_3DQUAD takes it, for drawLayeredQuads.
struct QuadLayer {
    float corners[4][3] = {};  // x, y, z of corners 1 to 4
    int32_t texture = 0, frame = 0, mirrorX = 0, mirrorY = 0;
    float repeatU = 1, repeatV = 1, offsetU = 0, offsetV = 0;
    uint32_t color = 0xFFFFFFFFu;
};
// The picture of ZENT_3DQUAD drawing `under` with blend mode 0 and then
// `over` with blend mode 13 (added), both without depth test, in one pass of
// the pixels under `under`: `over` is looked up through a second texture
// unit at the point of its own quad that lies on the same pixel. `over` must
// be flat and a parallelogram (corner 3 opposite corner 1) and cover no
// pixel that `under` does not. Differs from the two quads by at most a step
// of rounding. Draws nothing and returns false where it cannot: without the
// driver's combiners, under fog, lighting or the stereo passes, with
// conflicting wrap modes of one texture; the caller then draws the two quads.
bool drawLayeredQuads(const QuadLayer& under, const QuadLayer& over);

// One triangle strip of four vertices through client arrays, with the normal
// (0, 1, 0) in 3D.
void GLQUAD3D(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3, float x4,
              float y4, float z4, double u1, double v1, double u2, double v2, double u3, double v3, double u4,
              double v4);
void GLQUAD__(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float u1, float v1,
              float u2, float v2, float u3, float v3, float u4, float v4);

// The geometry behind the routines above, free of OpenGL.

// Texture coordinates of a cell: u0..u1 across, v0 (its top row) .. v1 down.
struct CellCoords {
    double u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};
// A frame number wrapped into 0..lastFrame.
int32_t wrapFrame(int32_t frame, int32_t lastFrame);
// The cell's coordinates in a slot; stores a negative lastFrame as 0 and a
// missing cell size as the slot's size over its columns and rows.
CellCoords cellCoords(TEXTURE& slot, int32_t frame);
// ZENT_QUAD's and ZENT_3DQUAD's coordinates: the cell's, or for a slot of
// fewer than 2 columns the whole texture scrolled by the offsets and
// repeated.
CellCoords quadCoords(TEXTURE& slot, int32_t frame, float repeatU, float repeatV, float offsetU, float offsetV);

// One corner of ZENT_RENDER's quad in its own plane, with its texture point.
struct RenderCorner {
    float a = 0, b = 0;
    double u = 0, v = 0;
};
// The four corners, in strip order, of a w x h quad with the given anchors.
void renderCorners(float anchorX, float anchorY, float w, float h, int32_t mirrorX, int32_t mirrorY,
                   const CellCoords& cell, RenderCorner corners[4]);

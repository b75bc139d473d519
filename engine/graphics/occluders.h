// occluders.h -- a background drawn only where the quads in front of it will
// not cover it. On a software renderer every pixel filled costs, and a
// full-screen sky behind a level's walls is filled for nothing; the opaque
// quads that will be drawn over it are first marked in the depth buffer, the
// background skips the pixels they cover, and the depth buffer is cleared
// again, so the frame comes out the same.
#pragma once

#include <cstdint>

// The part of a quad of the cell `frame` of `texture` that hides what lies
// behind it wherever the quad is drawn, as fractions of the cell (left, top,
// right, bottom; 0 to 1 from the cell's top-left corner): the cell without
// edge rows and columns that let anything through, whose texels are all
// opaque, less the texel at its edge that texture filtering mixes with its
// neighbours. False when there is none (or mipmaps). Read back from OpenGL
// once per texture object and kept.
bool textureCellOpaqueArea(int32_t texture, int32_t frame, float area[4]);
// Whether every texel that a quad over the texture coordinates u0..u1,
// v0..v1 of the texture object `glName` can sample (a texel more on each side
// for filtering, wrapping round the texture's edges) is fully transparent:
// under an alpha test such a quad leaves every pixel as it is. False when
// that cannot be known (mipmaps, no OpenGL). Read back once per texture
// object and kept, like the cells' opacity.
bool textureRegionClear(int32_t glName, double u0, double v0, double u1, double v1);
// Reads a texture object's alpha now, if not yet read: the first query
// draws the quad batch, which must not happen while the modelview matrix
// holds a placement the batch does not know of (a line of text being laid).
void readTextureOpacity(int32_t glName);
// Forgets what was read of a texture object (it was filled anew or deleted).
void forgetCellOpacity(int32_t glName);

// Marks in the depth buffer, under the current camera, the pixels of
// `quads` quads (corners 1 to 4 as ZENT_3DQUAD takes them) that will be
// drawn opaque after the background, and from there until
// endBackgroundBehind has the background's quads (ZENT_3DQUAD with depth
// test, drawLayeredQuads) test the depth buffer without writing it. Nothing
// is drawn in colour. The depth buffer must be clear.
void beginBackgroundBehind(const float (*corners)[4][3], int32_t quads);
// Clears the depth buffer again and ends the marking.
void endBackgroundBehind();
// Between the two: the background skips the marked pixels.
extern bool backgroundBehindOccluders;

// offscreen_layer.h -- a flat layer of the picture drawn once into a texture
// and shown in later frames as one quad, while the view moves less than a
// margin. The texture is the screen widened by the margin on every side,
// drawn under the screen's own projection, so that its texels lie on the
// screen's pixels wherever the layer has moved by a whole number of pixels.
// Only a layer in a plane parallel to the screen can be kept so: its picture
// only moves as the camera moves along the plane.
//
// Needs framebuffer objects (checked in the driver's extension list); reads
// the projection and viewport of the screen as they stand. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/quads.h"


struct OffscreenLayer {
    uint32_t framebuffer = 0, texture = 0;
    int32_t width = 0, height = 0;  // texels: the viewport plus the margin twice
    int32_t margin = 0;
    uint32_t context = 0;  // the window's OpenGL context the objects belong to
    // Where the point (0, 0) of the layer's plane was drawn, in texels from
    // the bottom left, and texels per unit of the plane.
    double originX = 0, originY = 0, scale = 1;
    float planeZ = 0;
};

// Whether the driver can draw into a texture (framebuffer objects and
// textures of any size), and the screen is drawn in one pass at its own
// viewport: no stereo passes, no drawing into a texture already.
bool offscreenLayersAvailable();

// Where a point of the plane z (engine units, as ZENT_3DQUAD takes them) is
// drawn under the current camera: window pixels from the bottom left, and
// pixels per unit. False where the plane is not parallel to the screen.
bool planeOnScreen(float z, double& x, double& y, double& scale);

// Starts drawing the layer of the plane z: draws the queued quads, makes the
// texture the size of the viewport plus `margin` on each side and the target
// of drawing, cleared to transparent, under the screen's projection widened
// by the margin. The quads drawn until endOffscreenLayer go into it. False,
// with nothing changed, where that cannot be done.
bool beginOffscreenLayer(OffscreenLayer& layer, float z, int32_t margin);
// Draws the queued quads into the layer and puts back the screen as the
// target with its viewport and projection.
void endOffscreenLayer(OffscreenLayer& layer);
// Whether the layer's objects belong to the current OpenGL context and fit
// the viewport as it stands.
bool offscreenLayerCurrent(const OffscreenLayer& layer);

// Draws the part of the layer between `left`..`right` and `top`..`bottom`
// (engine units of its plane, y down, under the current camera), with the
// picture moved by (-shiftX, -shiftY) units since it was drawn, blended over
// what is there (alpha) and written to the depth buffer where not
// transparent. Texels are taken as they are where the move is a whole number
// of pixels, filtered otherwise.
void drawOffscreenLayer(const OffscreenLayer& layer, double left, double top, double right, double bottom,
                        double shiftX, double shiftY);
// The same part of the layer as drawLayeredQuads can lay it over its layers,
// and the window pixels it covers (those whose centres lie inside it).
void offscreenLayerPicture(const OffscreenLayer& layer, double left, double top, double right, double bottom,
                           double shiftX, double shiftY, PictureOver& picture, ScreenRect& pixels);

// Deletes the layer's texture and framebuffer.
void freeOffscreenLayer(OffscreenLayer& layer);

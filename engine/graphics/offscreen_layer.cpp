// offscreen_layer.cpp -- a flat layer drawn into a texture through a
// framebuffer object and shown as one quad. Reads the engine's state caches
// (blend mode, bound texture) and the window's context generation.
#include "engine/graphics/offscreen_layer.h"

// Draws a flat plane of the scene into a texture with a margin round the screen, so that it can be
// shown again as one quad, even slightly shifted. A successful beginOffscreenLayer redirects
// drawing and must be matched by endOffscreenLayer; drawOffscreenLayer then shows the result. The
// layer records where the plane's origin fell and its pixels per unit, from which texture
// coordinates are derived later. Its OpenGL names count only in the context generation that made
// them. The define must precede the OpenGL headers so that they declare the framebuffer functions.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/graphics/quads.h"
#include "engine/platform/window.h"

namespace {

bool hasExtension(const std::string& extensions, const char* name)
{
    // The space added to both sides lets the last name in the list match and keeps a name from
    // matching a longer one that merely begins with it.
    return (extensions + " ").find(std::string(name) + " ") != std::string::npos;
}

// Window coordinates of the point (x, y, z) in engine units, as ZENT_3DQUAD
// would place it; false behind the eye.
bool windowPoint(const GLfloat modelview[16], const GLfloat projection[16], const GLint viewport[4], double x,
                 double y, double z, double& wx, double& wy)
{
    // Engine y grows downwards and OpenGL y upwards, hence the sign; z is measured back from the
    // camera. The matrices are stored by columns, so element (row, column) is at row + 4 * column.
    const double p[4] = {x, -y, double(engine.cameraZ) - z, 1};
    double eye[4], clip[4];
    for (int row = 0; row < 4; row++) {
        eye[row] = modelview[row] * p[0] + modelview[4 + row] * p[1] + modelview[8 + row] * p[2] + modelview[12 + row];
    }
    for (int row = 0; row < 4; row++) {
        clip[row] = projection[row] * eye[0] + projection[4 + row] * eye[1] + projection[8 + row] * eye[2] +
                    projection[12 + row] * eye[3];
    }
    // Written as a negation so that a NaN is refused too, and the division below never meets zero.
    if (!(clip[3] > 0)) return false;
    // Maps -1..1 onto the viewport: at 0.5 in a viewport 800 wide, (0.5 + 1) / 2 * 800 gives 600.
    wx = viewport[0] + (clip[0] / clip[3] + 1) / 2 * viewport[2];
    wy = viewport[1] + (clip[1] / clip[3] + 1) / 2 * viewport[3];
    return true;
}

// The layer's texels at a point of the plane (engine units, under the camera
// the layer is now drawn with, moved by the shift since it was drawn).
double texelX(const OffscreenLayer& layer, double x, double shiftX) { return layer.originX + (x + shiftX) * layer.scale; }
// Subtracts because texture rows count upwards while engine y counts downwards: with origin 310
// and scale 2, y = 5 lies at row 300.
double texelY(const OffscreenLayer& layer, double y, double shiftY) { return layer.originY - (y + shiftY) * layer.scale; }

// The move in texels, and whether it is a whole number of them.
bool wholeTexels(double value) { return std::fabs(value - std::round(value)) < 1.0 / 256; }

}  // namespace

bool offscreenLayersAvailable()
{
    // These modes are tested on each call, outside the cached answer, because they may change
    // while the context stays the same.
    if (engine.stereo3d != 0 || engine.drawToTexture != 0 || engine.fakeWidescreen != 0) return false;
    static uint32_t checkedContext = 0;
    static bool supported = false;
    const uint32_t context = windowContextGeneration();
    if (context == 0) return false;
    // The extension list is searched once per context generation; a new context may support
    // something else.
    if (context != checkedContext) {
        flushQuadBatch();
        const GLubyte* text = glGetString(GL_EXTENSIONS);
        const std::string extensions = text ? reinterpret_cast<const char*>(text) : "";
        supported = hasExtension(extensions, "GL_ARB_framebuffer_object") &&
                    hasExtension(extensions, "GL_ARB_texture_non_power_of_two");
        checkedContext = context;
    }
    return supported;
}

// Projects the plane's origin and the points one unit right and one unit down, then compares the
// two steps. The outputs are meaningful only when the result is true.
bool planeOnScreen(float z, double& x, double& y, double& scale)
{
    flushQuadBatch();
    GLfloat modelview[16], projection[16];
    GLint viewport[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double rightX = 0, rightY = 0, downX = 0, downY = 0;
    if (!windowPoint(modelview, projection, viewport, 0, 0, z, x, y) ||
        !windowPoint(modelview, projection, viewport, 1, 0, z, rightX, rightY) ||
        !windowPoint(modelview, projection, viewport, 0, 1, z, downX, downY)) {
        return false;
    }
    scale = rightX - x;
    // Parallel: a step along x moves only across, a step along y only down,
    // both by the same number of pixels.
    const double tolerance = 1e-6 * std::max(1.0, std::fabs(scale));
    return scale > 0 && std::fabs(rightY - y) < tolerance && std::fabs(downX - x) < tolerance &&
           std::fabs((y - downY) - scale) < tolerance;
}

bool beginOffscreenLayer(OffscreenLayer& layer, float z, int32_t margin)
{
    if (!offscreenLayersAvailable()) return false;
    double x = 0, y = 0, scale = 0;
    if (!planeOnScreen(z, x, y, scale)) return false;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // The margin is added on both sides: an 800 x 600 screen with margin 16 needs 832 x 632
    // texels.
    const int32_t width = viewport[2] + 2 * margin, height = viewport[3] + 2 * margin;
    // The viewport must start at 0, 0 because endOffscreenLayer restores it there from the layer's
    // size alone.
    if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] <= 0 || viewport[3] <= 0 || width > largest || height > largest) return false;

    const uint32_t context = windowContextGeneration();
    // Names from an earlier context are dropped without deleting them, since the same numbers may
    // now belong to other objects.
    if (layer.context != context) layer = OffscreenLayer{};
    if (layer.texture == 0) {
        glGenTextures(1, &layer.texture);
        glGenFramebuffers(1, &layer.framebuffer);
        layer.context = context;
    }
    glBindTexture(GL_TEXTURE_2D, layer.texture);
    engine.boundTexture = static_cast<int32_t>(layer.texture);
    // Storage is made again only when the size changes. The filters must be set because the
    // default minifying filter expects mipmaps, which this texture does not have.
    if (layer.width != width || layer.height != height) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        layer.width = width;
        layer.height = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, layer.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer.texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // The screen is made the target again before the layer is freed. The blank layer lets a
        // later call start from the beginning.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        freeOffscreenLayer(layer);
        return false;
    }
    layer.margin = margin;
    // The texel of the plane's origin: a point at window x 400 with margin 16 lies at texel 416.
    layer.originX = x - viewport[0] + margin;
    layer.originY = y - viewport[1] + margin;
    layer.scale = scale;
    layer.planeZ = z;

    glViewport(0, 0, width, height);
    // The screen's projection, its clip space shrunk so that the screen's
    // pixels keep their size and the margin fits round them.
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // With 800 of 832 texels the factor is about 0.96, so the screen's edges land 16 texels inside
    // the layer and one screen pixel still equals one texel.
    glScalef(static_cast<GLfloat>(double(viewport[2]) / width), static_cast<GLfloat>(double(viewport[3]) / height), 1);
    glMultMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    GLfloat clearColour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    // Cleared to transparent black so that places nothing is drawn on let the screen show through.
    // The previous clear colour is put back for other users.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    return true;
}

void endOffscreenLayer(OffscreenLayer& layer)
{
    // Queued quads must be drawn while the layer is still the target, or they would land on the
    // screen.
    flushQuadBatch();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glMatrixMode(GL_PROJECTION);
    // Undoes the push in beginOffscreenLayer, so calling this without a successful begin would
    // unbalance the projection stack.
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Removing the margins gives back the screen's size, 832 - 2 * 16 = 800.
    glViewport(0, 0, layer.width - 2 * layer.margin, layer.height - 2 * layer.margin);
}

// Tells whether the texture still exists and fits the present viewport. It does not compare the
// camera or what was drawn, which the caller has to track.
bool offscreenLayerCurrent(const OffscreenLayer& layer)
{
    if (layer.texture == 0 || layer.context != windowContextGeneration()) return false;
    GLint viewport[4];
    flushQuadBatch();
    glGetIntegerv(GL_VIEWPORT, viewport);
    return viewport[0] == 0 && viewport[1] == 0 && viewport[2] + 2 * layer.margin == layer.width &&
           viewport[3] + 2 * layer.margin == layer.height;
}

void drawOffscreenLayer(const OffscreenLayer& layer, double left, double top, double right, double bottom,
                        double shiftX, double shiftY)
{
    // An empty or reversed rectangle, or a NaN edge, draws nothing and leaves the state untouched.
    if (layer.texture == 0 || !(right > left) || !(bottom > top)) return;
    flushQuadBatch();
    engine.frameDrawn = 1;
    glColorMask(1, 1, 1, 1);
    glColor4ub(255, 255, 255, 255);
    glEnable(GL_TEXTURE_2D);
    // The blend of the faces drawn straight to the screen: the layer holds
    // their colours and alphas as they came out of the texture.
    if (engine.blendMode != 1) ZENT_SETBLENDMODE(1);
    glBindTexture(GL_TEXTURE_2D, layer.texture);
    engine.boundTexture = static_cast<int32_t>(layer.texture);
    PictureOver picture;
    ScreenRect pixels;
    offscreenLayerPicture(layer, left, top, right, bottom, shiftX, shiftY, picture, pixels);
    const GLint filter = picture.filtered ? GL_LINEAR : GL_NEAREST;
    // Set on each draw because the shift may differ from the last one; it applies to the texture
    // bound above.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glEnable(GL_DEPTH_TEST);
    engine.depthDirty = 1;
    const float depth = engine.cameraZ - layer.planeZ;
    const float l = static_cast<float>(left), r = static_cast<float>(right);
    const float t = static_cast<float>(-top), b = static_cast<float>(-bottom);
    // The corners go left top, left bottom, right top, right bottom, and the texture coordinates
    // must follow the same order.
    GLQUAD3D(l, t, depth, l, b, depth, r, t, depth, r, b, depth, picture.u0, picture.v0, picture.u0, picture.v1,
             picture.u1, picture.v0, picture.u1, picture.v1);
}

void offscreenLayerPicture(const OffscreenLayer& layer, double left, double top, double right, double bottom,
                           double shiftX, double shiftY, PictureOver& picture, ScreenRect& pixels)
{
    const float corners[4][3] = {{float(left), float(top), layer.planeZ},
                                 {float(right), float(top), layer.planeZ},
                                 {float(right), float(bottom), layer.planeZ},
                                 {float(left), float(bottom), layer.planeZ}};
    std::copy(&corners[0][0], &corners[0][0] + 12, &picture.corners[0][0]);
    picture.glName = layer.texture;
    picture.u0 = texelX(layer, left, shiftX) / layer.width;
    picture.u1 = texelX(layer, right, shiftX) / layer.width;
    picture.v0 = texelY(layer, top, shiftY) / layer.height;
    picture.v1 = texelY(layer, bottom, shiftY) / layer.height;
    // A move by whole texels copies them exactly with nearest sampling; any other needs blending.
    // At scale 2 a shift of 1.5 is 3 texels, unfiltered, while 1.25 is 2.5 texels, filtered.
    picture.filtered = !wholeTexels(shiftX * layer.scale) || !wholeTexels(shiftY * layer.scale);
    // Texels and window pixels differ by the margin where unmoved.
    auto firstCentre = [](double edge) { return static_cast<int32_t>(std::ceil(edge - 0.5)); };
    const int32_t x0 = firstCentre(texelX(layer, left, 0) - layer.margin);
    const int32_t x1 = firstCentre(texelX(layer, right, 0) - layer.margin);
    // The shift is left out because it moves only the picture inside the rectangle. The bottom
    // edge gives the lower row since window rows count upwards.
    const int32_t y0 = firstCentre(texelY(layer, bottom, 0) - layer.margin);
    const int32_t y1 = firstCentre(texelY(layer, top, 0) - layer.margin);
    pixels = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void freeOffscreenLayer(OffscreenLayer& layer)
{
    // Objects are deleted only in the context that made them; after a context change the record is
    // merely reset.
    if (layer.texture != 0 && layer.context == windowContextGeneration()) {
        flushQuadBatch();
        // OpenGL may hand out the deleted name again, and a stale cache entry could then make a
        // needed bind look redundant.
        if (engine.boundTexture == static_cast<int32_t>(layer.texture)) engine.boundTexture = -1;
        glDeleteTextures(1, &layer.texture);
        glDeleteFramebuffers(1, &layer.framebuffer);
    }
    // Resetting to the blank state makes a second call harmless, since texture 0 skips the
    // deletion.
    layer = OffscreenLayer{};
}

// camera.cpp -- projection, camera, stereo eyes, screen projection, fog and
// light. Uses the geometry of the display set-up (virtual and screen size,
// cameraZ, the projection values) from the engine record.
#include "engine/graphics/camera.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/numbers.h"
#include "engine/platform/heap.h"
#include "engine/graphics/quads.h"

// Column-major, as OpenGL expects, and overwritten by each ZENT_LOOKAT call. It holds the rotation
// only; the move to the eye position is a separate glTranslatef.
float lookAtMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The two eye matrices are filled by ZENT_SET3DSCREEN and used by ZENT_SET3DCOORDS only while
// stereo is active.
float leftEyeMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float rightEyeMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float lightDiffuse[4] = {3, 3, 3, 1};
float lightPosition[4] = {0, 0, 0, 1};

namespace {

constexpr double degreesPerRadian = 180.0 / M_PI;

// Whether anaglyph stereo is drawn now: never into a texture.
bool stereoActive() { return engine.stereo3d != 0 && engine.drawToTexture == 0; }

void normalise3(float v[3])
{
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero instead of being divided by zero. lookAtRotation meets this when
    // eye and centre coincide or when up is parallel to the view.
    if (length == 0) return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

void cross3(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The camera angles from the stored position and target.
void aimCamera(float roll)
{
    // The depth used for both angles is engine.cameraZ, not the distance to the target's z. A
    // sideways offset equal to cameraZ gives 45 degrees, and the negated offset gives -45, stored
    // as 315.
    engine.cameraPitch = static_cast<float>(
        std::atan((engine.cameraTargetY - engine.cameraPosY) / engine.cameraZ) * degreesPerRadian);
    engine.cameraYaw = static_cast<float>(
        std::atan((engine.cameraTargetX - engine.cameraPosX) / engine.cameraZ) * degreesPerRadian);
    engine.cameraRoll = roll;
    engine.cameraPitch = normaliseAngle(engine.cameraPitch);
    engine.cameraYaw = normaliseAngle(engine.cameraYaw);
    engine.cameraRoll = normaliseAngle(engine.cameraRoll);
}

}  // namespace

float normaliseAngle(float degrees)
{
    // NOTE: an angle that is not finite cannot be brought into range by steps
    // of 360 (the loops below would never end); it counts as 0. Far-out
    // angles are first reduced exactly, so that the loops stay short.
    if (!std::isfinite(degrees)) return 0;
    // fmod keeps the sign, so -3700 becomes -100 here and 260 after the loops.
    if (std::fabs(degrees) > 3600) degrees = std::fmod(degrees, 360.0f);
    while (degrees > 359) degrees -= 360;
    while (degrees < 0) degrees += 360;
    // Values between 359 and 360 survive both loops: 359.5 drops to -0.5 and is raised to 359.5
    // again.
    return degrees;
}

void lookAtRotation(float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ, float upX,
                    float upY, float upZ, float matrix[16])
{
    // The z axis points from the centre back to the eye, because OpenGL looks along negative z.
    float z[3] = {eyeX - centerX, eyeY - centerY, eyeZ - centerZ};
    normalise3(z);
    const float up[3] = {upX, upY, upZ};
    float x[3], y[3];
    cross3(up, z, x);
    normalise3(x);
    // y is rebuilt from z and x, so the up vector passed in need not be perpendicular to the view.
    cross3(z, x, y);
    normalise3(y);
    // x, y and z are the matrix's rows; stored column by column.
    const float values[16] = {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0, 0, 0, 0, 1};
    memcpy(matrix, values, sizeof values);
}

void projectToScreen(const float modelview[16], const float projection[16], float cameraZ, int32_t virtualWidth,
                     int32_t virtualHeight, float x, float y, float z, int32_t& screenX, int32_t& screenY)
{
    // Changes the point from the caller's axes to OpenGL's: y is flipped and z is measured back
    // from cameraZ.
    const float p[4] = {x, -y, cameraZ - z, 1};
    float e[4], c[4];
    for (int row = 0; row < 4; row++) {
        // Element (row, column) of a column-major matrix is at row + 4 * column, hence the steps
        // of 4.
        e[row] = modelview[row] * p[0] + modelview[4 + row] * p[1] + modelview[8 + row] * p[2] +
                 modelview[12 + row] * p[3];
    }
    for (int row = 0; row < 4; row++) {
        c[row] = projection[row] * e[0] + projection[4 + row] * e[1] + projection[8 + row] * e[2] +
                 projection[12 + row] * e[3];
    }
    // A glFrustum projection has clip w equal to minus the eye-space z, so it is taken directly
    // from e. At w 0 the division is impossible and the result is 0, 0, the screen centre.
    float w = -e[2];
    if (w == 0) {
        screenX = 0;
        screenY = 0;
        return;
    }
    double width = virtualWidth, height = virtualHeight;
    // Results count from the screen centre, with y growing downwards. On a 640 x 480 virtual
    // screen, a quotient of 0.5 gives x = 0.75 * 640 - 320 = 160 and y = -0.75 * 480 + 240 = -120.
    screenX = roundToInt((c[0] / w * 0.5 + 0.5) * width - width / 2);
    screenY = roundToInt(-(c[1] / w * 0.5 + 0.5) * height + height / 2);
}

void ZENT_SET3DSCREEN()
{
    // Quads still queued must be drawn before the viewport and blend state below change.
    flushQuadBatch();
    heapKeepFreedMemory();
    if (engine.drawToTexture) {
        glViewport(0, 0, engine.virtualWidth, engine.virtualHeight);
    } else {
        // The viewport loses equal strips at top and bottom. With fakeWidescreen 1 on 640 x 480,
        // it starts at 40 and is 480 - 80 = 400 high; with 0 it fills the screen.
        double band = static_cast<double>(engine.screenWidth) * engine.fakeWidescreen;
        glViewport(0, roundToInt(band * 0.0625), engine.screenWidth, roundToInt(engine.screenHeight - band * 0.125));
    }

    ZENT_PERSPECTIVE(engine.fieldOfView, engine.aspectRatio, engine.nearPlane, engine.farPlane);

    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
    glHint(GL_TEXTURE_COMPRESSION_HINT, GL_FASTEST);
    glClearDepth(1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    // Fully transparent pixels are discarded, so they leave no trace in the depth buffer either.
    glAlphaFunc(GL_GREATER, 0);
    glDepthFunc(GL_LESS);
    glEnable(GL_COLOR_MATERIAL);

    ZENT_SET3DCOORDS(0);

    float s = static_cast<float>(engine.coordScale3d);
    // Eye and centre share the same x, so the view is straight ahead and both stored rotations
    // come out as the identity. The distance between the eyes comes from the glTranslatef calls in
    // ZENT_SET3DCOORDS.
    ZENT_LOOKAT(-s, 0, 0, -s, 0, -1, 0, 1, 0);
    memcpy(leftEyeMatrix, lookAtMatrix, sizeof lookAtMatrix);
    ZENT_LOOKAT(s, 0, 0, s, 0, -1, 0, 1, 0);
    memcpy(rightEyeMatrix, lookAtMatrix, sizeof lookAtMatrix);

    // ZENT_LOOKAT multiplied onto the modelview matrix twice, so it has to be rebuilt, this time
    // with the new eye matrices.
    ZENT_SET3DCOORDS(0);
}

void ZENT_PERSPECTIVE(double fovY, double aspect, double nearPlane, double farPlane)
{
    flushQuadBatch();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Dividing by 360 rather than 180 halves the angle while converting it to radians: 90 degrees
    // gives tan 45 = 1, so top equals nearPlane.
    double top = std::tan(M_PI * fovY / 360.0) * nearPlane;
    glFrustum(-top * aspect, top * aspect, -top, top, nearPlane, farPlane);
    // Callers rely on the modelview matrix being current again on return.
    glMatrixMode(GL_MODELVIEW);
}

void ZENT_LOOKAT(float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ, float upX,
                 float upY, float upZ)
{
    flushQuadBatch();
    lookAtRotation(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ, lookAtMatrix);
    // This multiplies onto the current matrix and does not reset it. The translation is issued
    // last and so acts on vertices first, moving the eye to the origin before the rotation.
    glMultMatrixf(lookAtMatrix);
    glTranslatef(-eyeX, -eyeY, -eyeZ);
}

void ZENT_SET3DCOORDS(int32_t eye)
{
    // Queued quads keep the matrix they were queued under.
    quadBatchMatrixChanged();
    engine.coordMode3d = eye;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(engine.cameraPitch, 1, 0, 0);
    glRotatef(engine.cameraYaw, 0, -1, 0);
    glRotatef(engine.cameraRoll, 0, 0, 1);
    glTranslatef(-engine.cameraPosX, engine.cameraPosY, engine.cameraPosZ);
    // Eye 1 and eye 0 shift the scene by coordScale3d in opposite directions; another value keeps
    // the unshifted view, as does drawing without stereo.
    if (stereoActive()) {
        float s = static_cast<float>(engine.coordScale3d);
        if (eye == 1) {
            glMultMatrixf(rightEyeMatrix);
            glTranslatef(-s, 0, 0);
        } else if (eye == 0) {
            glMultMatrixf(leftEyeMatrix);
            glTranslatef(s, 0, 0);
        }
    }
}

void ZENT_CAMERA(float x, float y, float z, float targetX, float targetY, float targetZ, float roll)
{
    engine.cameraPosX = x;
    // y is stored negated, here and in ZENT_CAMERAANGLE. Code that passes stored values back to
    // ZENT_CAMERA must negate them again.
    engine.cameraPosY = -y;
    engine.cameraPosZ = z;
    engine.cameraTargetX = targetX;
    engine.cameraTargetY = -targetY;
    engine.cameraTargetZ = targetZ;
    // Reads the position and target just stored, so it must follow them.
    aimCamera(roll);
    ZENT_SET3DCOORDS(0);
}

void ZENT_CAMERAANGLE(float x, float y, float z, float pitch, float yaw, float roll)
{
    engine.cameraPosX = x;
    engine.cameraPosY = -y;
    engine.cameraPosZ = z;
    // The reverse of aimCamera: a yaw of 45 puts the target cameraZ away from the position. The
    // angles are stored from the arguments because an arctangent could not return one such as 135.
    engine.cameraTargetX = static_cast<float>(engine.cameraPosX + std::tan(yaw / degreesPerRadian) * engine.cameraZ);
    engine.cameraTargetY = static_cast<float>(engine.cameraPosY + std::tan(pitch / degreesPerRadian) * engine.cameraZ);
    engine.cameraPitch = normaliseAngle(pitch);
    engine.cameraYaw = normaliseAngle(yaw);
    engine.cameraRoll = normaliseAngle(roll);
    ZENT_SET3DCOORDS(0);
}

void ZENT_SUSPENDCAMERA()
{
    // There is a single slot, so a second suspend before the restore overwrites the first camera.
    // Saving must precede ZENT_CAMERA, which replaces these fields.
    engine.savedCamera[0] = engine.cameraPosX;
    engine.savedCamera[1] = engine.cameraPosY;
    engine.savedCamera[2] = engine.cameraPosZ;
    engine.savedCamera[3] = engine.cameraTargetX;
    engine.savedCamera[4] = engine.cameraTargetY;
    engine.savedCamera[5] = engine.cameraTargetZ;
    ZENT_CAMERA(0, 0, 0, 0, 0, 0, 0);
    ZENT_SET3DCOORDS(0);
}

void ZENT_RESTORECAMERA()
{
    const float* saved = engine.savedCamera;
    // The saved y values are already negated, so they are negated back before ZENT_CAMERA flips
    // them again. The angles are recomputed from the target, and the roll returns as 0.
    ZENT_CAMERA(saved[0], -saved[1], saved[2], saved[3], -saved[4], saved[5], 0);
    ZENT_SET3DCOORDS(0);
}

void ZENT_3DTOSCREEN(float x, float y, float z, int32_t& screenX, int32_t& screenY)
{
    flushQuadBatch();
    float modelview[16] = {}, projection[16] = {};
    // The matrices are read back from OpenGL, so the result follows whatever camera or eye is set
    // at the time of the call.
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    projectToScreen(modelview, projection, engine.cameraZ, engine.virtualWidth, engine.virtualHeight, x, y, z,
                    screenX, screenY);
}

void ZENT_FOG(int32_t enable, float density, float red, float green, float blue)
{
    flushQuadBatch();
    if (enable == 0) {
        glDisable(GL_FOG);
        return;
    }
    glFogf(GL_FOG_DENSITY, density);
    // Colours arrive as 0 to 255 and OpenGL takes 0 to 1. Switching fog off returns earlier and
    // leaves density and colour as they were.
    const float color[4] = {red / 255, green / 255, blue / 255, 1};
    glFogfv(GL_FOG_COLOR, color);
    glEnable(GL_FOG);
}

void ZENT_LIGHT(int32_t enable, float x, float y, float z, float w, uint8_t red, uint8_t green, uint8_t blue,
                uint8_t alpha)
{
    flushQuadBatch();
    if (enable) {
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT1);
    } else {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT1);
    }
    // From here on the values are set even when the light is being switched off.
    const float direction[3] = {0, -1, -1};
    glLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, direction);
    lightDiffuse[0] = red / 255.0f;
    lightDiffuse[1] = green / 255.0f;
    lightDiffuse[2] = blue / 255.0f;
    lightDiffuse[3] = alpha / 255.0f;
    glLightfv(GL_LIGHT1, GL_DIFFUSE, lightDiffuse);
    lightPosition[0] = x;
    lightPosition[1] = y;
    lightPosition[2] = z;
    lightPosition[3] = w;
    // OpenGL transforms the position by the modelview matrix current at this call, so the camera
    // must be set first, and a later camera move does not re-place the light. A w of 0 makes it
    // directional.
    glLightfv(GL_LIGHT1, GL_POSITION, lightPosition);
}

// camera.h -- the perspective projection, the fixed OpenGL state of the 3D
// screen, the camera, the anaglyph stereo eyes, the projection of engine points
// to the screen, fog and the light.
//
// Engine coordinates have x to the right, y downwards and z away from the
// viewer; OpenGL's frame has y upwards and z towards the viewer, so camera y
// values are stored negated. At engine depth 0 (the pixel plane) one unit
// covers one virtual pixel. Everything here runs on the main thread.
#pragma once

#include <cstdint>

// Column-major 4 x 4 matrices, as OpenGL keeps them.
extern float lookAtMatrix[16];    // rotation of the last ZENT_LOOKAT
extern float leftEyeMatrix[16];   // copies made by ZENT_SET3DSCREEN for the stereo eyes
extern float rightEyeMatrix[16];
extern float lightDiffuse[4];     // colour of the light, 0..1
extern float lightPosition[4];    // position of the light (w 0: a direction)

// Viewport, projection, fixed state, stereo eye matrices and camera matrix.
// Called by the display set-up once the window exists.
void ZENT_SET3DSCREEN();
void ZENT_PERSPECTIVE(double fovY, double aspect, double nearPlane, double farPlane);
void ZENT_LOOKAT(float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ, float upX,
                 float upY, float upZ);
// Loads the camera into the modelview matrix; eye 1 is the right stereo eye.
void ZENT_SET3DCOORDS(int32_t eye);
void ZENT_CAMERA(float x, float y, float z, float targetX, float targetY, float targetZ, float roll);
void ZENT_CAMERAANGLE(float x, float y, float z, float pitch, float yaw, float roll);
// Saves the camera and switches to the neutral view; ZENT_RESTORECAMERA
// brings it back (with roll 0). Suspends do not nest.
void ZENT_SUSPENDCAMERA();
void ZENT_RESTORECAMERA();
// Projects an engine point to virtual units from the screen's centre, x to the
// right and y downwards, through the current OpenGL matrices.
void ZENT_3DTOSCREEN(float x, float y, float z, int32_t& screenX, int32_t& screenY);
void ZENT_FOG(int32_t enable, float density, float red, float green, float blue);
void ZENT_LIGHT(int32_t enable, float x, float y, float z, float w, uint8_t red, uint8_t green, uint8_t blue,
                uint8_t alpha);

// The computations behind the routines above, free of OpenGL.

// An angle in degrees brought into [0, 360).
float normaliseAngle(float degrees);
// The viewing rotation ZENT_LOOKAT builds (column-major, no translation).
void lookAtRotation(float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ, float upX,
                    float upY, float upZ, float matrix[16]);
// The point (x, y, z) in engine units projected through the given modelview
// and projection matrices onto a virtualWidth x virtualHeight screen.
void projectToScreen(const float modelview[16], const float projection[16], float cameraZ, int32_t virtualWidth,
                     int32_t virtualHeight, float x, float y, float z, int32_t& screenX, int32_t& screenY);

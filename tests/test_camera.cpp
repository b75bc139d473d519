// Camera, projection and the 3D screen: the pure computations, and the real
// OpenGL state they produce in a window.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "draw_support.h"
#include "engine/graphics/camera.h"

TEST(CameraMath, AnglesAreBroughtIntoAFullTurn)
{
    // Whole turns are dropped and negatives wrapped upward: 725 loses two turns to give 5, and -30
    // gains one to give 330. Exactly 360 becomes 0, so the result stays below a full turn. NaN and
    // infinity have no remainder to take and must come out as 0.
    const std::pair<float, float> cases[] = {{-30, 330}, {725, 5}, {360, 0}, {359.5f, 359.5f}, {0, 0},
                                             {-720, 0},  {1e30f, std::fmod(1e30f, 360.0f)}, {NAN, 0}, {INFINITY, 0}};
    for (auto [angle, expected] : cases) EXPECT_FLOAT_EQ(normaliseAngle(angle), expected) << angle;
}

TEST(CameraMath, LookingStraightAheadIsNoRotation)
{
    float m[16];
    // Eye and target share x = -8, so only the direction between them, straight down -z, can
    // matter. The expected identity also shows that the eye's position does not leak into elements
    // 12 to 14.
    lookAtRotation(-8, 0, 0, -8, 0, -1, 0, 1, 0, m);
    // In a 4x4 matrix stored flat, indices 0, 5, 10 and 15 are the diagonal, which are the
    // multiples of 5.
    for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    // Looking along +x from the origin: the view's z row is -x and its x row +z.
    lookAtRotation(0, 0, 0, 1, 0, 0, 0, 1, 0, m);
    EXPECT_FLOAT_EQ(m[2], -1);   // column x, row z
    EXPECT_FLOAT_EQ(m[8], 1);    // column z, row x
    EXPECT_FLOAT_EQ(m[5], 1);
}

TEST(CameraMath, ProjectionOfTheNeutralViewIsOneUnitPerPixel)
{
    // The 320 by 200 size gives the 1.6 aspect used below, and the window has the same size, so no
    // scaling enters the numbers.
    setScreenGeometry(320, 200, 320, 200);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The frustum of ZENT_PERSPECTIVE(45, 1.6, 10, far).
    const double top = std::tan(M_PI * 45 / 360) * 10, right = top * 1.6, n = 10, f = engine.farPlane;
    float projection[16] = {};
    projection[0] = static_cast<float>(n / right);
    projection[5] = static_cast<float>(n / top);
    projection[10] = static_cast<float>(-(f + n) / (f - n));
    // This element makes the clip w the negated view z, so x and y are divided by depth.
    projection[11] = -1;
    projection[14] = static_cast<float>(-2 * f * n / (f - n));
    const struct {
        float x, y, z;
        int32_t screenX, screenY;
    } cases[] = {{0, 0, 0, 0, 0}, {50, -20, 0, 50, -20}, {-160, 100, 0, -160, 100}, {100, 0, 241.42136f, 50, 0}};
    // With half the height at 100 pixels and a 45 degree field, the plane z = 0 lies 100 /
    // tan(22.5°) = 241.42 from the eye, where one unit covers one pixel. The last case lies as far
    // again behind that plane, so its x of 100 halves to 50.
    for (const auto& c : cases) {
        // Starting from 7 shows that an expected 0 was really written by the call.
        int32_t x = 7, y = 7;
        projectToScreen(identity, projection, engine.cameraZ, 320, 200, c.x, c.y, c.z, x, y);
        EXPECT_EQ(x, c.screenX) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(y, c.screenY) << c.x << "," << c.y << "," << c.z;
    }
    // A point in the eye's plane has no projection.
    int32_t x = 7, y = 7;
    // The depth is zero here, so the perspective divide is impossible and both outputs must be set
    // to 0.
    projectToScreen(identity, projection, engine.cameraZ, 320, 200, 10, 10, engine.cameraZ, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

using CameraTest = DrawTest;

TEST_F(CameraTest, TheLeanOfTheLevelLoopTurnsTheCamera)
{
    EXPECT_NEAR(engine.cameraZ, -241.42, 0.01);
    ZENT_CAMERA(0, 0, 10, -30, 0, 0, 0);
    // atan(30 / 241.42) is 7.08 degrees. The position's z of 10 does not lengthen the distance
    // used, which would have given a different angle.
    EXPECT_NEAR(engine.cameraYaw, 7.08, 0.01);
    EXPECT_FLOAT_EQ(engine.cameraPitch, 0);
    EXPECT_FLOAT_EQ(engine.cameraPosZ, 10);
    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    // Yaw about -y, then the position (0, 0, 10) moved along z.
    EXPECT_NEAR(modelview[0], std::cos(engine.cameraYaw * M_PI / 180), 1e-5);
    // The translation is itself turned by the yaw, so z holds 10 * cos(7.08°), about 9.92, rather
    // than 10.
    EXPECT_NEAR(modelview[14], 10 * std::cos(engine.cameraYaw * M_PI / 180), 1e-4);

    ZENT_CAMERA(0, 20, 0, 0, -10, 0, -30);
    // cameraZ is negative, so the arctangent is about -7.08 and the pitch wraps to 352.92. The
    // height difference of 30 runs from 20 to -10.
    EXPECT_NEAR(engine.cameraPitch, 360 + std::atan(30 / engine.cameraZ) * 180 / M_PI, 1e-3);
    EXPECT_FLOAT_EQ(engine.cameraRoll, 330);
    EXPECT_FLOAT_EQ(engine.cameraPosY, -20);
}

TEST_F(CameraTest, SuspendAndRestoreBringTheCameraBack)
{
    // Position and target coincide in x and y, so pitch and yaw stay 0 and only the position has
    // to survive.
    ZENT_CAMERA(5, 7, 0, 5, 7, 0, 0);
    ZENT_SUSPENDCAMERA();
    EXPECT_FLOAT_EQ(engine.cameraPosX, 0);
    EXPECT_FLOAT_EQ(engine.cameraPosY, 0);
    ZENT_RESTORECAMERA();
    EXPECT_FLOAT_EQ(engine.cameraPosX, 5);
    // The y position is held negated, so restoring must not flip its sign a second time.
    EXPECT_FLOAT_EQ(engine.cameraPosY, -7);
    EXPECT_FLOAT_EQ(engine.cameraPitch, 0);
    EXPECT_FLOAT_EQ(engine.cameraYaw, 0);

    ZENT_CAMERAANGLE(0, 0, 0, 10, 20, 45);
    EXPECT_FLOAT_EQ(engine.cameraPitch, 10);
    EXPECT_FLOAT_EQ(engine.cameraYaw, 20);
    ZENT_SUSPENDCAMERA();
    ZENT_RESTORECAMERA();
    // The angles are compared with a tolerance after the round trip, while the roll is expected to
    // be 0.
    EXPECT_NEAR(engine.cameraPitch, 10, 1e-4);
    EXPECT_NEAR(engine.cameraYaw, 20, 1e-4);
    EXPECT_FLOAT_EQ(engine.cameraRoll, 0);
}

TEST_F(CameraTest, ScreenProjectionFollowsTheCamera)
{
    int32_t x = 7, y = 7;
    ZENT_3DTOSCREEN(0, 0, 0, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ZENT_3DTOSCREEN(50, -20, 0, x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, -20);
    // A camera 30 units to the right sees the point 30 units further left.
    ZENT_CAMERA(30, 0, 0, 30, 0, 0, 0);
    ZENT_3DTOSCREEN(50, -20, 0, x, y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, -20);
}

TEST_F(CameraTest, ScreenSetUpSetsTheViewportAndFixedState)
{
    // The 320 by 200 picture fits 800 by 600 at a scale of 2.5, giving 800 by 500 and leaving a
    // bar of (600 - 500) / 2 = 50 below and above.
    setScreenGeometry(320, 200, 800, 600);
    engine.fakeWidescreen = 1;
    ZENT_SET3DSCREEN();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 50);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 500);

    // Drawing to a texture uses the picture's own size instead of the window's.
    engine.drawToTexture = 1;
    ZENT_SET3DSCREEN();
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 200);
    engine.drawToTexture = 0;

    for (GLenum capability : {GL_BLEND, GL_TEXTURE_2D, GL_ALPHA_TEST, GL_COLOR_MATERIAL}) {
        EXPECT_TRUE(glIsEnabled(capability)) << capability;
    }
    GLint depthFunction = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
    EXPECT_EQ(depthFunction, GL_LESS);
}

TEST_F(CameraTest, StereoEyesShiftTheSceneSideways)
{
    engine.stereo3d = 1;
    ZENT_SET3DSCREEN();
    for (int i = 0; i < 16; i++) {
        EXPECT_FLOAT_EQ(leftEyeMatrix[i], i % 5 == 0 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(rightEyeMatrix[i], i % 5 == 0 ? 1.0f : 0.0f);
    }
    float modelview[16];
    ZENT_SET3DCOORDS(0);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    // Element 12 is the x translation: mode 0 moves the scene by +8 and mode 1 by -8, while both
    // eye matrices stay free of rotation.
    EXPECT_FLOAT_EQ(modelview[12], 8);
    ZENT_SET3DCOORDS(1);
    EXPECT_EQ(engine.coordMode3d, 1);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_FLOAT_EQ(modelview[12], -8);
    engine.stereo3d = 0;
}

TEST_F(CameraTest, FogAndLightSetTheirState)
{
    ZENT_FOG(1, 0.5f, 255, 0, 51);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    float fog[4];
    glGetFloatv(GL_FOG_COLOR, fog);
    EXPECT_FLOAT_EQ(fog[0], 1);
    // Colours arrive as 0 to 255 and are scaled to 0 to 1, so 51 becomes 0.2.
    EXPECT_FLOAT_EQ(fog[2], 0.2f);
    GLint mode = 0;
    glGetIntegerv(GL_FOG_MODE, &mode);
    EXPECT_EQ(mode, GL_EXP);
    ZENT_FOG(0, 0.0015f, 0, 0, 0);
    EXPECT_FALSE(glIsEnabled(GL_FOG));

    ZENT_LIGHT(1, 1, 2, 3, 0, 255, 0, 0, 255);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    float diffuse[4];
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 1);
    EXPECT_FLOAT_EQ(diffuse[1], 0);
    EXPECT_FLOAT_EQ(lightPosition[2], 3);
    // Switching off must clear both the general lighting switch and the light's own.
    ZENT_LIGHT(0, -100, -100, -100, 0, 255, 255, 255, 255);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
}

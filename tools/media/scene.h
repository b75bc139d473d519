// scene.h -- a small software renderer for pictures made of the game's own
// tile cells: boxes and sprites in space seen through a perspective camera
// like the game's (one unit of depth 0 covers one pixel times unitScale).
#pragma once

#include <string>
#include <vector>

#include "media.h"

// The game's camera distance for a 200-unit-high view with a 45 degree field.
constexpr float sceneCameraDistance = 241.42136f;

struct Vec3 {
    float x, y, z;
};

enum class SceneBlend { normal, add };

struct Scene {
    int width = 0, height = 0, ss = 1;
    float vanishX = 0, vanishY = 0;   // where the camera looks, in picture pixels
    float unitScale = 1;
    Picture colour;                   // ss times the picture's size
    std::vector<float> depth;
};

// The frames of the faces of one box (-1 = not drawn) and its depth.
struct BlockFaces {
    int top = -1, bottom = -1, left = -1, right = -1, back = -1, front = -1;
    float depth = 64;
};

Scene makeScene(int width, int height, int ss, float vanishX, float vanishY, float unitScale);
// Corner 1 takes the picture's top-left, 2 its top-right, 3 its bottom-right, 4 its bottom-left.
void drawSceneQuad(Scene& scene, const Vec3 corners[4], const Picture& texture, Colour colour, SceneBlend blend);
void drawSceneSprite(Scene& scene, const Picture& texture, float x, float y, float z, float size, float angle,
                     Colour colour, SceneBlend blend, bool mirror);
// A box centred at (x, y) relative to the camera, culled like the game's map.
void drawSceneBlock(Scene& scene, const std::vector<Picture>& cells, float x, float y, const BlockFaces& faces, Colour colour);
void drawSceneMap(Scene& scene, const std::vector<Picture>& cells, const std::vector<std::string>& rows, float cameraX,
                  float cameraY, uint32_t seed);
// Down to the picture's size, every pixel opaque or clear.
Picture finishScene(const Scene& scene);

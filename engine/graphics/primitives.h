// primitives.h -- untextured drawing: clearing the screen, flat and gradient
// rectangles, lines, a full-width colour gradient, a two-colour gauge, and
// the rectangle-overlap tests with their outlines.
//
// Coordinates are engine units (x right, y down, origin at the centre of the
// logical screen) on the pixel plane. Main thread only.
#pragma once

#include <cstdint>

// Clears colour and depth to the colour (components taken modulo 256).
void ZENT_CLS(int32_t r, int32_t g, int32_t b, int32_t a);
// Corner colours: 1 at (x1, y1), 2 at (x2, y1), 3 at (x1, y2), 4 at (x2, y2).
void ZENT_BOX(float x1, float y1, float x2, float y2, int32_t blend, int32_t r1, int32_t g1, int32_t b1, int32_t a1,
              int32_t r2, int32_t g2, int32_t b2, int32_t a2, int32_t r3, int32_t g3, int32_t b3, int32_t a3,
              int32_t r4, int32_t g4, int32_t b4, int32_t a4);
void ZENT_LINE(float x1, float y1, float z1, float x2, float y2, float z2, int32_t blend, uint32_t color);
// top and bottom -9999 stand for the full logical height.
void ZENT_FAKEFOG(int32_t top, int32_t bottom, float startFactor, float endFactor, int32_t blend, uint32_t color);
void ZENT_ENERGYBAR(float x1, float y1, float x2, float y2, float level, int32_t reversed, int32_t frameR,
                    int32_t frameG, int32_t frameB, int32_t frameA, int32_t emptyR, int32_t emptyG, int32_t emptyB,
                    int32_t emptyA, int32_t fullR, int32_t fullG, int32_t fullB, int32_t fullA);

// Lines and colour strips given in the upward-y drawing space (engine y
// negated) at an OpenGL depth, untextured, for the interface screens' panels
// and pointer. Each point carries its own colour (0xAARRGGBB). Texturing is
// on again afterwards and the line width back at 1.
struct ColourPoint {
    float x = 0, y = 0;
    uint32_t color = 0;
};
void drawPolyline(const ColourPoint* points, int32_t count, bool closed, float width, float depth, int32_t blend);
void drawColourStrip(const ColourPoint* points, int32_t count, float depth, int32_t blend);
// Turns texturing back on after untextured drawing such as ZENT_BOX.
void enableTexturing();

// 1 when the rectangles overlap (touching edges count), else 0.
int32_t ZENT_SQUARECOLLISION(int32_t left1, int32_t right1, int32_t top1, int32_t bottom1, int32_t left2,
                             int32_t right2, int32_t top2, int32_t bottom2);
// Two rectangles given by centre and half sizes; outlines them first when
// `draw` is non-zero.
int32_t ZENT_COLLISION(int32_t x1, int32_t y1, int32_t z1, int32_t halfWidth1, int32_t halfHeight1, int32_t x2,
                       int32_t y2, int32_t z2, int32_t halfWidth2, int32_t halfHeight2, int32_t camX, int32_t camY,
                       int32_t draw);
void ZENT_DRAWCOLLISION(int32_t x1, int32_t y1, int32_t halfWidth1, int32_t halfHeight1, int32_t x2, int32_t y2,
                        int32_t halfWidth2, int32_t halfHeight2, int32_t camX, int32_t camY);

// A colour's R, G, B and A each multiplied by `factor` and rounded, low 8 bits kept.
uint32_t scaleColor(uint32_t color, float factor);

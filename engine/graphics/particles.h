// particles.h -- the particle table: short-lived sprites or texts that move,
// grow, spin, fade and bounce on their own, one step per drawn frame.
//
// A fixed table allocated at program start; main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/fixed_table.h"

struct PARTICLE {
    std::string text;          // drawn instead of a sprite when not empty
    int32_t active = 0;
    float x = 0, y = 0, z = 0;
    int32_t mirrorX = 0, mirrorY = 0;
    int32_t texture = 0;       // sprite sheet, or glyph set of a text
    float sizeX = 0, sizeY = 0;
    float growX = 0, growY = 0;
    int32_t frame = 0;
    int32_t frameLast = 0;     // kept, not drawn
    int32_t life = 0;          // age limit
    int32_t ticksPerFrame = 0; // kept, not drawn
    int32_t age = 0;           // +2 per step
    float vx = 0, vy = 0, vz = 0;
    float ax = 0, ay = 0, az = 0;
    int32_t ground = 0;        // floor line in engine y; noGround for none
    int32_t blend = 0;
    uint32_t color = 0;        // 0xAARRGGBB; the alpha byte is the current opacity
    float alphaF = 0;
    float fade = 0;            // taken from the alpha at each step
    float angle = 0;
    float spin = 0;
};

constexpr int32_t particleSlots = 65026;   // indexes 0..65025
constexpr int32_t noGround = -9999;

// Only the slots up to the highest one used are held in memory.
extern FixedTable<PARTICLE> particles;
// Highest index that may hold a live particle; -1 when the table is empty.
extern int32_t particleTop;
// Index ZENT_PARTICLE filled last.
extern int32_t particleSlot;

void ZENT_CLEARPARTICLES();
void ZENT_PARTICLE(float x, float y, float z, int32_t texture, float sizeX, float sizeY, float growX, float growY,
                   int32_t frame, int32_t frameLast, int32_t life, float vx, float vy, float ax, float ay,
                   int32_t ground, float angle, float spin, int32_t mirrorX, int32_t mirrorY, int32_t blend,
                   int32_t r, int32_t g, int32_t b, int32_t a, float fade, const std::string& text);
// Advances every particle one step and draws it shifted by (-camX, -camY).
void ZENT_DRAWPARTICLES(int32_t camX, int32_t camY);

// The step of ZENT_DRAWPARTICLES without the drawing: frees the spent
// records, lowers particleTop past them, advances each live particle and
// hands it to `draw` (null draws nothing). Returns at once, false, when the
// table is empty.
using ParticleDrawer = void (*)(const PARTICLE& particle, void* context);
bool advanceParticles(ParticleDrawer draw, void* context);

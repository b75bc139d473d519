// particles.cpp -- the particle table: allocation, the per-frame step and the
// drawing through ZENT_RENDER and ZENT_PRINT.
#include "engine/graphics/particles.h"

#include <cmath>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/random.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/text.h"

FixedTable<PARTICLE> particles(particleSlots);
int32_t particleTop = -1;
int32_t particleSlot = 0;

namespace {

bool isSpent(const PARTICLE& p)
{
    return p.age > p.life || static_cast<float>(p.color >> 24) < p.fade || p.sizeX == 0 || p.sizeY == 0;
}

float clampSize(float size) { return size < 0 ? 0 : size > 9999 ? 9999 : size; }

void stepParticle(PARTICLE& p)
{
    p.age += 2;
    p.x += p.vx;
    p.y += p.vy;
    p.z += p.vz;
    p.vx += p.ax;
    p.vy += p.ay;
    p.vz += p.az;
    p.sizeX = clampSize(p.sizeX + p.growX);
    p.sizeY = clampSize(p.sizeY + p.growY);
    p.alphaF = static_cast<float>(p.color >> 24) - p.fade;
    uint32_t alpha = static_cast<uint32_t>(roundToInt(p.alphaF)) & 0xFFu;
    p.color = (p.color & 0x00FFFFFFu) | (alpha << 24);
    p.angle += p.spin;
    if (p.ground != noGround && p.y >= p.ground) {
        p.y = static_cast<float>(p.ground - 1);
        p.vy = -std::fabs(0.8f * p.vy);
    }
}

struct CameraShift {
    int32_t x, y;
};

void drawParticle(const PARTICLE& p, void* context)
{
    const CameraShift& camera = *static_cast<const CameraShift*>(context);
    // The software renderer draws about half of the particles each step.
    if (!engine.openglRenderer && roundToInt(effectRandom()) != 1) return;
    float x = p.x - camera.x, y = p.y - camera.y;
    if (!p.text.empty()) {
        ZENT_PRINT(x, y, p.z, p.text, p.sizeX, p.sizeY, 1, p.blend, p.color, -1, p.texture, 0);
    } else {
        ZENT_RENDER(x, y, 0, 0, p.z, p.texture, p.frame, p.angle, p.sizeX, p.sizeY, 0, 0, 1, 1, p.mirrorX, p.mirrorY,
                    1, 1, 1, 1, p.blend, 0, p.color, -1);
    }
}

}  // namespace

void ZENT_CLEARPARTICLES()
{
    for (int32_t i = particleTop < particleSlots ? particleTop : particleSlots - 1; i >= 0; i--) particles[i].active = 0;
    particleTop = -1;
}

void ZENT_PARTICLE(float x, float y, float z, int32_t texture, float sizeX, float sizeY, float growX, float growY,
                   int32_t frame, int32_t frameLast, int32_t life, float vx, float vy, float ax, float ay,
                   int32_t ground, float angle, float spin, int32_t mirrorX, int32_t mirrorY, int32_t blend,
                   int32_t r, int32_t g, int32_t b, int32_t a, float fade, const std::string& text)
{
    if (particleTop <= particleSlots - 2) {
        particleTop++;
        particleSlot = particleTop;
    } else {
        particleTop = particleSlots - 1;
        particleSlot = -1;
        for (int32_t i = 0; i < particleSlots; i++) {
            if (particles[i].active == 0) {
                particleSlot = i;
                break;
            }
        }
        if (particleSlot < 0) {
            logDebug("Particles : limit exceeded!");
            return;
        }
    }

    PARTICLE& p = particles[particleSlot];
    p.active = 1;
    p.x = x;
    p.y = y;
    p.z = z;
    p.mirrorX = mirrorX;
    p.mirrorY = mirrorY;
    p.texture = texture;
    p.sizeX = sizeX;
    p.sizeY = sizeY;
    p.growX = growX;
    p.growY = growY;
    p.frame = frame;
    p.frameLast = frameLast;
    p.life = life;
    // Kept for a frame animation that nothing draws yet; a single-frame range
    // would divide by zero.
    int64_t frames = static_cast<int64_t>(frame) - frameLast + 1;
    p.ticksPerFrame = frames != 0 ? roundToInt(static_cast<double>(life) / static_cast<double>(frames)) : 0;
    p.vx = vx;
    p.vy = vy;
    p.ax = ax;
    p.ay = ay;
    p.ground = ground;
    p.angle = angle;
    p.spin = spin;
    p.blend = blend;
    p.fade = fade;
    p.color = (static_cast<uint32_t>(a) & 0xFFu) << 24 | (static_cast<uint32_t>(r) & 0xFFu) << 16 |
              (static_cast<uint32_t>(g) & 0xFFu) << 8 | (static_cast<uint32_t>(b) & 0xFFu);
    p.text = text;
    p.age = 0;
}

bool advanceParticles(ParticleDrawer draw, void* context)
{
    if (particleTop < 0) return false;
    // NOTE: only records up to particleTop are ever active: new particles go
    // just above it or, once the table is full, anywhere below it, and it
    // only comes down past spent records. Every record above it is therefore
    // inactive and stays as it is, so the walk down from the table's end
    // starts at particleTop without changing anything that is drawn, freed
    // or counted; a frame with a few particles no longer reads the whole table.
    for (int32_t i = particleTop; i >= 0; i--) {
        PARTICLE& p = particles[i];
        if (isSpent(p)) {
            p.active = 0;
            if (!p.text.empty()) p.text.clear();
            if (i == particleTop) particleTop--;
            continue;
        }
        if (p.active == 0) continue;
        stepParticle(p);
        if (draw) draw(p, context);
    }
    return true;
}

void ZENT_DRAWPARTICLES(int32_t camX, int32_t camY)
{
    if (particleTop < 0) return;
    engine.frameDrawn = 1;
    CameraShift camera{camX, camY};
    advanceParticles(drawParticle, &camera);
}

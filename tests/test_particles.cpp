// The particle table: allocation, the step rules and the end of particles,
// counted without a window; drawing in a real window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw_support.h"
#include "log_capture.h"
#include "engine/graphics/particles.h"

namespace {

// The defaults give a still, opaque particle that neither fades, shrinks nor meets a ground, so a
// test sees only the rule it changes. A life of 1000 is long enough that age does not cut the
// other cases short.
struct Spawn {
    int32_t life = 1000;
    float fade = 0;
    int32_t alpha = 255;
    float sizeX = 1, growX = 0;
    float y = 0, vy = 0, ay = 0;
    int32_t ground = noGround;
    std::string text;
};

// A particle with the defaults above, changed by `change`.
template <typename Change>
Spawn with(Change change)
{
    Spawn s;
    change(s);
    return s;
}

// The height is fixed at 1 with no growth, so only the width can shrink a particle away. The index
// of the record it was given is read from particleSlot afterwards.
void spawn(const Spawn& s)
{
    ZENT_PARTICLE(0, s.y, 0, 1, s.sizeX, 1, s.growX, 0, 0, 0, s.life, 0, s.vy, 0, s.ay, s.ground, 0, 0, 0, 0, 1, 255, 255,
                  255, s.alpha, s.fade, s.text);
}

// Records what each step hands to the drawing.
std::vector<PARTICLE> drawn;
// Each entry is a copy, so it keeps its values when the table changes. SetUp does not empty the
// list: a test that reads it clears it before the step.
void record(const PARTICLE& particle, void*) { drawn.push_back(particle); }

// Steps until nothing is drawn any more; the number of steps that drew.
int32_t stepsDrawn(int32_t limit = 1000)
{
    int32_t steps = 0;
    for (int32_t i = 0; i < limit; i++) {
        drawn.clear();
        // The step that draws nothing is not counted, but it must still run, because it is the one
        // that frees the last record and lowers particleTop.
        advanceParticles(record, nullptr);
        if (drawn.empty()) break;
        steps++;
    }
    return steps;
}

class Particles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table is global and would carry particles over from an earlier test; a top of -1
        // means that it is empty.
        for (PARTICLE& p : particles) p = PARTICLE();
        particleTop = -1;
        consoleLog = 0;
        debugLog = 0;
        engine.frameDrawn = 0;
    }
};

}  // namespace

TEST_F(Particles, ParticlesEndByAgeFadeOrSize)
{
    struct Case {
        const char* what;
        Spawn spawn;
        int32_t steps;
    };
    // Age grows by 2 a step and is checked before the step: life 10 draws at 0, 2, 4, 6, 8 and 10,
    // and ends at 12. Fade is taken off before drawing, so alpha 6 with fade 7 is never shown.
    // Size is checked before it shrinks: width 1 is drawn at 0.5 and at 0, then ends.
    const Case cases[] = {
        {"life 10: ages 0 to 10 before the step", with([](Spawn& s) { s.life = 10; }), 6},
        {"fade 7 from alpha 255: down to 3", with([](Spawn& s) { s.fade = 7; }), 36},
        {"fade larger than the alpha", with([](Spawn& s) { s.fade = 7; s.alpha = 6; }), 0},
        {"shrinking to size 0", with([](Spawn& s) { s.sizeX = 1; s.growX = -0.5f; }), 2},
        {"size 0 from the start", with([](Spawn& s) { s.sizeX = 0; }), 0},
    };
    for (const Case& c : cases) {
        ZENT_CLEARPARTICLES();
        spawn(c.spawn);
        EXPECT_EQ(stepsDrawn(), c.steps) << c.what;
        EXPECT_EQ(particleTop, -1) << c.what;
        EXPECT_EQ(particles[0].active, 0) << c.what;
    }
}

TEST_F(Particles, FadingLowersTheAlphaByteEachStep)
{
    spawn(with([](Spawn& s) { s.fade = 7; }));
    std::vector<uint32_t> alphas;
    // 255 - 36 * 7 = 3, so 36 is the last step that still draws; a 37th would go below 0 and fail
    // the size check.
    for (int i = 0; i < 36; i++) {
        drawn.clear();
        advanceParticles(record, nullptr);
        ASSERT_EQ(drawn.size(), 1u);
        alphas.push_back(drawn[0].color >> 24);
    }
    EXPECT_EQ(alphas.front(), 248u);
    EXPECT_EQ(alphas.back(), 3u);
    EXPECT_EQ(drawn[0].color & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(Particles, MovesAndBouncesOnTheGround)
{
    spawn(with([](Spawn& s) { s.y = 96; s.vy = 5; s.ground = 100; }));
    advanceParticles(record, nullptr);
    // 96 + 5 = 101 passes the ground at 100: the particle ends the step at 99, moving up at 4
    // instead of 5. The next step has no ground in its way and gives 99 - 4 = 95.
    EXPECT_FLOAT_EQ(particles[0].y, 99);
    EXPECT_FLOAT_EQ(particles[0].vy, -4);
    advanceParticles(record, nullptr);
    EXPECT_FLOAT_EQ(particles[0].y, 95);

    // Acceleration is added after the move; sizes never fall below 0.
    ZENT_CLEARPARTICLES();
    spawn(with([](Spawn& s) { s.sizeX = 0.25f; s.growX = -1; s.vy = 1; s.ay = 2; }));
    drawn.clear();
    advanceParticles(record, nullptr);
    ASSERT_EQ(drawn.size(), 1u);
    // The move uses the old speed, 0 + 1 = 1, and only then does the speed become 1 + 2 = 3.
    EXPECT_FLOAT_EQ(drawn[0].y, 1);
    EXPECT_FLOAT_EQ(drawn[0].vy, 3);
    EXPECT_FLOAT_EQ(drawn[0].sizeX, 0);
    EXPECT_EQ(drawn[0].age, 2);
}

TEST_F(Particles, TheTableHoldsAFixedNumberAndReusesFreeRecords)
{
    for (int32_t i = 0; i < particleSlots; i++) spawn(Spawn());
    EXPECT_EQ(particleTop, particleSlots - 1);
    {
        LogCapture log(true);
        // Every record is taken, so this spawn is turned away with a log line.
        spawn(Spawn());
        EXPECT_EQ(log.text(), "DEBUG:        Particles : limit exceeded!\n");
    }
    particles[100].active = 0;
    spawn(with([](Spawn& s) { s.life = 77; }));
    // Record 100 is the only free one, so the search has to find a gap below the top.
    EXPECT_EQ(particleSlot, 100);
    EXPECT_EQ(particles[100].life, 77);

    ZENT_CLEARPARTICLES();
    EXPECT_EQ(particleTop, -1);
    spawn(with([](Spawn& s) { s.life = 5; }));
    EXPECT_EQ(particleSlot, 0);
    EXPECT_EQ(particles[0].active, 1);
}

TEST_F(Particles, TheTopFollowsTheHighestLiveParticle)
{
    spawn(with([](Spawn& s) { s.life = 1000; }));
    spawn(with([](Spawn& s) { s.life = 2; }));
    spawn(with([](Spawn& s) { s.life = 0; }));
    EXPECT_EQ(particleTop, 2);
    // Life 0 is drawn once and ends in the second step, life 2 in the third, so the top falls from
    // 2 to 1 to 0.
    advanceParticles(nullptr, nullptr);
    advanceParticles(nullptr, nullptr);
    EXPECT_EQ(particleTop, 1);
    advanceParticles(nullptr, nullptr);
    EXPECT_EQ(particleTop, 0);
    // A new particle goes just above the top.
    spawn(Spawn());
    EXPECT_EQ(particleSlot, 1);

    ZENT_CLEARPARTICLES();
    // An empty table reports false, and drawing it must not mark the frame as drawn.
    EXPECT_FALSE(advanceParticles(nullptr, nullptr));
    ZENT_DRAWPARTICLES(0, 0);
    EXPECT_EQ(engine.frameDrawn, 0);
}

TEST_F(Particles, ColourComponentsKeepTheirLowBytes)
{
    ZENT_PARTICLE(0, 0, 0, 1, 1, 1, 0, 0, 3, 1, 10, 0, 0, 0, 0, noGround, 0, 0, 0, 0, 1, 0x1FF, 0x102, 3, 0x180, 0, "");
    // Each component is cut to its low byte, not clamped: 0x1FF gives FF, 0x102 gives 02 and 0x180
    // gives 80, with alpha in the top byte.
    EXPECT_EQ(particles[0].color, 0x80FF0203u);
    // A single-frame range stores no frame rate rather than dividing by zero.
    ZENT_PARTICLE(0, 0, 0, 1, 1, 1, 0, 0, 4, 5, 10, 0, 0, 0, 0, noGround, 0, 0, 0, 0, 1, 0, 0, 0, 255, 0, "");
    EXPECT_EQ(particles[1].ticksPerFrame, 0);
    EXPECT_EQ(particles[0].ticksPerFrame, 3);
}

using ParticleDrawing = DrawTest;

TEST_F(ParticleDrawing, ParticlesAreDrawnCentredAndShiftedByTheCamera)
{
    // This fixture is DrawTest, so the reset in Particles::SetUp does not run and is done here.
    for (PARTICLE& p : particles) p = PARTICLE();
    particleTop = -1;
    int32_t texture = makeSolid(16, 16, 0xFFFFFFFFu);
    // A sprite particle moving 2 units right per step, drawn after the step.
    ZENT_PARTICLE(50, 20, 0, texture, 1, 1, 0, 0, 0, 0, 100, 2, 0, 0, 0, noGround, 0, 0, 0, 0, 7, 255, 0, 0, 255, 0, "");
    ZENT_DRAWPARTICLES(10, -5);
    EXPECT_EQ(engine.frameDrawn, 1);
    // The centre is x 50 + 2 - 10 = 42 and y 20 + 5 = 25; half of 16 on each side gives 34 to 50
    // and 17 to 33.
    EXPECT_EQ(coveredBox(), (Box{34, 17, 50, 33}));
    EXPECT_EQ(rgbAt(42, 25), 0xFF0000u);
}

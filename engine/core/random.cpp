// random.cpp -- two independent splitmix64 generators.
#include "engine/core/random.h"

#include <chrono>

namespace {

struct RandomSource {
    uint64_t state;

    double next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
    }
};

uint64_t startSeed()
{
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// NOTE: seeded from the clock at start so that levels vary between runs;
// tests and replays call the seed routines.
RandomSource gameSource{startSeed()};
RandomSource effectSource{startSeed() ^ 0x5DEECE66Dull};

}  // namespace

double gameRandom() { return gameSource.next(); }
double effectRandom() { return effectSource.next(); }
void seedGameRandom(uint64_t seed) { gameSource.state = seed; }
uint64_t gameRandomState() { return gameSource.state; }
void seedEffectRandom(uint64_t seed) { effectSource.state = seed; }

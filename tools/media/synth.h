// synth.h -- the sound generators shared by the effects and the music:
// band-limited pulse waves, triangles, noise, filters and envelopes, all at
// the game's mixing rate.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "media.h"

namespace synth {

constexpr double pi = 3.14159265358979323846;
constexpr double rate = audioRate;

inline double midiToHz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12);
}

// Correction that removes the aliasing of a step in a naive waveform.
inline double polyBlep(double t, double dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// One oscillator's running phase (0..1).
struct Phase {
    double value = 0;
    double advance(double hz)
    {
        double dt = hz / rate;
        double now = value;
        value += dt;
        value -= std::floor(value);
        return now;
    }
};

// Pulse wave of the given duty cycle, without DC (its mean is 0).
inline double pulse(Phase& phase, double hz, double duty)
{
    double dt = hz / rate;
    double t = phase.advance(hz);
    double v = t < duty ? 1.0 : -1.0;
    v += polyBlep(t, dt);
    double shifted = t + 1 - duty;
    v -= polyBlep(shifted - std::floor(shifted), dt);
    return v - (2 * duty - 1);
}

inline double triangle(Phase& phase, double hz)
{
    double t = phase.advance(hz);
    return 4 * std::fabs(t - 0.5) - 1;
}

inline double sine(Phase& phase, double hz)
{
    return std::sin(2 * pi * phase.advance(hz));
}

// White noise in -1..1 from a seeded generator.
struct Noise {
    Random random;
    explicit Noise(uint64_t seed) : random(seed) {}
    double next() { return random.uniform() * 2 - 1; }
};

struct OnePole {
    double state = 0;
    double cutoff = -1, k = 1;   // the coefficient is worked out again only when the cutoff changes
    double lowPass(double in, double hz)
    {
        if (hz != cutoff) {
            cutoff = hz;
            k = 1 - std::exp(-2 * pi * hz / rate);
        }
        state += k * (in - state);
        return state;
    }
    double highPass(double in, double hz) { return in - lowPass(in, hz); }
};

// Two-pole state-variable filter; `damping` 2 is gentle, small values ring.
struct StateVariable {
    double low = 0, band = 0;
    void step(double in, double hz, double damping)
    {
        double f = 2 * std::sin(pi * std::min(hz, rate / 6) / rate);
        low += f * band;
        double high = in - low - damping * band;
        band += f * high;
    }
};

// A note's loudness: a linear attack, an exponential decay to the sustain
// level while the note is held, an exponential release after. Stepped once per
// sample (no exp per sample).
struct Envelope {
    size_t attack, length;
    double sustain, decayStep, releaseStep;
    double excess = 1, level = 0;
    size_t at = 0;
    Envelope(double attackSeconds, double decaySeconds, double sustainLevel, double releaseSeconds, double lengthSeconds)
        : attack(std::max<size_t>(1, static_cast<size_t>(attackSeconds * rate))),
          length(static_cast<size_t>(lengthSeconds * rate)),
          sustain(sustainLevel),
          decayStep(std::exp(-1 / (decaySeconds * rate))),
          releaseStep(std::exp(-1 / (releaseSeconds * rate)))
    {
    }
    double next()
    {
        if (at < length) {
            if (at < attack) {
                level = static_cast<double>(at) / attack;
            } else {
                excess *= decayStep;
                level = sustain + (1 - sustain) * excess;
            }
        } else {
            level *= releaseStep;
        }
        at++;
        return level;
    }
};

// Attack, then exponential decay towards 0 with the given time constant.
inline double pluck(double t, double attack, double decay)
{
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Exponential glide from `from` to `to` over `time` seconds.
inline double glide(double t, double from, double to, double time)
{
    double k = std::clamp(t / time, 0.0, 1.0);
    return from * std::pow(to / from, k);
}

}  // namespace synth

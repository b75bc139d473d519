// sounds.cpp -- the nine sound effects: jump whoosh, enemy beaten, blip, ball
// hurt, landing, bouncer hitting a wall, colour taken, extra life, checkpoint.
//
// Each is short, mono at the mixing rate, without DC, and fades in and out
// over a few milliseconds so that starting or cutting it never clicks.
#include "synth.h"

using namespace synth;

namespace {

std::vector<float> render(double seconds, const std::function<double(double t)>& f)
{
    std::vector<float> out(static_cast<size_t>(std::lround(seconds * rate)));
    for (size_t i = 0; i < out.size(); i++) out[i] = static_cast<float>(f(i / rate));
    return out;
}

// No DC, gentle fades at both ends, and the loudest sample at `peak`.
void finish(std::vector<float>& samples, float peak)
{
    const size_t fadeIn = static_cast<size_t>(0.003 * rate), fadeOut = static_cast<size_t>(0.012 * rate);
    std::vector<double> window(samples.size());
    for (size_t i = 0; i < samples.size(); i++) {
        double g = 1;
        if (i < fadeIn) g = 0.5 - 0.5 * std::cos(pi * i / fadeIn);
        size_t fromEnd = samples.size() - 1 - i;
        if (fromEnd < fadeOut) g *= 0.5 - 0.5 * std::cos(pi * fromEnd / fadeOut);
        window[i] = g;
    }
    // Remove the offset in the shape of the fade window, so that the mean
    // becomes 0 while both ends stay at silence.
    double sum = 0, weight = 0;
    for (size_t i = 0; i < samples.size(); i++) {
        samples[i] = static_cast<float>(samples[i] * window[i]);
        sum += samples[i];
        weight += window[i];
    }
    double offset = weight > 0 ? sum / weight : 0;
    float loudest = 0;
    for (size_t i = 0; i < samples.size(); i++) {
        samples[i] = static_cast<float>(samples[i] - offset * window[i]);
        loudest = std::max(loudest, std::fabs(samples[i]));
    }
    if (loudest > 0) {
        for (float& s : samples) s *= peak / loudest;
    }
}

// Jump, fall and spin: a rising square "bwoop" with a breath of air.
std::vector<float> whoosh()
{
    Phase tone;
    Noise noise(11);
    StateVariable air;
    OnePole soften;
    return render(0.24, [&](double t) {
        double hz = glide(t, 230, 700, 0.16);
        double v = pulse(tone, hz, 0.25) * pluck(t, 0.006, 0.07) * 0.55;
        air.step(noise.next(), glide(t, 700, 3200, 0.2), 1.1);
        v += air.band * pluck(t, 0.03, 0.06) * 0.7;
        return soften.lowPass(v, 6500);
    });
}

// Enemy beaten: a squashy pop falling in pitch, then a bright ping.
std::vector<float> hit()
{
    Phase body, ping;
    Noise noise(23);
    OnePole crack;
    return render(0.3, [&](double t) {
        double v = triangle(body, glide(t, 760, 110, 0.12)) * pluck(t, 0.002, 0.05) * 0.9;
        v += crack.lowPass(noise.next(), 3000) * pluck(t, 0.001, 0.012) * 1.2;
        double pt = t - 0.06;
        if (pt > 0) v += pulse(ping, 1568, 0.5) * pluck(pt, 0.002, 0.05) * 0.25;
        return v;
    });
}

// Menus and dots: a short two-step blip.
std::vector<float> beep()
{
    Phase a;
    OnePole soften;
    return render(0.09, [&](double t) {
        double hz = t < 0.035 ? 1318.5 : 1975.5;
        double v = pulse(a, hz, 0.5) * pluck(t, 0.002, 0.05);
        return soften.lowPass(v, 5000);
    });
}

// The ball is hit: a sinking "wah-wah" with vibrato.
std::vector<float> bummer()
{
    Phase a;
    StateVariable wah;
    return render(0.78, [&](double t) {
        double note, start;
        if (t < 0.16) {
            note = 67, start = 0;
        } else if (t < 0.32) {
            note = 66, start = 0.16;
        } else {
            note = 65 - 7 * std::clamp((t - 0.38) / 0.4, 0.0, 1.0), start = 0.32;
        }
        double local = t - start;
        double vibrato = t > 0.4 ? 0.35 * std::sin(2 * pi * 6.5 * t) : 0;
        double v = pulse(a, midiToHz(note + vibrato), 0.3);
        // Each note opens and closes the filter like a muted horn.
        double open = 350 + 2200 * std::exp(-local / 0.09) * (local < 0.02 ? local / 0.02 : 1);
        wah.step(v, open, 0.7);
        double amp = t < 0.32 ? pluck(local, 0.01, 0.2) : pluck(local, 0.01, 0.3);
        return wah.low * amp;
    });
}

// Landing: a soft low thud.
std::vector<float> landing()
{
    Phase body;
    Noise noise(37);
    OnePole dull;
    return render(0.15, [&](double t) {
        double v = sine(body, glide(t, 160, 52, 0.08)) * pluck(t, 0.002, 0.045);
        v += dull.lowPass(noise.next(), 700) * pluck(t, 0.001, 0.02) * 1.6;
        return v;
    });
}

// A spiked ball hitting a wall: a short metallic clank.
std::vector<float> clank()
{
    const double partials[][3] = {{420, 0.22, 0.7}, {1093, 0.11, 0.45}, {1687, 0.07, 0.35}, {2631, 0.045, 0.25}, {3512, 0.03, 0.15}};
    std::vector<Phase> phases(5);
    Noise noise(41);
    OnePole click;
    return render(0.32, [&](double t) {
        double v = 0;
        for (int i = 0; i < 5; i++) v += sine(phases[i], partials[i][0] * (1 + 0.01 * std::exp(-t / 0.02))) * pluck(t, 0.001, partials[i][1]) * partials[i][2];
        v += click.highPass(noise.next(), 2000) * pluck(t, 0.0005, 0.006) * 0.8;
        return v;
    });
}

// A colour taken: a quick rising arpeggio of bells over a shimmer.
std::vector<float> zeum()
{
    const double notes[] = {72, 76, 79, 84, 88, 91};
    std::vector<Phase> tones(6), overtones(6), detuned(6);
    Noise noise(53);
    StateVariable shimmer;
    return render(0.95, [&](double t) {
        double v = 0;
        for (int i = 0; i < 6; i++) {
            double local = t - i * 0.05;
            if (local < 0) continue;
            double hz = midiToHz(notes[i]);
            double env = pluck(local, 0.003, 0.22);
            v += (sine(tones[i], hz) + 0.6 * triangle(detuned[i], hz * 1.004) + 0.25 * sine(overtones[i], hz * 3.01)) * env * 0.28;
        }
        shimmer.step(noise.next(), glide(t, 2000, 7000, 0.5), 0.5);
        v += shimmer.band * pluck(t, 0.12, 0.25) * 0.1;
        return v;
    });
}

// Extra life: a bright little jingle.
std::vector<float> life()
{
    const double notes[][2] = {{79, 0.0}, {83, 0.07}, {86, 0.14}, {91, 0.21}, {88, 0.31}, {91, 0.39}};
    Phase lead, echo;
    OnePole soften;
    return render(0.8, [&](double t) {
        int current = -1;
        for (int i = 0; i < 6; i++) {
            if (t >= notes[i][1]) current = i;
        }
        double start = notes[current][1];
        double local = t - start;
        double vibrato = current == 5 && local > 0.1 ? 0.2 * std::sin(2 * pi * 7 * local) : 0;
        double hz = midiToHz(notes[current][0] + vibrato);
        double env = current == 5 ? pluck(local, 0.004, 0.22) : pluck(local, 0.003, 0.09);
        double v = pulse(lead, hz, 0.25) * env * 0.6 + triangle(echo, hz / 2) * env * 0.4;
        return soften.lowPass(v, 7000);
    });
}

// Checkpoint and exit: two bell strokes.
std::vector<float> checkpoint()
{
    const double strokes[][2] = {{79, 0.0}, {84, 0.13}};
    std::vector<Phase> phases(6);
    return render(0.85, [&](double t) {
        double v = 0;
        for (int s = 0; s < 2; s++) {
            double local = t - strokes[s][1];
            if (local < 0) continue;
            double hz = midiToHz(strokes[s][0]);
            v += sine(phases[s * 3], hz) * pluck(local, 0.002, 0.32) * 0.6;
            v += sine(phases[s * 3 + 1], hz * 2.76) * pluck(local, 0.002, 0.09) * 0.25;
            v += sine(phases[s * 3 + 2], hz * 5.40) * pluck(local, 0.001, 0.04) * 0.12;
        }
        return v;
    });
}

}  // namespace

std::vector<SoundEffect> makeSoundEffects()
{
    std::vector<SoundEffect> effects = {
        {"vush.wav", whoosh()}, {"hit.wav", hit()},     {"beep.wav", beep()},     {"bummer.wav", bummer()},
        {"tru.wav", landing()}, {"ball.wav", clank()},  {"zeum.wav", zeum()},     {"life.wav", life()},
        {"chpoint.wav", checkpoint()},
    };
    // Loudness by use: frequent small sounds sit lower than rewards.
    const float peaks[] = {0.5f, 0.7f, 0.45f, 0.7f, 0.6f, 0.7f, 0.7f, 0.7f, 0.7f};
    for (size_t i = 0; i < effects.size(); i++) finish(effects[i].samples, peaks[i]);
    return effects;
}

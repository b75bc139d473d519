// sky.cpp -- the space texture behind the levels: soft nebula and stars,
// seamless in both directions.
//
// The game stretches it over quads about 2.2 times wider than high per
// repeat, so a 512 x 256 picture keeps its stars round on the screen. The sky
// layer is tinted by the colours collected and the star layer is added on
// top, so the picture stays dark and only mildly coloured: the tint decides
// the sky's colour.
#include <algorithm>
#include <cmath>

#include "media.h"

Picture makeSpaceSky()
{
    const int width = 512, height = 256;
    Picture sky = makePicture(width, height, rgb(0x000000));
    // Nebula: tileable fractal noise (8 x 4 lattice cells at the base octave).
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            float u = x / 64.0f, v = y / 64.0f;
            float density = fractalNoise(u, v, 1201, 5, 8, 4);
            float hue = fractalNoise(u * 0.5f + 3.1f, v * 0.5f, 1301, 3, 4, 2);
            float wisps = fractalNoise(u * 2, v * 2, 1401, 4, 16, 8);
            float cloud = std::clamp((density - 0.32f) * 2.3f, 0.0f, 1.0f);
            cloud = cloud * cloud * (0.55f + 0.9f * wisps);
            Colour tintA = rgb(0x8a80c8), tintB = rgb(0x6aa0b4), tintC = rgb(0xb48aa0);
            Colour tone = hue < 0.5f ? mix(tintA, tintB, hue * 2) : mix(tintB, tintC, (hue - 0.5f) * 2);
            float level = 0.04f + 0.56f * cloud;
            pixelAt(sky, x, y) = {tone.r * level, tone.g * level, tone.b * level, 1};
        }
    }
    // Stars, drawn with wrap-around so that the edges meet.
    Random random(2024);
    auto addLight = [&](int x, int y, Colour c, float amount) {
        x = ((x % width) + width) % width;
        y = ((y % height) + height) % height;
        Colour& p = pixelAt(sky, x, y);
        p.r = std::min(1.0f, p.r + c.r * amount);
        p.g = std::min(1.0f, p.g + c.g * amount);
        p.b = std::min(1.0f, p.b + c.b * amount);
    };
    const Colour starColours[3] = {rgb(0xffffff), rgb(0xcfe0ff), rgb(0xfff0d8)};
    for (int i = 0; i < 700; i++) {
        int x = random.below(width), y = random.below(height);
        float b = static_cast<float>(random.range(0.15, 0.65));
        addLight(x, y, starColours[random.below(3)], b * b + 0.1f);
    }
    for (int i = 0; i < 70; i++) {
        float x = static_cast<float>(random.range(0, width)), y = static_cast<float>(random.range(0, height));
        float b = static_cast<float>(random.range(0.5, 1.0));
        Colour c = starColours[random.below(3)];
        for (int dy = -2; dy <= 2; dy++) {
            for (int dx = -2; dx <= 2; dx++) {
                int px = static_cast<int>(std::floor(x)) + dx, py = static_cast<int>(std::floor(y)) + dy;
                float d2 = std::pow(px + 0.5f - x, 2.0f) + std::pow(py + 0.5f - y, 2.0f);
                addLight(px, py, c, b * std::exp(-d2 / 0.7f));
            }
        }
    }
    for (int i = 0; i < 10; i++) {
        int x = random.below(width), y = random.below(height);
        Colour c = starColours[random.below(3)];
        for (int r = -6; r <= 6; r++) {
            float f = std::exp(-std::fabs(static_cast<float>(r)) / 1.8f);
            addLight(x + r, y, c, 0.8f * f);
            if (r != 0) addLight(x, y + r, c, 0.8f * f);
        }
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) addLight(x + dx, y + dy, c, dx == 0 && dy == 0 ? 0.5f : 0.35f);
    }
    return sky;
}

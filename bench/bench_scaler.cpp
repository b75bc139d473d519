// bench_scaler -- the combined pixel-art scaler on pictures shaped like the
// game's art (a 1024 x 64 tile strip and a 512 x 512 title picture), beside a
// memcpy of the same output size in the same run; the FLC decoder's
// throughput; and the whole load of a tile sheet (decode, sheet, doubling,
// upload) when a display is available.
//
// Prints "name: value unit" lines; the last is "ratio:", the scaler's time on
// both pictures over the time to memcpy its output.
#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_support.h"
#include "../tests/flc_writer.h"
#include "engine/core/engine_state.h"
#include "engine/graphics/flc.h"
#include "engine/graphics/scalers.h"
#include "engine/graphics/texture.h"

namespace {

// Least time of `repeats` runs, in seconds.
template <typename Work>
double fastest(int repeats, Work work)
{
    double best = 1e30;
    for (int i = 0; i < repeats; i++) {
        double start = wallSeconds();
        work();
        best = std::min(best, wallSeconds() - start);
    }
    return best;
}

constexpr uint32_t maskColour = 0xFFFF00FF;

uint32_t shade(uint32_t colour, int amount)
{
    auto channel = [&](int shift) {
        int value = int((colour >> shift) & 255) + amount;
        return uint32_t(std::clamp(value, 0, 255)) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// Tiles of 32 x 32 like the game's sheet: shaded blocks, balls, spikes and
// ladders on the transparent mask colour.
Image* tileStrip(int width, int height)
{
    Image* image = createImage(width, height);
    const uint32_t colours[] = {0xFFD04040, 0xFFE09030, 0xFFE0D040, 0xFF40B040, 0xFF4070E0, 0xFF303090, 0xFF9040C0};
    for (int tile = 0; tile < (width / 32) * (height / 32); tile++) {
        int left = (tile % (width / 32)) * 32, top = (tile / (width / 32)) * 32;
        uint32_t base = colours[tile % 7];
        for (int y = 0; y < 32; y++) {
            for (int x = 0; x < 32; x++) {
                uint32_t pixel = maskColour;
                switch (tile % 4) {
                    case 0:   // block with a light top and left edge, dark bottom and right
                        pixel = base;
                        if (x < 2 || y < 2) pixel = shade(base, 60);
                        if (x > 29 || y > 29) pixel = shade(base, -60);
                        if ((x / 4 + y / 4) % 5 == 0 && x > 3 && y > 3) pixel = shade(base, -20);
                        break;
                    case 1: {   // ball with a highlight
                        int dx = x - 16, dy = y - 16;
                        if (dx * dx + dy * dy < 196) pixel = dx * dx + dy * dy < 16 ? 0xFFFFFFFF : base;
                        if ((dx - 4) * (dx - 4) + (dy - 4) * (dy - 4) < 9) pixel = shade(base, 80);
                        break;
                    }
                    case 2:   // spikes
                        if (y >= 16 + std::abs((x % 8) - 4) * 4 - 16 && y > 8) pixel = 0xFFC0C0C0;
                        break;
                    default:   // ladder
                        if (x < 4 || x > 27 || y % 8 < 2) pixel = 0xFF806040;
                        break;
                }
                setImagePixel(image, left + x, top + y, pixel);
            }
        }
    }
    return image;
}

// A title picture: sky bands, dithered horizon, hills and blocky letters.
Image* titlePicture(int size)
{
    Image* image = createImage(size, size);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            uint32_t pixel = shade(0xFF101838, (y / 16) * 6);
            if (y > size / 2 - 8 && y < size / 2 + 8 && (x + y) % 2) pixel = 0xFF503060;
            int hill = size * 2 / 3 + int(24 * ((x / 40) % 3)) - (x % 40) / 2;
            if (y > hill) pixel = (x / 8 + y / 8) % 2 ? 0xFF206020 : 0xFF287828;
            if (y > 64 && y < 128 && x > 48 && x < size - 48 && (x / 12) % 3 != 2 && (y / 12) % 2 == 0) pixel = 0xFFF0F0F0;
            setImagePixel(image, x, y, pixel);
        }
    }
    return image;
}

Image* noisePicture(int size)
{
    std::mt19937 random(5);
    Image* image = createImage(size, size);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) setImagePixel(image, x, y, 0xFF000000u | uint32_t(random() & 0xFFFFFF));
    }
    return image;
}

struct Measure {
    double scaler, copy;
};

Measure measure(const char* name, Image* picture, int repeats)
{
    double scaler = fastest(repeats, [&] {
        Image* out = nullptr;
        IMAGESCALE2XANDEAGLE(picture, out);
        releaseImage(out);
    });
    size_t bytes = size_t(picture->width) * picture->height * 16;
    std::vector<char> from(bytes, 1), to(bytes, 2);
    double copy = fastest(repeats * 4, [&] {
        memcpy(to.data(), from.data(), bytes);
        asm volatile("" : : "r"(to.data()) : "memory");
    });
    printf("scaler_%s: %.3f ms\n", name, scaler * 1000);
    printf("memcpy_%s: %.3f ms\n", name, copy * 1000);
    return {scaler, copy};
}

// A 320 x 200 animation through the palette, byte-run, word-delta and
// byte-delta chunks.
std::string demoAnimation(int width, int height, int frames)
{
    std::vector<flcwriter::Rgb> palette;
    for (int i = 0; i < 256; i++) palette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
    std::vector<flcwriter::Bytes> pictures;
    for (int f = 0; f < frames; f++) {
        flcwriter::Bytes picture(size_t(width) * height);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                // A scrolling pattern changes every line of every frame.
                int dx = x - (f * 7) % width, dy = y - height / 2;
                picture[size_t(y) * width + x] =
                    uint8_t(dx * dx + dy * dy < 900 ? 200 + f : ((x + 3 * f) / 5 + (y + f) / 3) % 64);
            }
        }
        pictures.push_back(picture);
    }
    return flcwriter::animation(width, height, palette, pictures);
}

std::string writeTemp(const std::string& name, const std::string& content)
{
    std::string path = "/tmp/vokri_bench_" + std::to_string(getpid()) + "_" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

}  // namespace

int main()
{
    Image* strip = tileStrip(1024, 64);
    Image* title = titlePicture(512);
    Image* noise = noisePicture(512);
    Measure a = measure("1024x64", strip, 60);
    Measure b = measure("512x512", title, 24);
    Measure c = measure("noise_512x512", noise, 4);
    printf("ratio_noise_512x512: %.1f\n", c.scaler / c.copy);

    // FLC decoding: every frame of a 320 x 200 animation, repeatedly.
    const int frames = 40;
    std::string flcFile = writeTemp("demo.flc", demoAnimation(320, 200, frames));
    double decode = fastest(5, [&] {
        FLCOPEN(flcFile);
        while (FLCRENDERNEXTFRAME()) {
        }
    });
    printf("flc_decode: %.1f Mpixel/s\n", 320.0 * 200 * (frames + 1) / decode / 1e6);

    // The game's tile sheet (or one like it): 50 frames of 32 x 32, doubled and
    // uploaded as at start-up.
    std::string tiles = std::string(VOKRI_GAME_DIR) + "/data/tiles.flc";
    if (!std::ifstream(tiles)) {
        std::vector<flcwriter::Rgb> palette;
        for (int i = 0; i < 256; i++) palette.push_back({uint8_t(i * 3), uint8_t(i * 5), uint8_t(i * 11)});
        std::vector<flcwriter::Bytes> pictures;
        for (int f = 0; f < 50; f++) {
            flcwriter::Bytes picture(32 * 32);
            for (int i = 0; i < 32 * 32; i++) {
                int x = i % 32, y = i / 32;
                picture[size_t(i)] = uint8_t((x > 2 && x < 29 && y > 2 && y < 29) ? 1 + (f + x / 8 + y / 8) % 40 : 0);
            }
            pictures.push_back(picture);
        }
        tiles = writeTemp("tiles.flc", flcwriter::animation(32, 32, palette, pictures));
    }
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
    }
    if (context) {
        engine.openglRenderer = 1;
        engine.textureScaler = 1;
        engine.textureFormat = GL_RGBA;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &engine.maxTextureSize);
        double load = fastest(5, [&] {
            int32_t texture = 0, lastFrame = 0;
            ZENT_LOADSPRITEFLC(texture, tiles, lastFrame);
            glFinish();
            ZENT_DELETETEXTURE(texture);
        });
        printf("tile_sheet_load: %.2f ms\n", load * 1000);
        SDL_GL_DeleteContext(context);
    } else {
        printf("tile_sheet_load: no display\n");
    }
    if (window) SDL_DestroyWindow(window);

    remove(flcFile.c_str());
    releaseImage(strip);
    releaseImage(title);
    releaseImage(noise);
    printf("ratio: %.1f\n", (a.scaler + b.scaler) / (a.copy + b.copy));
    return 0;
}

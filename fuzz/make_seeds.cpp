// make_seeds -- writes the seed corpora of fuzz_flc and fuzz_png with the
// tests' FLC and PNG writers. Not part of the build; run it by hand after
// changing the writers:
//
//   g++ -std=c++20 -I. fuzz/make_seeds.cpp -lpng -o /tmp/make_seeds && /tmp/make_seeds fuzz/corpus
#include <png.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/flc_writer.h"
#include "tests/png_writer.h"

using namespace flcwriter;

namespace {

// Writes two sets of small sample pictures, FLC and PNG, below a corpus folder that may be given
// on the command line. main hands a subfolder to each set's builder. The FLC builder assembles
// chunk bytes by hand and passes whole files to save; the PNG builder relies on writePng and
// drives libpng directly for the interlaced picture. Neither save nor interlacedPng creates
// folders or reports a failed open, so both subfolders must exist beforehand.
void save(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<Rgb> smallPalette()
{
    return {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {255, 0, 255}, {16, 32, 48}};
}

void flcSeeds(const std::string& folder)
{
    const Bytes palette = paletteChunk({{0, smallPalette()}});
    Bytes run;
    // One run-length line: after the packet count, 0xFE (-2) copies the two bytes 1 and 2, then 2
    // repeats the value 3 twice, which fills the four pixels.
    for (int y = 0; y < 4; y++) append(run, {9, 0xFE, 1, 2, 2, 3});
    put8(run, 0);
    Bytes delta;
    put16(delta, 1);
    put16(delta, 2);
    append(delta, {2, 1, 2, 5, 6, 0, 0xFF, 3, 1, 2, 0xFE, 4, 0});
    Bytes words;
    put16(words, 2);
    // The high bits 10 set the line's last pixel to the low byte, 4, before the packet count.
    put16(words, 0x8004);
    put16(words, 1);
    append(words, {0, 1, 1, 2});
    put16(words, 0xFFFE);
    put16(words, 1);
    append(words, {1, 0xFF, 3, 6});

    save(folder + "/palette.flc", file(4, 4, 1, {frame({palette})}));
    save(folder + "/black.flc", file(4, 4, 1, {frame({palette, blackChunk()})}));
    save(folder + "/copy.flc", file(4, 4, 1, {frame({palette, copyChunk(Bytes(16, 2))})}));
    save(folder + "/byterun.flc", file(4, 4, 1, {frame({palette, chunk(15, run)})}));
    save(folder + "/linedelta.flc", file(4, 4, 1, {frame({palette, chunk(12, delta)})}));
    save(folder + "/worddelta.flc", file(4, 4, 1, {frame({palette, chunk(7, words)})}));
    std::vector<Rgb> sixBit = {{63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {32, 32, 32}};
    save(folder + "/fli.flc", file(4, 4, 1, {frame({paletteChunk({{0, sixBit}}, true), chunk(12, delta)})}, 0xAF11));
    save(folder + "/prefix.flc",
         file(4, 4, 1, {frame({chunk(18, Bytes(20, 1))}, 0xF100), frame({chunk(31, {1, 2}), palette, copyChunk(Bytes(16, 1))})}));

    std::vector<Bytes> pictures;
    for (int f = 0; f < 4; f++) {
        Bytes picture;
        // The remainder keeps each index within the seven palette entries, and f shifts every
        // pixel by one from picture to picture.
        for (int i = 0; i < 7 * 5; i++) picture.push_back(uint8_t((i * 3 + f) % 7));
        pictures.push_back(picture);
    }
    save(folder + "/animation.flc", animation(7, 5, smallPalette(), pictures));
}

void interlacedPng(const std::string& path)
{
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this must come before the first write call.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(out);
        return;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, 8, 8, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_interlace_handling(png);
    std::vector<uint8_t> rows(8 * 8 * 3);
    for (size_t i = 0; i < rows.size(); i++) rows[i] = uint8_t(i * 37);
    std::vector<png_bytep> pointers;
    for (int y = 0; y < 8; y++) pointers.push_back(rows.data() + y * 24);
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(out);
}

void pngSeeds(const std::string& folder)
{
    std::vector<uint32_t> pixels;
    // The largest product, 14 * 0x102030 = 0xE1C2A0, fits in 24 bits and leaves the opaque alpha
    // byte alone.
    for (int i = 0; i < 16; i++) pixels.push_back(i % 5 == 0 ? 0xFFFF00FFu : 0xFF000000u | uint32_t(i * 0x102030));
    pixels[3] = 0x80112233;
    writePng(folder + "/rgba.png", 4, 4, pixels);
    writePng(folder + "/rgb.png", 4, 4, pixels, PNG_FORMAT_RGB);
    writePng(folder + "/gray.png", 4, 4, pixels, PNG_FORMAT_GRAY);
    writePng(folder + "/gray_alpha.png", 4, 4, pixels, PNG_FORMAT_GA);
    writePng(folder + "/palette.png", 4, 4, pixels, PNG_FORMAT_RGBA_COLORMAP);
    writePng(folder + "/sixteen_bit.png", 4, 4, pixels, PNG_FORMAT_LINEAR_RGB_ALPHA);
    interlacedPng(folder + "/interlaced.png");
}

}  // namespace

int main(int argc, char** argv)
{
    std::string corpus = argc > 1 ? argv[1] : "fuzz/corpus";
    flcSeeds(corpus + "/fuzz_flc");
    pngSeeds(corpus + "/fuzz_png");
    return 0;
}

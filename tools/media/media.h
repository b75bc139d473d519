// media.h -- the media generator's shared pieces: pictures in floating-point
// colour, indexed frames and their palette, deterministic random numbers and
// noise, and the writers of the game's file formats (FLC, PNG, WAV, Ogg Vorbis).
//
// Everything here is deterministic: the same source gives the same bytes on
// every build (fixed seeds, no clocks, no hash-order dependence).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Colour and pictures

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;   // display values 0..1, straight (not premultiplied) alpha
};

Colour rgb(uint32_t hex, float alpha = 1.0f);   // 0xRRGGBB
Colour mix(Colour a, Colour b, float t);        // all four channels
Colour shade(Colour c, float factor);           // scales r, g, b; keeps alpha
Colour tint(Colour c, Colour by);               // channel product, as the renderer's colour modulation
float luminance(Colour c);
// A colour from a ramp of stops spread evenly over t = 0..1.
Colour ramp(const std::vector<Colour>& stops, float t);

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;   // row-major, top row first
};

Picture makePicture(int width, int height, Colour fill = {});
Colour& pixelAt(Picture& picture, int x, int y);
Colour pixelAt(const Picture& picture, int x, int y);
bool inside(const Picture& picture, int x, int y);
// Source-over blend of c onto the pixel (ignored outside the picture).
void blendPixel(Picture& picture, int x, int y, Colour c);
void setPixel(Picture& picture, int x, int y, Colour c);

// Evaluates f at ss x ss points inside every pixel and averages them
// (premultiplied), which gives smooth edges for shapes given as functions.
Picture renderSmooth(int width, int height, int ss, const std::function<Colour(float x, float y)>& f);
// Box filter by an integer factor (premultiplied average).
Picture shrink(const Picture& picture, int factor);
// Every pixel becomes fully opaque or fully clear at the alpha threshold;
// an opaque pixel keeps its colour un-premultiplied.
void hardenAlpha(Picture& picture, float threshold = 0.5f);
// Draws `top` over `bottom` at (x, y).
void drawOver(Picture& bottom, const Picture& top, int x, int y);
Picture rotateQuarter(const Picture& picture, int quarters);   // clockwise
Picture mirrorX(const Picture& picture);
// Nearest-neighbour enlargement.
Picture enlarge(const Picture& picture, int factor);

// ---------------------------------------------------------------------------
// Random numbers and noise (deterministic, seeded)

struct Random {
    uint64_t state;
    explicit Random(uint64_t seed) : state(seed) {}
    uint64_t next();
    double uniform();                      // [0, 1)
    double range(double low, double high);
    int below(int n);                      // 0..n-1
};

float hashNoise(int x, int y, uint32_t seed);   // [0, 1), one value per lattice point
// Smooth value noise; when period > 0 the noise repeats every `period` units in x and y.
float valueNoise(float x, float y, uint32_t seed, int periodX = 0, int periodY = 0);
float fractalNoise(float x, float y, uint32_t seed, int octaves, int periodX = 0, int periodY = 0);

// ---------------------------------------------------------------------------
// Indexed frames

struct Palette {
    uint8_t rgb[256][3] = {};   // entry 0 stands for the transparent colour (black)
};

struct IndexedFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> index;
};

// A palette of at most 255 colours (entries 1..255) for the opaque pixels of
// all the pictures; entry 0 is black and stands for clear pixels.
Palette buildPalette(const std::vector<const Picture*>& pictures);
IndexedFrame indexPicture(const Picture& picture, const Palette& palette);
// Back to colour, index 0 as clear.
Picture pictureFromIndexed(const IndexedFrame& frame, const Palette& palette);

// ---------------------------------------------------------------------------
// File formats

// An FLC animation (magic 0xAF12): a palette chunk and a byte-run frame first,
// line-delta frames after, and the ring frame that turns the last frame back
// into the first. All frames share one size.
std::string encodeFlc(const std::vector<IndexedFrame>& frames, const Palette& palette, int millisecondsPerFrame);
// What a player of the file shows: every frame in order, the ring frame last.
std::vector<IndexedFrame> decodeFlcFrames(const std::string& file);

// 8-bit RGBA PNG (straight alpha), no time stamp.
std::string encodePng(const Picture& picture);
// 16-bit PCM WAV from samples in -1..1.
std::string encodeWav(const std::vector<float>& samples, int channels, int rate);
// Ogg Vorbis of interleaved stereo samples in -1..1, with a fixed stream serial.
std::string encodeOggVorbis(const std::vector<float>& interleaved, int rate, float quality, int serial,
                            const std::vector<std::string>& comments);

bool writeWholeFile(const std::string& path, const std::string& bytes);

// ---------------------------------------------------------------------------
// The generators

constexpr int tileSize = 32;
constexpr int tileCells = 55;
// The colours' shapes: cells firstSymbolCell.. in the game's colour order.
constexpr int firstSymbolCell = 48;
// Cells 0..54 of the tile sheet (clear pictures for the cells the game does not use).
std::vector<Picture> makeTileCells();
// The three title pictures: the title scene and the ending's two layers.
std::vector<Picture> makeTitleFrames(const std::vector<Picture>& cells);
Picture makeSpaceSky();
Picture makeIcon(int size = 128);   // size x size pixels

struct SoundEffect {
    std::string name;   // file name under data/
    std::vector<float> samples;
};
constexpr int audioRate = 44100;
std::vector<SoundEffect> makeSoundEffects();

struct MusicTrack {
    std::string path;    // under the game folder
    std::string title;
    std::vector<float> samples;   // interleaved stereo, exactly one loop long
};
std::vector<MusicTrack> makeMusic();

// Review pictures for people: every tile cell enlarged and numbered, and the
// title and ending as the game composes them.
Picture makeContactSheet(const std::vector<Picture>& cells, const Palette& palette);
Picture makeTitlePreview(const std::vector<Picture>& frames, const Picture& sky, const std::vector<Picture>& cells);

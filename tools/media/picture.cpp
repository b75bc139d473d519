// picture.cpp -- floating-point pictures, random numbers, noise and the palette
// builder of the media generator.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "media.h"

// Supplies the media generator's pixel arithmetic: straight-alpha colours in floats, picture
// transforms, repeatable random numbers and tiling noise, and the step down to a 256-entry
// palette. Pictures are flat row-by-row vectors reached through pixelAt, while setPixel and
// blendPixel add the bounds check. Averages weight colour by alpha, so clear samples never darken
// an edge. For indexed output, buildPalette counts the opaque colours of all the pictures first,
// then indexPicture maps each picture to that palette, and pictureFromIndexed turns the result
// back into floats. Index 0 stands for a clear pixel throughout.
Colour rgb(uint32_t hex, float alpha)
{
    return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, alpha};
}

Colour mix(Colour a, Colour b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Only the colour channels scale and clamp; alpha passes through, so shading never changes a
// shape's outline.
Colour shade(Colour c, float factor)
{
    return {std::clamp(c.r * factor, 0.0f, 1.0f), std::clamp(c.g * factor, 0.0f, 1.0f),
            std::clamp(c.b * factor, 0.0f, 1.0f), c.a};
}

// Multiplies all four channels, so white at full alpha changes nothing and a tint with lower alpha
// also fades the picture.
Colour tint(Colour c, Colour by)
{
    return {c.r * by.r, c.g * by.g, c.b * by.b, c.a * by.a};
}

float luminance(Colour c)
{
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

// Stops are evenly spaced over 0 to 1, and t outside that range takes the nearest end. With three
// stops, t = 0.75 scales to 1.5, which is halfway between stops 1 and 2.
Colour ramp(const std::vector<Colour>& stops, float t)
{
    if (stops.empty()) return {};
    if (stops.size() == 1) return stops[0];
    t = std::clamp(t, 0.0f, 1.0f) * (stops.size() - 1);
    // Capped at the last pair: at t = 1 with three stops the scaled value is 2, so i stays 1 and
    // the mix fraction becomes 1, giving the last stop exactly.
    size_t i = std::min(static_cast<size_t>(t), stops.size() - 2);
    return mix(stops[i], stops[i + 1], t - i);
}

Picture makePicture(int width, int height, Colour fill)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * height, fill);
    return picture;
}

// Does no bounds check; callers must pass coordinates for which inside() holds.
Colour& pixelAt(Picture& picture, int x, int y)
{
    return picture.pixels[static_cast<size_t>(y) * picture.width + x];
}

Colour pixelAt(const Picture& picture, int x, int y)
{
    return picture.pixels[static_cast<size_t>(y) * picture.width + x];
}

bool inside(const Picture& picture, int x, int y)
{
    return x >= 0 && y >= 0 && x < picture.width && y < picture.height;
}

// Source-over for colours that are not premultiplied; pixels off the picture are ignored, so
// callers may draw across the edges.
void blendPixel(Picture& picture, int x, int y, Colour c)
{
    if (!inside(picture, x, y) || c.a <= 0) return;
    Colour& d = pixelAt(picture, x, y);
    float a = c.a + d.a * (1 - c.a);
    if (a <= 0) {
        d = {};
        return;
    }
    // Divides by the combined alpha to get back to straight colour. White at 0.5 over black at 0.5
    // gives a = 0.75 and a channel of 0.5 / 0.75, about 0.67. Alpha is stored last because these
    // lines still need the old d.a.
    d.r = (c.r * c.a + d.r * d.a * (1 - c.a)) / a;
    d.g = (c.g * c.a + d.g * d.a * (1 - c.a)) / a;
    d.b = (c.b * c.a + d.b * d.a * (1 - c.a)) / a;
    d.a = a;
}

void setPixel(Picture& picture, int x, int y, Colour c)
{
    if (inside(picture, x, y)) pixelAt(picture, x, y) = c;
}

Picture renderSmooth(int width, int height, int ss, const std::function<Colour(float x, float y)>& f)
{
    Picture picture = makePicture(width, height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < ss; j++) {
                for (int i = 0; i < ss; i++) {
                    Colour c = f(x + (i + 0.5f) / ss, y + (j + 0.5f) / ss);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            Colour& out = pixelAt(picture, x, y);
            // Colour is divided by the alpha sum but alpha by the sample count: one opaque red
            // sample in four gives pure red at alpha 0.25. A pixel with no coverage keeps the
            // default fill.
            if (a > 0) out = {r / a, g / a, b / a, a / (ss * ss)};
        }
    }
    return picture;
}

// Box filter with the same alpha weighting as renderSmooth. Sizes round down, so columns or rows
// left over after the last whole block are dropped: width 10 by factor 4 gives 2.
Picture shrink(const Picture& picture, int factor)
{
    Picture out = makePicture(picture.width / factor, picture.height / factor);
    for (int y = 0; y < out.height; y++) {
        for (int x = 0; x < out.width; x++) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < factor; j++) {
                for (int i = 0; i < factor; i++) {
                    Colour c = pixelAt(picture, x * factor + i, y * factor + j);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            if (a > 0) pixelAt(out, x, y) = {r / a, g / a, b / a, a / (factor * factor)};
        }
    }
    return out;
}

// Leaves no partial alpha: a pixel at or above the threshold becomes fully opaque with its colour
// kept, and any other is reset to the default colour.
void hardenAlpha(Picture& picture, float threshold)
{
    for (Colour& c : picture.pixels) {
        if (c.a >= threshold) {
            c.a = 1;
        } else {
            c = {};
        }
    }
}

void drawOver(Picture& bottom, const Picture& top, int x, int y)
{
    for (int j = 0; j < top.height; j++) {
        for (int i = 0; i < top.width; i++) blendPixel(bottom, x + i, y + j, pixelAt(top, i, j));
    }
}

// Turns clockwise, with y counted downwards, one quarter at a time; width and height swap on each
// turn.
Picture rotateQuarter(const Picture& picture, int quarters)
{
    // The second modulo brings negative counts into 0 to 3, since % keeps the sign: -1 becomes 3.
    quarters = ((quarters % 4) + 4) % 4;
    Picture out = picture;
    for (int q = 0; q < quarters; q++) {
        Picture turned = makePicture(out.height, out.width);
        for (int y = 0; y < out.height; y++) {
            for (int x = 0; x < out.width; x++) pixelAt(turned, out.height - 1 - y, x) = pixelAt(out, x, y);
        }
        out = turned;
    }
    return out;
}

Picture mirrorX(const Picture& picture)
{
    Picture out = makePicture(picture.width, picture.height);
    for (int y = 0; y < picture.height; y++) {
        for (int x = 0; x < picture.width; x++) pixelAt(out, picture.width - 1 - x, y) = pixelAt(picture, x, y);
    }
    return out;
}

// Nearest neighbour: each source pixel becomes a factor by factor block, so hard pixel edges
// survive.
Picture enlarge(const Picture& picture, int factor)
{
    Picture out = makePicture(picture.width * factor, picture.height * factor);
    for (int y = 0; y < out.height; y++) {
        for (int x = 0; x < out.width; x++) pixelAt(out, x, y) = pixelAt(picture, x / factor, y / factor);
    }
    return out;
}

// ---------------------------------------------------------------------------

uint64_t Random::next()
{
    // splitmix64: small, fast and the same everywhere
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result is
// at least 0 and below 1.
double Random::uniform()
{
    return (next() >> 11) * (1.0 / 9007199254740992.0);
}

double Random::range(double low, double high)
{
    return low + (high - low) * uniform();
}

// Gives 0 to n - 1. For n of 0 or less it returns 0 without drawing a number, so the sequence does
// not advance.
int Random::below(int n)
{
    return n <= 0 ? 0 : static_cast<int>(uniform() * n);
}

// A stateless hash: the same lattice point and seed give the same value whatever the order of
// calls. The rotation between mixing x and y keeps the two from being interchangeable.
float hashNoise(int x, int y, uint32_t seed)
{
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return (h >> 8) * (1.0f / 16777216.0f);
}

// A period of 0 or less means no wrapping. Otherwise negatives fold upwards: -1 with period 8
// gives 7.
static int wrapLattice(int v, int period)
{
    if (period <= 0) return v;
    v %= period;
    return v < 0 ? v + period : v;
}

// Blends the hashes of the four surrounding lattice points. Wrapping both the near and the far
// corner makes the last cell of a period blend into the first, so the noise tiles without a seam.
float valueNoise(float x, float y, uint32_t seed, int periodX, int periodY)
{
    // floor rather than a cast, so negative coordinates get the right cell: -0.25 lies in cell -1
    // at fraction 0.75.
    float fx = std::floor(x), fy = std::floor(y);
    int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    // Smoothstep flattens the slope at lattice points, which would otherwise show as creases; 0.25
    // becomes about 0.156.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    int xa = wrapLattice(x0, periodX), xb = wrapLattice(x0 + 1, periodX);
    int ya = wrapLattice(y0, periodY), yb = wrapLattice(y0 + 1, periodY);
    float a = hashNoise(xa, ya, seed), b = hashNoise(xb, ya, seed);
    float c = hashNoise(xa, yb, seed), d = hashNoise(xb, yb, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Sums layers that each have twice the detail and half the strength of the one before. Dividing by
// the summed strengths, 1.75 for three octaves, keeps the result in valueNoise's range. Needs at
// least one octave.
float fractalNoise(float x, float y, uint32_t seed, int octaves, int periodX, int periodY)
{
    float sum = 0, amplitude = 1, total = 0;
    for (int o = 0; o < octaves; o++) {
        // A different seed for each octave keeps the layers from being scaled copies of one
        // another.
        sum += amplitude * valueNoise(x, y, seed + o * 101u, periodX, periodY);
        total += amplitude;
        amplitude *= 0.5f;
        x *= 2;
        y *= 2;
        // The periods double along with the coordinates, so every octave repeats over the same
        // distance in the caller's units. A period of 0 stays 0, meaning unwrapped.
        periodX *= 2;
        periodY *= 2;
    }
    return sum / total;
}

// ---------------------------------------------------------------------------
// Palette: median cut over the opaque colours, then a few rounds of k-means.

namespace {

struct ColourCount {
    int rgb[3];
    int count;
};

struct Box {
    std::vector<ColourCount> colours;
    int total() const
    {
        int n = 0;
        for (const ColourCount& c : colours) n += c.count;
        return n;
    }
    // Returns the channel with the largest spread and writes that spread to width; on a tie the
    // earlier channel wins.
    int widestChannel(int& width) const
    {
        int best = 0;
        width = -1;
        for (int ch = 0; ch < 3; ch++) {
            int low = 255, high = 0;
            for (const ColourCount& c : colours) {
                low = std::min(low, c.rgb[ch]);
                high = std::max(high, c.rgb[ch]);
            }
            if (high - low > width) {
                width = high - low;
                best = ch;
            }
        }
        return best;
    }
};

// Rounds to nearest, so values made by rgb() return to their original byte.
int to8(float v)
{
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Weighted distance: the eye is most sensitive to green and least to blue.
int colourDistance(const int a[3], const uint8_t b[3])
{
    int dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

}  // namespace

// Up to 255 distinct colours are kept exactly; beyond that the colours are split into 255 boxes,
// averaged and refined.
Palette buildPalette(const std::vector<const Picture*>& pictures)
{
    std::map<int, int> histogram;   // packed RGB -> count, ordered for determinism
    for (const Picture* picture : pictures) {
        for (const Colour& c : picture->pixels) {
            // The same threshold as in indexPicture, so a pixel that ends up clear has no say in
            // the palette.
            if (c.a < 0.5f) continue;
            histogram[(to8(c.r) << 16) | (to8(c.g) << 8) | to8(c.b)]++;
        }
    }
    std::vector<ColourCount> colours;
    for (auto [packed, count] : histogram) colours.push_back({{packed >> 16, (packed >> 8) & 255, packed & 255}, count});

    std::vector<std::array<int, 3>> entries;
    // The limit is 255, not 256, because index 0 is reserved for clear pixels.
    if (colours.size() <= 255) {
        for (const ColourCount& c : colours) entries.push_back({c.rgb[0], c.rgb[1], c.rgb[2]});
    } else {
        std::vector<Box> boxes(1);
        boxes[0].colours = colours;
        while (boxes.size() < 255) {
            // Split the box where most pixels meet the widest spread of colour.
            int chosen = -1;
            double bestScore = 0;
            for (size_t i = 0; i < boxes.size(); i++) {
                if (boxes[i].colours.size() < 2) continue;
                int width = 0;
                boxes[i].widestChannel(width);
                // The square root stops large flat areas from taking every split: spread 100 over
                // 400 pixels scores 2000, spread 50 over 10000 pixels scores 5000.
                double score = static_cast<double>(width) * std::sqrt(static_cast<double>(boxes[i].total()));
                if (score > bestScore) {
                    bestScore = score;
                    chosen = static_cast<int>(i);
                }
            }
            if (chosen < 0) break;
            // This reference is valid only until the push_back below, which may move the boxes.
            Box& box = boxes[chosen];
            int width = 0;
            int channel = box.widestChannel(width);
            std::stable_sort(box.colours.begin(), box.colours.end(),
                             [channel](const ColourCount& a, const ColourCount& b) { return a.rgb[channel] < b.rgb[channel]; });
            // The median is counted in pixels, not in distinct colours: counts 5, 1, 2 give half =
            // 4, and the cut falls after the first colour.
            int half = box.total() / 2, running = 0;
            size_t cut = 1;
            // Stops before the last colour so that both halves keep at least one, which the
            // averaging below needs to avoid dividing by zero.
            for (size_t i = 0; i + 1 < box.colours.size(); i++) {
                running += box.colours[i].count;
                cut = i + 1;
                if (running >= half) break;
            }
            Box upper;
            upper.colours.assign(box.colours.begin() + cut, box.colours.end());
            box.colours.resize(cut);
            boxes.push_back(std::move(upper));
        }
        for (const Box& box : boxes) {
            double sum[3] = {0, 0, 0};
            double n = 0;
            for (const ColourCount& c : box.colours) {
                for (int ch = 0; ch < 3; ch++) sum[ch] += static_cast<double>(c.rgb[ch]) * c.count;
                n += c.count;
            }
            entries.push_back({static_cast<int>(std::lround(sum[0] / n)), static_cast<int>(std::lround(sum[1] / n)),
                               static_cast<int>(std::lround(sum[2] / n))});
        }
        // Refine: move each entry to the mean of the colours that pick it.
        for (int round = 0; round < 4; round++) {
            std::vector<std::array<double, 4>> sums(entries.size(), {0, 0, 0, 0});
            for (const ColourCount& c : colours) {
                // Larger than any possible distance, which is at most 9 * 255 * 255 = 585225.
                int best = 0, bestDistance = 1 << 30;
                for (size_t e = 0; e < entries.size(); e++) {
                    uint8_t p[3] = {static_cast<uint8_t>(entries[e][0]), static_cast<uint8_t>(entries[e][1]),
                                    static_cast<uint8_t>(entries[e][2])};
                    int d = colourDistance(c.rgb, p);
                    if (d < bestDistance) {
                        bestDistance = d;
                        best = static_cast<int>(e);
                    }
                }
                for (int ch = 0; ch < 3; ch++) sums[best][ch] += static_cast<double>(c.rgb[ch]) * c.count;
                sums[best][3] += c.count;
            }
            for (size_t e = 0; e < entries.size(); e++) {
                // An entry that no colour picked stays where it is, as it has no mean to move to.
                if (sums[e][3] <= 0) continue;
                for (int ch = 0; ch < 3; ch++) entries[e][ch] = static_cast<int>(std::lround(sums[e][ch] / sums[e][3]));
            }
        }
    }
    // Dark to light, so that the palette reads as ramps in a viewer.
    std::stable_sort(entries.begin(), entries.end(), [](const std::array<int, 3>& a, const std::array<int, 3>& b) {
        // The luminance weights times 1000, in whole numbers, so the order does not depend on
        // float rounding; equal sums fall back to comparing the channels.
        int la = 299 * a[0] + 587 * a[1] + 114 * a[2], lb = 299 * b[0] + 587 * b[1] + 114 * b[2];
        if (la != lb) return la < lb;
        return a < b;
    });
    Palette palette;
    for (size_t e = 0; e < entries.size(); e++) {
        // Shifted by one to leave index 0 free.
        for (int ch = 0; ch < 3; ch++) palette.rgb[e + 1][ch] = static_cast<uint8_t>(entries[e][ch]);
    }
    // Unused entries repeat the last colour, so that no stray index can show
    // something unexpected.
    for (size_t e = entries.size() + 1; e < 256 && !entries.empty(); e++) {
        for (int ch = 0; ch < 3; ch++) palette.rgb[e][ch] = palette.rgb[entries.size()][ch];
    }
    return palette;
}

// Searches the palette once per distinct colour and remembers the answer, since the same colours
// tend to recur across a picture.
IndexedFrame indexPicture(const Picture& picture, const Palette& palette)
{
    IndexedFrame frame;
    frame.width = picture.width;
    frame.height = picture.height;
    frame.index.assign(picture.pixels.size(), 0);
    std::map<int, uint8_t> cache;
    for (size_t i = 0; i < picture.pixels.size(); i++) {
        const Colour& c = picture.pixels[i];
        if (c.a < 0.5f) continue;
        int rgb8[3] = {to8(c.r), to8(c.g), to8(c.b)};
        int packed = (rgb8[0] << 16) | (rgb8[1] << 8) | rgb8[2];
        auto found = cache.find(packed);
        if (found != cache.end()) {
            frame.index[i] = found->second;
            continue;
        }
        int best = 1, bestDistance = 1 << 30;
        for (int e = 1; e < 256; e++) {
            int d = colourDistance(rgb8, palette.rgb[e]);
            // Strictly less, so the lowest index wins a tie and the repeated entries at the
            // palette's end are never chosen over the first of them.
            if (d < bestDistance) {
                bestDistance = d;
                best = e;
            }
        }
        cache[packed] = static_cast<uint8_t>(best);
        frame.index[i] = static_cast<uint8_t>(best);
    }
    return frame;
}

Picture pictureFromIndexed(const IndexedFrame& frame, const Palette& palette)
{
    Picture picture = makePicture(frame.width, frame.height);
    for (size_t i = 0; i < frame.index.size(); i++) {
        uint8_t e = frame.index[i];
        // Clear pixels keep makePicture's default fill; every other pixel comes back fully opaque.
        if (e == 0) continue;
        picture.pixels[i] = {palette.rgb[e][0] / 255.0f, palette.rgb[e][1] / 255.0f, palette.rgb[e][2] / 255.0f, 1};
    }
    return picture;
}

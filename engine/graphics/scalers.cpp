// scalers.cpp -- pixel-art doubling of engine pictures.
//
// The combined scaler is defined as a sequence of whole-picture passes
// (double, Scale2x, Eagle, three constant-alpha blends into an accumulator, a
// copy and nine offset blends). It runs at load time on every sheet, so it is
// computed here in two fused passes that give the same pixels: each
// accumulator pixel straight from the source, then each output pixel from its
// 3 x 3 accumulator neighbourhood, with flat areas (where every blend changes
// nothing) taking a plain copy.
#include "engine/graphics/scalers.h"

#include <memory>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/platform/system.h"

namespace {

// Makes the destination when it is empty; false when there is nothing to
// scale into (no source, a picture too large, or a destination passed in
// that is smaller than twice the source and would be written out of bounds).
bool prepareDoubled(const Image* source, Image*& destination)
{
    if (!source) return false;
    if (!destination) destination = createImage(source->width * 2, source->height * 2);
    if (!destination) return false;
    return destination->width >= source->width * 2 && destination->height >= source->height * 2;
}

// Whether (x, y) has all eight neighbours inside the source.
inline bool isInner(const Image* source, int32_t x, int32_t y)
{
    return x >= 1 && y >= 1 && x <= source->width - 2 && y <= source->height - 2;
}

// The four output pixels of one source pixel: top-left, top-right,
// bottom-left, bottom-right.
struct Block {
    uint32_t tl, tr, bl, br;
};

inline Block scale2xBlock(const uint32_t* up, const uint32_t* mid, const uint32_t* down, int32_t x)
{
    uint32_t c = mid[x], b = up[x], d = mid[x - 1], f = mid[x + 1], h = down[x];
    Block out{c, c, c, c};
    if (b == d && d != h && b != f) out.tl = d;
    if (b == f && b != d && f != h) out.tr = f;
    if (d == h && b != d && h != f) out.bl = d;
    if (h == f && d != h && b != f) out.br = f;
    return out;
}

inline Block eagleBlock(const uint32_t* up, const uint32_t* mid, const uint32_t* down, int32_t x)
{
    uint32_t c = mid[x];
    uint32_t nw = up[x - 1], n = up[x], ne = up[x + 1];
    uint32_t w = mid[x - 1], e = mid[x + 1];
    uint32_t sw = down[x - 1], s = down[x], se = down[x + 1];
    Block out{c, c, c, c};
    if (w == nw && nw == n) out.tl = nw;
    if (n == ne && ne == e) out.tr = ne;
    if (w == sw && sw == s) out.bl = sw;
    if (e == se && se == s) out.br = se;
    return out;
}

inline void writeBlock(Image* destination, int32_t x, int32_t y, const Block& block)
{
    uint32_t* top = destination->row(2 * y) + 2 * x;
    uint32_t* bottom = destination->row(2 * y + 1) + 2 * x;
    top[0] = block.tl;
    top[1] = block.tr;
    bottom[0] = block.bl;
    bottom[1] = block.br;
}

// Runs `rule` on the inner source pixels; the outer frame is plainly doubled.
template <typename Rule>
void scaleWithRule(Image*& source, Image*& destination, Rule rule)
{
    if (!prepareDoubled(source, destination)) return;
    for (int32_t y = 0; y < source->height; y++) {
        const uint32_t* mid = source->row(y);
        for (int32_t x = 0; x < source->width; x++) {
            if (isInner(source, x, y)) {
                writeBlock(destination, x, y, rule(source->row(y - 1), mid, source->row(y + 1), x));
            } else {
                uint32_t c = mid[x];
                writeBlock(destination, x, y, Block{c, c, c, c});
            }
        }
    }
}

// The one-argument forms: scale into a new picture and put it in the
// caller's variable.
void replaceByScaled(Image*& image, void (*scale)(Image*&, Image*&))
{
    Image* doubled = nullptr;
    scale(image, doubled);
    if (!doubled) return;
    releaseImage(image);
    image = doubled;
}

inline uint32_t blendPixel(uint32_t d, uint32_t s, int32_t factor)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int32_t dc = int32_t((d >> shift) & 0xFF);
        int32_t sc = int32_t((s >> shift) & 0xFF);
        out |= uint32_t(blendChannel(dc, sc, factor)) << shift;
    }
    return out;
}

// One accumulator pixel from the Eagle, Scale2x and doubled values at its
// place: Eagle at full strength, then Scale2x and the doubling at 127, each
// skipped where it has the mask colour, over transparent black.
inline uint32_t accumulate(uint32_t eagle, uint32_t scale2x, uint32_t doubled)
{
    if (eagle == scale2x && scale2x == doubled) return isMaskColor(doubled) ? 0 : doubled;
    uint32_t a = isMaskColor(eagle) ? 0 : eagle;
    if (!isMaskColor(scale2x) && scale2x != a) a = blendPixel(a, scale2x, 128);
    if (!isMaskColor(doubled) && doubled != a) a = blendPixel(a, doubled, 128);
    return a;
}

// The smoothing pass in its order: offsets (dx, dy) with dx outer and dy
// inner from -1 to 1; diagonals at strength 3, the rest at 15. A target
// pixel receives the accumulator pixel at (x - dx, y - dy).
struct Tap {
    int32_t dx, dy, factor;
};
constexpr Tap smoothingTaps[9] = {
    {-1, -1, 4}, {-1, 0, 16}, {-1, 1, 4}, {0, -1, 16}, {0, 0, 16}, {0, 1, 16}, {1, -1, 4}, {1, 0, 16}, {1, 1, 4},
};

inline uint32_t smoothTap(uint32_t value, uint32_t source, int32_t factor)
{
    if (isMaskColor(source) || source == value) return value;
    return blendPixel(value, source, factor);
}

// Output pixel (x, y) of the smoothing pass, any position: taps reaching
// outside the accumulator are clipped. `start` is what the destination holds
// before the taps.
uint32_t smoothAnywhere(const uint32_t* acc, int32_t width, int32_t height, int32_t x, int32_t y, uint32_t start)
{
    uint32_t value = start;
    for (const Tap& tap : smoothingTaps) {
        int32_t sx = x - tap.dx, sy = y - tap.dy;
        if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
        value = smoothTap(value, acc[size_t(sy) * width + sx], tap.factor);
    }
    return value;
}

// The fused form of the combined scaler; `destination` is at least twice the
// source's size.
void scaleCombined(const Image* source, Image* destination)
{
    const int32_t w = source->width, h = source->height;
    const int32_t width = 2 * w, height = 2 * h;
    if (w == 0 || h == 0) return;
    auto acc = std::make_unique_for_overwrite<uint32_t[]>(size_t(width) * height);

    for (int32_t y = 0; y < h; y++) {
        const uint32_t* mid = source->row(y);
        const uint32_t* up = y > 0 ? source->row(y - 1) : nullptr;
        const uint32_t* down = y < h - 1 ? source->row(y + 1) : nullptr;
        uint32_t* top = acc.get() + size_t(2 * y) * width;
        uint32_t* bottom = top + width;
        bool innerRow = y >= 1 && y <= h - 2;
        for (int32_t x = 0; x < w; x++) {
            uint32_t c = mid[x];
            bool flat = !innerRow || x == 0 || x == w - 1 ||
                        (up[x] == c && down[x] == c && mid[x - 1] == c && mid[x + 1] == c);
            if (flat) {
                // Both rules keep the centre wherever its four neighbours
                // equal it, and on the outer frame.
                uint32_t a = isMaskColor(c) ? 0 : c;
                top[2 * x] = top[2 * x + 1] = bottom[2 * x] = bottom[2 * x + 1] = a;
                continue;
            }
            Block e = eagleBlock(up, mid, down, x);
            Block s = scale2xBlock(up, mid, down, x);
            top[2 * x] = accumulate(e.tl, s.tl, c);
            top[2 * x + 1] = accumulate(e.tr, s.tr, c);
            bottom[2 * x] = accumulate(e.bl, s.bl, c);
            bottom[2 * x + 1] = accumulate(e.br, s.br, c);
        }
    }

    const uint32_t* a = acc.get();
    for (int32_t y = 0; y < height; y++) {
        uint32_t* out = destination->row(y);
        const uint32_t* mid = a + size_t(y) * width;
        if (y == 0 || y == height - 1) {
            for (int32_t x = 0; x < width; x++) out[x] = smoothAnywhere(a, width, height, x, y, mid[x]);
            continue;
        }
        const uint32_t* up = mid - width;
        const uint32_t* down = mid + width;
        out[0] = smoothAnywhere(a, width, height, 0, y, mid[0]);
        for (int32_t x = 1; x < width - 1; x++) {
            uint32_t p = mid[x];
            if (up[x - 1] == p && up[x] == p && up[x + 1] == p && mid[x - 1] == p && mid[x + 1] == p &&
                down[x - 1] == p && down[x] == p && down[x + 1] == p) {
                out[x] = p;
                continue;
            }
            // Target (x, y) takes the accumulator at (x - dx, y - dy).
            uint32_t v = p;
            v = smoothTap(v, down[x + 1], 4);   // (-1, -1)
            v = smoothTap(v, mid[x + 1], 16);   // (-1, 0)
            v = smoothTap(v, up[x + 1], 4);     // (-1, 1)
            v = smoothTap(v, down[x], 16);      // (0, -1)
            v = smoothTap(v, p, 16);            // (0, 0): the earlier taps moved v off p
            v = smoothTap(v, up[x], 16);        // (0, 1)
            v = smoothTap(v, down[x - 1], 4);   // (1, -1)
            v = smoothTap(v, mid[x - 1], 16);   // (1, 0)
            v = smoothTap(v, up[x - 1], 4);     // (1, 1)
            out[x] = v;
        }
        if (width > 1) out[width - 1] = smoothAnywhere(a, width, height, width - 1, y, mid[width - 1]);
    }

    // A destination larger than twice the source also receives the taps that
    // reach one pixel beyond the accumulator, over what it held.
    if (destination->width > width) {
        for (int32_t y = 0; y <= height && y < destination->height; y++) {
            uint32_t& pixel = destination->row(y)[width];
            pixel = smoothAnywhere(a, width, height, width, y, pixel);
        }
    }
    if (destination->height > height) {
        uint32_t* out = destination->row(height);
        for (int32_t x = 0; x < width; x++) out[x] = smoothAnywhere(a, width, height, x, height, out[x]);
    }
}

std::string printField(const std::string& item)
{
    return item.size() >= 14 ? item : item + std::string(14 - item.size(), ' ');
}

std::string printNumber(int64_t value)
{
    return value >= 0 ? " " + std::to_string(value) : std::to_string(value);
}

}  // namespace

void IMAGEDOUBLE(Image*& source, Image*& destination)
{
    if (!prepareDoubled(source, destination)) return;
    for (int32_t y = 0; y < source->height; y++) {
        const uint32_t* from = source->row(y);
        uint32_t* top = destination->row(2 * y);
        uint32_t* bottom = destination->row(2 * y + 1);
        for (int32_t x = 0; x < source->width; x++) {
            uint32_t c = from[x];
            top[2 * x] = top[2 * x + 1] = bottom[2 * x] = bottom[2 * x + 1] = c;
        }
    }
}

void IMAGEDOUBLE(Image*& image) { replaceByScaled(image, IMAGEDOUBLE); }

void IMAGESCALE2X(Image*& source, Image*& destination)
{
    scaleWithRule(source, destination, scale2xBlock);
}

void IMAGESCALE2X(Image*& image) { replaceByScaled(image, IMAGESCALE2X); }

void IMAGEEAGLE(Image*& source, Image*& destination)
{
    scaleWithRule(source, destination, eagleBlock);
}

void IMAGEEAGLE(Image*& image) { replaceByScaled(image, IMAGEEAGLE); }

void IMAGESCALE2XANDEAGLE(Image*& source, Image*& destination)
{
    double started = platformTimer();
    if (!prepareDoubled(source, destination)) return;
    scaleCombined(source, destination);
    if (debugLog) {
        logDebug("Texture: the pixel scaler took me " + numberText(platformTimer() - started) + " seconds.");
    }
}

void IMAGESCALE2XANDEAGLE(Image*& image) { replaceByScaled(image, IMAGESCALE2XANDEAGLE); }

void IMAGESCALE2XANDEAGLE__(Image*& source, Image*& destination)
{
    if (!prepareDoubled(source, destination)) return;
    Image* doubled = nullptr;
    Image* scale2x = nullptr;
    Image* eagle = nullptr;
    IMAGEDOUBLE(source, doubled);
    IMAGESCALE2X(source, scale2x);
    IMAGEEAGLE(source, eagle);
    if (doubled && scale2x && eagle) {
        blendImage(eagle, destination, 0, 0, 255);
        blendImage(doubled, destination, 0, 0, 57);
        blendImage(scale2x, destination, 0, 0, 57);
        blendImage(doubled, destination, 1, 0, 21);
        blendImage(scale2x, destination, 1, 0, 21);
        blendImage(doubled, destination, 0, 1, 21);
        blendImage(scale2x, destination, 0, 1, 21);
    }
    releaseImage(doubled);
    releaseImage(scale2x);
    releaseImage(eagle);
}

void IMAGEEAGLEMT(Image*& image) { IMAGEEAGLE(image); }
void IMAGESCALE2XMT(Image*& image) { IMAGESCALE2X(image); }
void IMAGEDOUBLEMT(Image*& image) { IMAGEDOUBLE(image); }

void IMAGECOPY(Image*& source, Image*& destination)
{
    if (!source) return;
    logLine(printField("CACETA") + printField(printNumber(source->width)) + printNumber(source->height));
    if (!destination) destination = createImage(source->width, source->height);
    copyImage(source, destination, 0, 0);
}

void IMAGEBORDERFILTER(Image*& image)
{
    if (!image) return;
    auto opaque = [](uint32_t pixel) { return (pixel >> 24) == 0xFF; };
    for (int32_t y = 1; y <= image->height - 2; y++) {
        for (int32_t x = 1; x <= image->width - 2; x++) {
            uint32_t* corner[4] = {image->row(y) + x, image->row(y) + x + 1, image->row(y + 1) + x,
                                   image->row(y + 1) + x + 1};
            for (int i = 0; i < 4; i++) {
                if (*corner[i] != 0) continue;
                uint32_t others[3];
                int n = 0;
                for (int j = 0; j < 4; j++) {
                    if (j != i) others[n++] = *corner[j];
                }
                if (!opaque(others[0]) || !opaque(others[1]) || !opaque(others[2])) continue;
                uint32_t mixed = 0x80000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    uint32_t sum = ((others[0] >> shift) & 0xFF) + ((others[1] >> shift) & 0xFF) +
                                   ((others[2] >> shift) & 0xFF);
                    mixed |= ((sum + 1) / 3) << shift;
                }
                *corner[i] = mixed;
            }
        }
    }
}

void IMAGEEAGLE__(Image*& source, Image*& destination)
{
    if (!prepareDoubled(source, destination)) return;
    IMAGEDOUBLE(source, destination);
    for (int32_t y = 1; y <= source->height - 2; y++) {
        for (int32_t x = 1; x <= source->width - 2; x++) writeBlock(destination, x, y, Block{0, 0, 0, 0});
    }
}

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

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/platform/system.h"

namespace {

// Makes the destination when it is empty; false when there is nothing to
// scale into (no source, a picture too large, or a destination passed in
// that is smaller than twice the source and would be written out of bounds).
bool prepareDoubled(const Image* source, Image*& destination, bool cleared = true)
{
    if (!source) return false;
    if (!destination) destination = createImage(source->width * 2, source->height * 2, cleared);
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

// The blend at strength 127 on a whole word: each byte becomes
// d + (s - d) / 2 truncated towards zero, that is the average of d and s
// rounded towards d.
inline uint32_t blendHalf(uint32_t d, uint32_t s)
{
    uint32_t floorAverage = (s & d) + (((s ^ d) >> 1) & 0x7F7F7F7Fu);
    uint32_t odd = (s ^ d) & 0x01010101u;
    // Bytes where the floor average lies below d (d > s): there an odd sum
    // rounds up. Compared in 16-bit lanes so that no borrow crosses bytes.
    auto below = [](uint32_t f, uint32_t dd) {
        uint32_t notBelow = (((f | 0x01000100u) - dd) >> 8) & 0x00010001u;
        return notBelow ^ 0x00010001u;
    };
    uint32_t up = below(floorAverage & 0x00FF00FFu, d & 0x00FF00FFu) |
                  (below((floorAverage >> 8) & 0x00FF00FFu, (d >> 8) & 0x00FF00FFu) << 8);
    return floorAverage + (up & odd);
}

// One accumulator pixel from the Eagle, Scale2x and doubled values at its
// place: Eagle at full strength, then Scale2x and the doubling at 127, each
// skipped where it has the mask colour, over transparent black.
inline uint32_t accumulate(uint32_t eagle, uint32_t scale2x, uint32_t doubled)
{
    if (eagle == scale2x && scale2x == doubled) return isMaskColor(doubled) ? 0 : doubled;
    uint32_t a = isMaskColor(eagle) ? 0 : eagle;
    if (!isMaskColor(scale2x)) a = blendHalf(a, scale2x);
    if (!isMaskColor(doubled)) a = blendHalf(a, doubled);
    return a;
}

// The smoothing pass in its order: offsets (dx, dy) with dx outer and dy
// inner from -1 to 1; diagonals at strength 3, the rest at 15. A target
// pixel receives the accumulator pixel at (x - dx, y - dy).
//
// NOTE: no accumulator pixel has the mask colour's RGB. It starts as 0 or a
// non-mask Eagle pixel, and a blend at 127 that ends on 255 (or 0) in a
// channel started there, so the mask colour could only come from itself.
// The fused pass below therefore never skips a tap for the mask colour; the
// general form keeps the test for the pixels it handles.
struct Tap {
    int32_t dx, dy, factor;
};
constexpr Tap smoothingTaps[9] = {
    {-1, -1, 4}, {-1, 0, 16}, {-1, 1, 4}, {0, -1, 16}, {0, 0, 16}, {0, 1, 16}, {1, -1, 4}, {1, 0, 16}, {1, 1, 4},
};

// Rows -1, 0 and +1 around an output row of the accumulator; null outside it.
struct AccRows {
    const uint32_t* rows[3];
    int32_t width;
};

// Output pixel (x, y) of the smoothing pass at any position: taps reaching
// outside the accumulator are clipped. `start` is what the destination holds
// before the taps.
uint32_t smoothAnywhere(const AccRows& acc, int32_t x, uint32_t start)
{
    uint32_t value = start;
    for (const Tap& tap : smoothingTaps) {
        int32_t sx = x - tap.dx;
        const uint32_t* row = acc.rows[1 - tap.dy];
        if (!row || sx < 0 || sx >= acc.width) continue;
        uint32_t source = row[sx];
        if (!isMaskColor(source) && source != value) value = blendPixel(value, source, tap.factor);
    }
    return value;
}

// Two neighbouring pixels, four 16-bit lanes each (B, G, R, A).
typedef int16_t Lanes __attribute__((vector_size(16)));
typedef uint8_t ByteLanes __attribute__((vector_size(16)));
typedef uint32_t Quad __attribute__((vector_size(16)));
typedef int32_t QuadMask __attribute__((vector_size(16)));

typedef uint64_t Halves __attribute__((vector_size(16)));

// The bytes of two pixels widened to 16 bits by interleaving them with zeros
// (one unpack instruction where SSE2 is there). Vector casts reinterpret the
// bits.
[[gnu::always_inline]] inline Lanes loadPair(const uint32_t* pixels)
{
    uint64_t word;
    memcpy(&word, pixels, 8);
    ByteLanes bytes = (ByteLanes)(Halves{word, 0});
    return (Lanes)__builtin_shufflevector(bytes, ByteLanes{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}

[[gnu::always_inline]] inline void storePair(uint32_t* pixels, Lanes lanes)
{
    ByteLanes bytes = (ByteLanes)lanes;
    ByteLanes narrow = __builtin_shufflevector(bytes, bytes, 0, 2, 4, 6, 8, 10, 12, 14, 0, 2, 4, 6, 8, 10, 12, 14);
    uint64_t word = ((Halves)narrow)[0];
    memcpy(pixels, &word, 8);
}

inline Quad loadQuad(const uint32_t* pixels)
{
    Quad quad;
    memcpy(&quad, pixels, 16);
    return quad;
}

// value + (source - value) * factor / 256 truncated towards zero, with
// factor = 256 >> shift: an arithmetic shift rounds down, so negative
// differences are first moved up by (2^shift - 1).
template <int shift>
inline Lanes tapLanes(Lanes value, Lanes source)
{
    Lanes difference = source - value;
    constexpr int16_t bias = (1 << shift) - 1;
    difference = (difference + ((difference >> 15) & bias)) >> shift;
    return value + difference;
}

// Smooths output pixels x and x + 1 of an inner row.
[[gnu::always_inline]] inline void smoothPair(const uint32_t* up, const uint32_t* mid, const uint32_t* down, uint32_t* out, int32_t x)
{
    Lanes v = loadPair(mid + x);
    v = tapLanes<6>(v, loadPair(down + x + 1));   // (-1, -1)
    v = tapLanes<4>(v, loadPair(mid + x + 1));    // (-1, 0)
    v = tapLanes<6>(v, loadPair(up + x + 1));     // (-1, 1)
    v = tapLanes<4>(v, loadPair(down + x));       // (0, -1)
    v = tapLanes<4>(v, loadPair(mid + x));        // (0, 0): the earlier taps moved v off the centre
    v = tapLanes<4>(v, loadPair(up + x));         // (0, 1)
    v = tapLanes<6>(v, loadPair(down + x - 1));   // (1, -1)
    v = tapLanes<4>(v, loadPair(mid + x - 1));    // (1, 0)
    v = tapLanes<6>(v, loadPair(up + x - 1));     // (1, 1)
    storePair(out + x, v);
}

// Whether the four pixels x .. x + 3 of a row sit in an area of one colour
// (their 3 x 3 neighbourhoods): then every tap blends a colour onto itself.
inline bool flatQuad(const uint32_t* up, const uint32_t* mid, const uint32_t* down, int32_t x)
{
    Quad c = loadQuad(mid + x);
    c = Quad{} + c[0];
    QuadMask same = (loadQuad(up + x - 1) == c) & (loadQuad(up + x + 1) == c) & (loadQuad(mid + x - 1) == c) &
                    (loadQuad(mid + x + 1) == c) & (loadQuad(down + x - 1) == c) & (loadQuad(down + x + 1) == c);
    return (same[0] & same[1] & same[2] & same[3]) != 0;
}

// Accumulator rows are computed two at a time, one source row each, into a
// ring of four rows: output row y needs rows y - 1 to y + 1. Each ring row has
// a margin of ringMargin words on both sides so that the grouped loads at the
// row's ends stay inside it.
constexpr int32_t ringMargin = 4;

void accumulateRows(const Image* source, int32_t y, uint32_t* top, uint32_t* bottom)
{
    const int32_t w = source->width, h = source->height;
    const uint32_t* mid = source->row(y);
    const uint32_t* up = y > 0 ? source->row(y - 1) : nullptr;
    const uint32_t* down = y < h - 1 ? source->row(y + 1) : nullptr;
    bool innerRow = y >= 1 && y <= h - 2;
    for (int32_t x = 0; x < w; x++) {
        uint32_t c = mid[x];
        bool flat = !innerRow || x == 0 || x == w - 1 ||
                    (up[x] == c && down[x] == c && mid[x - 1] == c && mid[x + 1] == c);
        if (flat) {
            // Both rules keep the centre wherever its four neighbours equal
            // it, and on the outer frame.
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

void smoothRow(const AccRows& acc, uint32_t* out)
{
    const int32_t width = acc.width;
    const uint32_t *up = acc.rows[0], *mid = acc.rows[1], *down = acc.rows[2];
    if (!up || !down) {
        for (int32_t x = 0; x < width; x++) out[x] = smoothAnywhere(acc, x, mid[x]);
        return;
    }
    out[0] = smoothAnywhere(acc, 0, mid[0]);
    int32_t x = 1;
    for (; x + 3 < width - 1; x += 4) {
        if (flatQuad(up, mid, down, x)) {
            out[x] = out[x + 1] = out[x + 2] = out[x + 3] = mid[x];
            continue;
        }
        smoothPair(up, mid, down, out, x);
        smoothPair(up, mid, down, out, x + 2);
    }
    for (; x < width - 1; x++) out[x] = smoothAnywhere(acc, x, mid[x]);
    out[width - 1] = smoothAnywhere(acc, width - 1, mid[width - 1]);
}

// The fused form of the combined scaler; `destination` is at least twice the
// source's size.
void scaleCombined(const Image* source, Image* destination)
{
    const int32_t w = source->width, h = source->height;
    const int32_t width = 2 * w, height = 2 * h;
    if (w == 0 || h == 0) return;
    const size_t stride = size_t(width) + 2 * ringMargin;
    auto ring = std::make_unique<uint32_t[]>(stride * 4);
    auto ringRow = [&](int32_t y) -> uint32_t* { return ring.get() + size_t(y & 3) * stride + ringMargin; };
    auto accRows = [&](int32_t y) {
        AccRows acc{{y > 0 ? ringRow(y - 1) : nullptr, ringRow(y), y < height - 1 ? ringRow(y + 1) : nullptr},
                    width};
        return acc;
    };

    for (int32_t y = 0; y < h; y++) {
        accumulateRows(source, y, ringRow(2 * y), ringRow(2 * y + 1));
        // Rows 2y - 1 and 2y now have both their neighbours.
        for (int32_t out = std::max(2 * y - 1, 0); out <= 2 * y; out++) {
            AccRows acc = accRows(out);
            smoothRow(acc, destination->row(out));
            // A larger destination also takes the taps reaching one column
            // past the accumulator.
            if (destination->width > width) {
                uint32_t& pixel = destination->row(out)[width];
                pixel = smoothAnywhere(acc, width, pixel);
            }
        }
    }
    AccRows last = accRows(height - 1);
    smoothRow(last, destination->row(height - 1));
    if (destination->width > width) {
        uint32_t& pixel = destination->row(height - 1)[width];
        pixel = smoothAnywhere(last, width, pixel);
    }
    // The row below the accumulator in a larger destination sees only the
    // accumulator's last row, through its taps with dy = 1.
    if (destination->height > height) {
        AccRows below{{ringRow(height - 1), nullptr, nullptr}, width};
        uint32_t* out = destination->row(height);
        int32_t columns = std::min(destination->width, width + 1);
        for (int32_t x = 0; x < columns; x++) out[x] = smoothAnywhere(below, x, out[x]);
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
    // Every pixel of a destination made here is written, so it is not
    // cleared first.
    if (!prepareDoubled(source, destination, false)) return;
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

// The pixel-art scalers on small hand-made pictures, and every scaler against
// a plain pass-by-pass reference on random pictures: the combined scaler is
// computed in fused passes and must give exactly the reference's pixels.
#include <gtest/gtest.h>

#include <random>

#include "engine/graphics/scalers.h"
#include "picture_support.h"

namespace {

// A picture as plain words, addressed by (x, y) alone.
struct Plain {
    int width = 0, height = 0;
    std::vector<uint32_t> words;
    // Neither form checks its arguments, so callers must keep x and y inside the picture. Rows lie
    // one after another without padding, so in a picture 5 wide (2, 1) is word 7.
    uint32_t& at(int x, int y) { return words[size_t(y) * width + x]; }
    uint32_t at(int x, int y) const { return words[size_t(y) * width + x]; }
};

// The returned picture has its own vector of words, which is why `scaled` may release the image
// straight after the call.
Plain plainOf(const Image* image)
{
    return Plain{image->width, image->height, imageWords(image)};
}

Plain blank(int width, int height) { return Plain{width, height, std::vector<uint32_t>(size_t(width) * height, 0)}; }

// Source pixel (x, y) fills the block from (2x, 2y) to (2x + 1, 2y + 1). The two rule-based
// references start from this result and overwrite single corners of it.
Plain refDouble(const Plain& s)
{
    Plain d = blank(s.width * 2, s.height * 2);
    for (int y = 0; y < s.height; y++) {
        for (int x = 0; x < s.width; x++) {
            d.at(2 * x, 2 * y) = d.at(2 * x + 1, 2 * y) = d.at(2 * x, 2 * y + 1) = d.at(2 * x + 1, 2 * y + 1) = s.at(x, y);
        }
    }
    return d;
}

// The loops leave out the outermost rows and columns, whose pixels lack a neighbour, so the border
// stays plainly doubled, and so does a whole picture with a side below 3. The rules read `s` and
// write `d`, so no pixel sees another's result.
Plain refScale2x(const Plain& s)
{
    Plain d = refDouble(s);
    for (int y = 1; y < s.height - 1; y++) {
        for (int x = 1; x < s.width - 1; x++) {
            uint32_t b = s.at(x, y - 1), dd = s.at(x - 1, y), f = s.at(x + 1, y), h = s.at(x, y + 1);
            // A corner takes the colour of the two neighbours it touches when they agree and the
            // two inequalities hold. With b = dd = A and f = h = C, the top-left corner becomes A
            // and the bottom-right C, while the other two keep the centre's colour.
            if (b == dd && dd != h && b != f) d.at(2 * x, 2 * y) = dd;
            if (b == f && b != dd && f != h) d.at(2 * x + 1, 2 * y) = f;
            if (dd == h && b != dd && h != f) d.at(2 * x, 2 * y + 1) = dd;
            if (h == f && dd != h && b != f) d.at(2 * x + 1, 2 * y + 1) = f;
        }
    }
    return d;
}

// Each corner looks at the three neighbours around it and takes their colour if all three agree.
// The centre pixel is never consulted, which is why a lone pixel disappears.
Plain refEagle(const Plain& s)
{
    Plain d = refDouble(s);
    for (int y = 1; y < s.height - 1; y++) {
        for (int x = 1; x < s.width - 1; x++) {
            uint32_t nw = s.at(x - 1, y - 1), n = s.at(x, y - 1), ne = s.at(x + 1, y - 1);
            uint32_t w = s.at(x - 1, y), e = s.at(x + 1, y);
            uint32_t sw = s.at(x - 1, y + 1), so = s.at(x, y + 1), se = s.at(x + 1, y + 1);
            if (w == nw && nw == n) d.at(2 * x, 2 * y) = nw;
            if (n == ne && ne == e) d.at(2 * x + 1, 2 * y) = ne;
            if (w == sw && sw == so) d.at(2 * x, 2 * y + 1) = sw;
            if (e == se && se == so) d.at(2 * x + 1, 2 * y + 1) = se;
        }
    }
    return d;
}

// The blend exactly as stated: per channel d + (s - d) * (alpha + 1) / 256 in
// whole numbers truncating towards zero; mask-coloured source pixels skipped;
// clipped to the target.
void refBlend(Plain& target, const Plain& source, int dx, int dy, int alpha)
{
    for (int y = 0; y < source.height; y++) {
        for (int x = 0; x < source.width; x++) {
            int tx = x + dx, ty = y + dy;
            // Without this check a shifted blend, such as dx = -1, would index outside the
            // target's words.
            if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) continue;
            uint32_t s = source.at(x, y);
            // The top byte is left out of the comparison, so 0x7FFF00FF counts as the mask colour
            // just as 0xFFFF00FF does.
            if ((s & 0xFFFFFF) == 0xFF00FF) continue;
            uint32_t d = target.at(tx, ty), out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                int dc = int((d >> shift) & 255), sc = int((s >> shift) & 255);
                // Alpha 255 gives a factor of 256 / 256, a plain copy of the source. With alpha
                // 127, d = 10 and s = 5 the step is -5 * 128 / 256 = -2, giving 8; rounding down
                // would give 7. The result stays between the two values, so it cannot spill into
                // the next channel.
                out |= uint32_t(dc + (sc - dc) * (alpha + 1) / 256) << shift;
            }
            target.at(tx, ty) = out;
        }
    }
}

// `target` starts as the destination handed in (at least twice the size).
Plain refCombined(const Plain& s, Plain target)
{
    // Starting from zero words matters: where all three layers hold the mask colour nothing is
    // blended, and transparent black remains.
    Plain acc = blank(s.width * 2, s.height * 2);
    refBlend(acc, refEagle(s), 0, 0, 255);
    refBlend(acc, refScale2x(s), 0, 0, 127);
    refBlend(acc, refDouble(s), 0, 0, 127);
    // The unsmoothed result goes in without blending, so the smoothing starts from it. In a larger
    // target the words beyond it keep what was handed in until the shifted passes reach one pixel
    // further.
    for (int y = 0; y < acc.height; y++) {
        for (int x = 0; x < acc.width; x++) target.at(x, y) = acc.at(x, y);
    }
    // Nine passes blend the same unchanged `acc` over the target, shifted by up to one pixel.
    // Diagonal shifts weigh 4 / 256, the others, the unshifted one included, 16 / 256. Each pass
    // truncates and builds on the one before, so another order of the loops could give other
    // pixels.
    for (int dx = -1; dx <= 1; dx++) {
        for (int dy = -1; dy <= 1; dy++) refBlend(target, acc, dx, dy, dx != 0 && dy != 0 ? 3 : 15);
    }
    return target;
}

// The Eagle picture is laid down whole, then the doubled and Scale2x pictures are mixed in at 58 /
// 256 each in place and at 22 / 256 each one pixel to the right and one pixel down. The order of
// the passes affects the exact words.
Plain refSecondMix(const Plain& s)
{
    Plain target = blank(s.width * 2, s.height * 2);
    Plain doubled = refDouble(s), scale2x = refScale2x(s);
    refBlend(target, refEagle(s), 0, 0, 255);
    refBlend(target, doubled, 0, 0, 57);
    refBlend(target, scale2x, 0, 0, 57);
    refBlend(target, doubled, 1, 0, 21);
    refBlend(target, scale2x, 1, 0, 21);
    refBlend(target, doubled, 0, 1, 21);
    refBlend(target, scale2x, 0, 1, 21);
    return target;
}

// The caller owns the new image and must release it.
Image* imageOf(const Plain& plain)
{
    Image* image = createImage(plain.width, plain.height);
    for (int y = 0; y < plain.height; y++) {
        for (int x = 0; x < plain.width; x++) setImagePixel(image, x, y, plain.at(x, y));
    }
    return image;
}

// Random pictures from a few colours (so that the rules fire), including the
// mask colour, a colour differing only in alpha, and transparent black.
Plain randomPicture(std::mt19937& random, int width, int height, bool fewColours)
{
    // The mask colour stands here twice with different alpha, so a scaler that compares all 32
    // bits against one mask word gives itself away.
    static const uint32_t palette[] = {0xFF203040, 0x80203040, 0xFFFF00FF, 0x00000000, 0xFFE0C020, 0x7FFF00FF};
    Plain p = blank(width, height);
    // Fully random words hardly ever equal their neighbours, so they mainly test the blend
    // arithmetic; the palette is what sets off the equality rules.
    for (uint32_t& word : p.words) word = fewColours ? palette[random() % 6] : uint32_t(random());
    return p;
}

using Scaler = void (*)(Image*&, Image*&);
using Reference = Plain (*)(const Plain&);

// Gives the combined reference the signature the table needs, with the zero-filled target of
// exactly twice the size that a scaler given no destination has to match.
Plain refCombinedFresh(const Plain& s) { return refCombined(s, blank(s.width * 2, s.height * 2)); }

// The `Scaler` type of the member selects the two-argument form of those names that also have a
// one-argument form.
const struct { const char* name; Scaler scaler; Reference reference; } scalers[] = {
    {"double", IMAGEDOUBLE, refDouble},
    {"scale2x", IMAGESCALE2X, refScale2x},
    {"eagle", IMAGEEAGLE, refEagle},
    {"combined", IMAGESCALE2XANDEAGLE, refCombinedFresh},
    {"second mix", IMAGESCALE2XANDEAGLE__, refSecondMix},
};

// A null destination makes the scaler create its own. The pixels are copied out before both images
// are released, so callers have nothing to free.
Plain scaled(Scaler scaler, const Plain& source)
{
    Image* image = imageOf(source);
    Image* destination = nullptr;
    scaler(image, destination);
    Plain out = plainOf(destination);
    releaseImage(image);
    releaseImage(destination);
    return out;
}

constexpr uint32_t A = 0xFF204060, C = 0xFFC08020, M = 0xFFFF00FF;

}  // namespace

TEST(Scalers, LonePixelVanishesUnderEagleAndStaysUnderScale2x)
{
    Plain lone{3, 3, {A, A, A, A, C, A, A, A, A}};
    Plain eagle = scaled(IMAGEEAGLE, lone), scale2x = scaled(IMAGESCALE2X, lone);
    // The centre pixel (1, 1) owns the block from (2, 2) to (3, 3). All eight neighbours are A, so
    // every Eagle rule fires there; in Scale2x b equals dd but dd also equals h, so none does.
    for (int y = 2; y <= 3; y++) {
        for (int x = 2; x <= 3; x++) {
            EXPECT_EQ(eagle.at(x, y), A) << x << "," << y;
            EXPECT_EQ(scale2x.at(x, y), C) << x << "," << y;
        }
    }
    EXPECT_EQ(scaled(IMAGEDOUBLE, lone).words, refDouble(lone).words);
}

TEST(Scalers, CheckerboardStaysPlainlyDoubled)
{
    Plain board = blank(5, 4);
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 5; x++) board.at(x, y) = (x + y) % 2 ? A : C;
    }
    // Eagle needs a side neighbour equal to a diagonal one, and on this board those always differ.
    // For Scale2x all four side neighbours are equal, which fails its inequalities.
    EXPECT_EQ(scaled(IMAGEEAGLE, board).words, refDouble(board).words);
    EXPECT_EQ(scaled(IMAGESCALE2X, board).words, refDouble(board).words);
}

TEST(Scalers, ColoursDifferingOnlyInAlphaAreDifferent)
{
    const uint32_t faint = (A & 0x00FFFFFF) | 0x10000000;
    // Eagle's top-left rule needs W = NW = N; NW differs from them in alpha only.
    Plain picture{3, 3, {faint, A, A, A, C, A, A, A, A}};
    Plain eagle = scaled(IMAGEEAGLE, picture);
    EXPECT_EQ(eagle.at(2, 2), C);
    // The top-right corner shows that the rules do run on this picture: N, NE and E are exactly
    // equal there.
    EXPECT_EQ(eagle.at(3, 2), A);
    // Scale2x's top-left rule needs B = D: here they differ in alpha only.
    Plain other{3, 3, {C, faint, C, A, C, C, C, C, C}};
    // If alpha were ignored, B = D would hold while H and F are C, and this corner would turn to A
    // or its faint twin.
    EXPECT_EQ(scaled(IMAGESCALE2X, other).at(2, 2), C);
}

TEST(Scalers, NarrowPicturesArePlainlyDoubled)
{
    std::mt19937 random(7);
    // One side of each size is at most 2, so there is no inner pixel for a rule to work on, nor
    // one for `IMAGEEAGLE__` to clear.
    for (auto size : {std::pair{1, 5}, std::pair{2, 6}, std::pair{6, 2}, std::pair{5, 1}, std::pair{1, 1}}) {
        Plain picture = randomPicture(random, size.first, size.second, true);
        for (Scaler scaler : {IMAGEDOUBLE, IMAGESCALE2X, IMAGEEAGLE, IMAGEEAGLE__}) {
            EXPECT_EQ(scaled(scaler, picture).words, refDouble(picture).words) << size.first << "x" << size.second;
        }
    }
}

TEST(Scalers, MaskColourComesOutTransparentBlack)
{
    Plain single{1, 1, {M}};
    EXPECT_EQ(scaled(IMAGESCALE2XANDEAGLE, single).words, std::vector<uint32_t>(4, 0));

    // A mask pixel in a field of mask pixels: its block stays 0 although the
    // smoothing spreads the opaque edge of the picture into other blocks.
    Plain field = blank(5, 5);
    for (uint32_t& word : field.words) word = M;
    // The opaque pixel fills (0, 0) to (1, 1) of the doubled picture and the smoothing reaches one
    // pixel further, so (2, 1) gains some colour while the middle block at (4, 4) is out of reach.
    field.at(0, 0) = A;
    Plain out = scaled(IMAGESCALE2XANDEAGLE, field);
    for (int y = 4; y <= 5; y++) {
        for (int x = 4; x <= 5; x++) EXPECT_EQ(out.at(x, y), 0u);
    }
    EXPECT_NE(out.at(2, 1), 0u);
    for (uint32_t word : out.words) EXPECT_NE(word & 0xFFFFFF, 0xFF00FFu);
}

TEST(Scalers, EveryScalerMatchesThePlainReference)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 400; round++) {
        // Sides run from 1 to 13, so pictures too narrow for the rules are among the rounds.
        int width = 1 + int(random() % 13), height = 1 + int(random() % 13);
        Plain picture = randomPicture(random, width, height, round % 4 != 0);
        for (auto& s : scalers) {
            ASSERT_EQ(scaled(s.scaler, picture).words, s.reference(picture).words)
                << s.name << " " << width << "x" << height << " round " << round;
        }
    }
    // A larger picture with flat areas and edges, as game art has.
    Plain art = blank(67, 45);
    for (int y = 0; y < art.height; y++) {
        for (int x = 0; x < art.width; x++) {
            // Tiles of 7 x 5 pixels in the mask colour alternate with areas of A, which are
            // crossed by C wherever x * y is a multiple of 11, row 0 and column 0 included.
            art.at(x, y) = ((x / 7 + y / 5) % 3 == 0) ? M : ((x * y) % 11 == 0 ? C : A);
        }
    }
    for (auto& s : scalers) EXPECT_EQ(scaled(s.scaler, art).words, s.reference(art).words) << s.name;
}

TEST(Scalers, CombinedScalerIntoALargerDestination)
{
    std::mt19937 random(99);
    Plain picture = randomPicture(random, 6, 5, true);
    // The doubled picture takes 12 x 10, leaving three columns and two rows spare. Their random
    // words show both the smoothing's one-pixel reach and any stray write past it.
    Plain start = blank(15, 12);
    for (uint32_t& word : start.words) word = uint32_t(random());
    Image* source = imageOf(picture);
    Image* destination = imageOf(start);
    IMAGESCALE2XANDEAGLE(source, destination);
    EXPECT_EQ(plainOf(destination).words, refCombined(picture, start).words);

    // A destination too small to hold the doubled picture is left alone.
    Image* small = imageOf(blank(11, 10));
    IMAGESCALE2XANDEAGLE(source, small);
    IMAGEDOUBLE(source, small);
    EXPECT_EQ(plainOf(small).words, blank(11, 10).words);
    releaseImage(source);
    releaseImage(destination);
    releaseImage(small);
}

TEST(Scalers, OneArgumentFormsReplaceThePicture)
{
    std::mt19937 random(3);
    Plain picture = randomPicture(random, 7, 6, true);
    using OneArgument = void (*)(Image*&);
    const struct { OneArgument scaler; Reference reference; } forms[] = {
        {IMAGEDOUBLE, refDouble}, {IMAGEDOUBLEMT, refDouble}, {IMAGESCALE2X, refScale2x},
        {IMAGESCALE2XMT, refScale2x}, {IMAGEEAGLE, refEagle}, {IMAGEEAGLEMT, refEagle},
        {IMAGESCALE2XANDEAGLE, refCombinedFresh},
    };
    for (auto& form : forms) {
        Image* image = imageOf(picture);
        // The form receives the pointer by reference and may exchange the image, so only the
        // pointer as it stands after the call is checked and released.
        form.scaler(image);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(plainOf(image).words, form.reference(picture).words);
        releaseImage(image);
    }
}

TEST(Scalers, CombinedScalerLogsItsTime)
{
    Image* image = imageOf(Plain{2, 2, {A, C, C, A}});
    LogCapture log(true);
    IMAGESCALE2XANDEAGLE(image);
    std::string text = log.text();
    // The measured time differs from run to run, so only the start of the line and its last ten
    // characters are compared.
    EXPECT_EQ(text.rfind("DEBUG:        Texture: the pixel scaler took me ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 10), " seconds.\n");
    releaseImage(image);
}

TEST(Scalers, CopyLogsAndMakesItsDestination)
{
    // The mask pixel and the zero word must arrive unchanged: the copy does no masking, unlike the
    // blends.
    Image* source = imageOf(Plain{3, 2, {A, C, M, 0, A, C}});
    Image* destination = nullptr;
    LogCapture log(true);
    IMAGECOPY(source, destination);
    EXPECT_EQ(log.text(), "CACETA         3             2\n");
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(imageWords(destination), imageWords(source));
    releaseImage(source);
    releaseImage(destination);
}

TEST(Scalers, BorderFilterFillsOnlyInnerCorners)
{
    const uint32_t O = 0xFF306090;
    struct { const char* name; std::vector<std::vector<uint32_t>> rows; } unchanged[] = {
        {"opaque", {{O, O, O, O}, {O, O, O, O}, {O, O, O, O}, {O, O, O, O}}},
        {"empty", {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"rectangle", {{0, 0, 0, 0, 0}, {0, O, O, O, 0}, {0, O, O, O, 0}, {0, 0, 0, 0, 0}}},
    };
    for (auto& c : unchanged) {
        Image* image = imageFromRows(c.rows);
        std::vector<uint32_t> before = imageWords(image);
        IMAGEBORDERFILTER(image);
        EXPECT_EQ(imageWords(image), before) << c.name;
        releaseImage(image);
    }
    // An L of three colours gains its inner corner: the rounded average of
    // the three, at alpha 128.
    const uint32_t P = 0xFF0A0B0C, Q = 0xFF141516;
    // The empty pixel (2, 1) has O to its left, Q below it and P diagonally between them, which
    // makes it the inner corner.
    Image* image = imageFromRows({{0, 0, 0, 0}, {0, O, 0, 0}, {0, P, Q, 0}, {0, 0, 0, 0}});
    IMAGEBORDERFILTER(image);
    // (0x30 + 0x0A + 0x14) / 3 = 26, (0x60 + 0x0B + 0x15) / 3 = 42.7, (0x90 + 0x0C + 0x16) / 3 = 59.3
    EXPECT_EQ(imagePixel(image, 2, 1), 0x801A2B3Bu);
    int changed = 0;
    // The input holds only alpha 0 and 255, so a word with alpha 128 must come from the filter. A
    // count of one shows that no pixel on the outside of the L was filled in the same way.
    for (uint32_t word : imageWords(image)) changed += (word >> 24) == 0x80;
    EXPECT_EQ(changed, 1);
    releaseImage(image);
}

TEST(Scalers, SecondEagleFormClearsInnerBlocks)
{
    Plain picture{4, 3, {A, C, A, C, C, A, C, A, A, C, A, C}};
    Plain expected = refDouble(picture);
    // A checkerboard fires no Eagle rule, so plain Eagle would leave it doubled. This form leaves
    // the blocks of the inner pixels (1, 1) and (2, 1) at zero instead, columns 2 to 5 of rows 2
    // and 3.
    for (int x = 1; x <= 2; x++) {
        expected.at(2 * x, 2) = expected.at(2 * x + 1, 2) = expected.at(2 * x, 3) = expected.at(2 * x + 1, 3) = 0;
    }
    EXPECT_EQ(scaled(IMAGEEAGLE__, picture).words, expected.words);
}

// Engine pictures: the blend and copy operations, PNG and BMP reading, colour
// replacement, and the two PNG loaders into texture slots.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/graphics/image_loading.h"
#include "engine/graphics/texture.h"
#include "engine/platform/bmp_file.h"
#include "engine/platform/png_decoder.h"
#include "gl_context.h"
#include "picture_support.h"
#include "png_writer.h"
#include "test_support.h"

namespace {

// Fixture for the tests that decode files without needing an OpenGL context: each test starts with
// fresh picture settings, a new texture table and a temporary folder of its own, which is removed
// again at the end with whatever the test wrote into it.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetPictureSettings();
        createTextureTable();
        folder = makeTempDir();
    }
    void TearDown() override
    {
        ZENT_DELETETEXTURE(-1);
        removeTree(folder);
    }
    std::string path(const std::string& name) const { return folder + "/" + name; }
    std::string folder;
};

// Fixture for the loaders that put pictures into texture slots. They create OpenGL textures, so it
// builds on the context fixture and otherwise prepares the same state as TempFolder.
class PngLoading : public GlContextTest {
protected:
    void SetUp() override
    {
        // An override replaces the base version, so the base SetUp has to be called by hand, and
        // first: the context must be there before a test loads a texture.
        GlContextTest::SetUp();
        // The settings are global, and the doubling test changes engine.textureScaler without
        // putting it back, so each test has to start from a reset.
        resetPictureSettings();
        createTextureTable();
        folder = makeTempDir();
    }
    void TearDown() override
    {
        ZENT_DELETETEXTURE(-1);
        removeTree(folder);
    }
    std::string path(const std::string& name) const { return folder + "/" + name; }
    // A picture whose every pixel differs: x in green, y in blue.
    std::string gradientPng(int width, int height)
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < height; y++) {
            // Each coordinate is cut to its low byte to stay inside its own channel, so column 256
            // has the green of column 0 again. Up to 256 pixels a side the colours are unique.
            for (int x = 0; x < width; x++) pixels.push_back(0xFF000000u | uint32_t((x & 0xFF) << 8) | uint32_t(y & 0xFF));
        }
        // The size is in the name, so pictures of different sizes can lie side by side in one
        // test; asking for the same size again writes the same file anew.
        std::string file = path(std::to_string(width) + "x" + std::to_string(height) + ".png");
        writePng(file, width, height, pixels);
        return file;
    }
    std::string folder;
};

// A 24-bit BMP, bottom row first, or top row first with a negative height.
std::string bmp24(int width, int height, const std::vector<uint32_t>& pixels, bool topDown)
{
    // BMP rows are padded to a multiple of 4 bytes: a width of 2 needs 6 bytes and takes 8, a
    // width of 40 needs 120 and takes 120.
    int rowBytes = (width * 3 + 3) & ~3;
    // 54 bytes are the 14-byte file header and the 40-byte info header. Filling with zeros also
    // sets the fields not written below, such as the compression (0 is uncompressed), and the row
    // padding.
    std::string out(54 + size_t(rowBytes) * height, '\0');
    auto put32 = [&](size_t at, uint32_t value) {
        // BMP numbers are little-endian, so the lowest byte goes first, whatever the byte order of
        // the machine.
        for (int i = 0; i < 4; i++) out[at + i] = char(value >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, uint32_t(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    // The negative height goes through the unsigned cast as two's complement: -30 is stored as
    // 0xFFFFFFE2, which a reader taking the field as signed gets back as -30.
    put32(22, uint32_t(topDown ? -height : height));
    out[26] = 1;
    // Planes (offset 26) and bits per pixel (offset 28) are 16-bit fields; 1 and 24 fit in the low
    // byte and the high byte is already zero.
    out[28] = 24;
    put32(34, uint32_t(rowBytes * height));
    for (int y = 0; y < height; y++) {
        // The pixels are given top row first. Stored bottom-up with a height of 30, row 0 goes to
        // file row 29 and row 29 to file row 0.
        int fileRow = topDown ? y : height - 1 - y;
        for (int x = 0; x < width; x++) {
            uint32_t p = pixels[size_t(y) * width + x];
            size_t at = 54 + size_t(fileRow) * rowBytes + size_t(x) * 3;
            // The bytes go out as blue, green, red. The alpha of the word is dropped, as 24 bits
            // have no room for it.
            out[at] = char(p);
            out[at + 1] = char(p >> 8);
            out[at + 2] = char(p >> 16);
        }
    }
    return out;
}

}  // namespace

TEST(ImageBuffers, RowsArePaddedToSixteenBytes)
{
    // The pitch is four bytes a pixel rounded up to a multiple of 16: 5 pixels need 20 bytes and
    // get 32. A width of 0 still gives an image, with a pitch of 0.
    struct { int32_t width, pitch; } cases[] = {{1, 16}, {3, 16}, {4, 16}, {5, 32}, {100, 400}, {0, 0}};
    for (auto c : cases) {
        Image* image = createImage(c.width, 2);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pitch, c.pitch) << c.width;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(image->pixels) % 16, 0u);
        releaseImage(image);
    }
    EXPECT_EQ(createImage(-1, 4), nullptr);
    // One row of 40000 pixels would need just 160,000 bytes, so this refusal is about the length
    // of the side and not the memory.
    EXPECT_EQ(createImage(40000, 1), nullptr);
    EXPECT_EQ(createImage(16384, 8192), nullptr);
}

// The division has to truncate and not round down: white to black at alpha 127 is -255 * 128 / 256
// = -127.5 per channel, cut to -127, which leaves 0x80. Rounding down, as an arithmetic shift
// does, would leave 0x7F.
TEST(ImageBuffers, ConstantAlphaBlendTruncatesTowardsZero)
{
    // d + (s - d) * (a + 1) / 256 per channel, alpha included.
    struct { uint32_t target, source; int32_t alpha; uint32_t out; } cases[] = {
        {0x00000000, 0xFFFFFFFF, 127, 0x7F7F7F7F},
        {0xFFFFFFFF, 0x00000000, 127, 0x80808080},   // -127.5 truncates to -127
        {0x10203040, 0x11213141, 127, 0x10203040},   // +0.5 truncates to 0
        {0x11213141, 0x10203040, 127, 0x11213141},
        {0x00000000, 0xFF102030, 3, 0x03000000},
        {0x80808080, 0x00FF0040, 15, 0x7887787C},
        {0x12345678, 0x87654321, 255, 0x87654321},
        {0x12345678, 0x87654321, 0, 0x12345678},   // under one step: unchanged
        {0x12345678, 0x00FF00FF, 255, 0x12345678},   // mask colour, any alpha: skipped
        {0x12345678, 0x7FFF00FF, 127, 0x12345678},
    };
    for (auto c : cases) {
        // Both pictures are a single pixel and made anew for each case, because the blend writes
        // its result into the target.
        Image* target = imageFromRows({{c.target}});
        Image* source = imageFromRows({{c.source}});
        blendImage(source, target, 0, 0, c.alpha);
        EXPECT_EQ(imagePixel(target, 0, 0), c.out) << std::hex << c.target << " " << c.source << " " << std::dec
                                                   << c.alpha;
        releaseImage(target);
        releaseImage(source);
    }
}

// The source has the mask colour in its lower right corner. Placed at -1,-1, that corner is the
// one pixel left inside: the plain copy writes it to the target's first pixel, the masked copy
// leaves the 9 there.
TEST(ImageBuffers, CopiesClipAtEveryEdge)
{
    Image* source = imageFromRows({{1, 2}, {3, 0xFFFF00FF}});
    struct { int32_t x, y; std::vector<uint32_t> plain, masked; } cases[] = {
        {0, 0, {1, 2, 9, 3, 0xFFFF00FF, 9, 9, 9, 9}, {1, 2, 9, 3, 9, 9, 9, 9, 9}},
        {-1, -1, {0xFFFF00FF, 9, 9, 9, 9, 9, 9, 9, 9}, {9, 9, 9, 9, 9, 9, 9, 9, 9}},
        {2, 2, {9, 9, 9, 9, 9, 9, 9, 9, 1}, {9, 9, 9, 9, 9, 9, 9, 9, 1}},
        {-5, 0, {9, 9, 9, 9, 9, 9, 9, 9, 9}, {9, 9, 9, 9, 9, 9, 9, 9, 9}},
        {1, 3, {9, 9, 9, 9, 9, 9, 9, 9, 9}, {9, 9, 9, 9, 9, 9, 9, 9, 9}},
    };
    for (auto& c : cases) {
        Image* target = createImage(3, 3);
        fillImageRect(target, 0, 0, 3, 3, 9);
        copyImage(source, target, c.x, c.y);
        EXPECT_EQ(imageWords(target), c.plain) << c.x << "," << c.y;
        // Wipes out the plain copy before the masked one is tried. The rectangle reaches far over
        // every edge on purpose, so the fill has to clip as well.
        fillImageRect(target, -10, -10, 30, 30, 9);
        copyImageMasked(source, target, c.x, c.y);
        EXPECT_EQ(imageWords(target), c.masked) << c.x << "," << c.y;
        releaseImage(target);
    }
    releaseImage(source);
}

TEST(ImageBuffers, ChangeColourMatchesWholeWords)
{
    Image* image = imageFromRows({{0xFFFF00FF, 0xFEFF00FF, 0xFFFF00FF}, {0x00FF00FF, 0x12345678, 0xFFFF00FF}});
    // The alpha is part of the match: 0xFEFF00FF and 0x00FF00FF have the same colour as the key
    // and must stay.
    ZENT_CHANGECOLOR(image, 0xFFFF00FF, 0);
    EXPECT_EQ(imageWords(image), (std::vector<uint32_t>{0, 0xFEFF00FF, 0, 0x00FF00FF, 0x12345678, 0}));

    // ZENT_CHANGECOLOR2 reads the bytes as R, G, B, A: the word 0xAABBGGRR.
    Image* rgba = imageFromRows({{0x80332211, 0x81332211, 0x80112233}});
    // The colour looked for, 0x80112233, is stored as the word 0x80332211, so the first pixel
    // changes, and its new value is swapped the same way to 0xFFCCBBAA. The third pixel equals the
    // argument as a plain word and must stay.
    ZENT_CHANGECOLOR2(rgba, 0x80112233, 0xFFAABBCC);
    EXPECT_EQ(imageWords(rgba), (std::vector<uint32_t>{0xFFCCBBAA, 0x81332211, 0x80112233}));

    Image* copy = ZENT_COPYIMAGE(image);
    EXPECT_EQ(imageWords(copy), imageWords(image));
    // The copy must have pixels of its own; sharing them would release the same memory twice
    // below.
    EXPECT_NE(copy->pixels, image->pixels);
    releaseImage(image);
    releaseImage(rgba);
    releaseImage(copy);
}

TEST_F(TempFolder, PngDecodesEveryColourTypeToEngineWords)
{
    // Checked against libpng's own reading of each file, which expands every
    // format to 8-bit RGBA as the engine must.
    const std::vector<uint32_t> pixels = {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFF808080, 0x40FFFFFF, 0xFF000000};
    const uint32_t formats[] = {
        PNG_FORMAT_RGBA, PNG_FORMAT_RGB, PNG_FORMAT_GRAY, PNG_FORMAT_GA, PNG_FORMAT_RGBA_COLORMAP,
    };
    for (uint32_t format : formats) {
        std::string file = path("colours.png");
        ASSERT_TRUE(writePng(file, 3, 2, pixels, format)) << format;
        std::vector<uint32_t> expected = readPngWords(file);
        ASSERT_EQ(expected.size(), 6u);
        Image* image = pngDecodeImage(file);
        ASSERT_NE(image, nullptr) << format;
        EXPECT_EQ(imageWords(image), expected) << format;
        pngReleaseImage(image);
    }
    std::string file = path("exact.png");
    ASSERT_TRUE(writePng(file, 3, 2, pixels));
    Image* image = pngDecodeImage(file);
    ASSERT_NE(image, nullptr);
    // With 8-bit RGBA nothing may be lost, so the words must come back exactly: even the fully
    // transparent 0x000000FF keeps its blue.
    EXPECT_EQ(imageWords(image), pixels);
    pngReleaseImage(image);

    // 16-bit samples keep their top byte (libpng's reader converts the
    // linear file's gamma as well, so it is no reference here).
    ASSERT_TRUE(writePng(file, 3, 2, pixels, PNG_FORMAT_LINEAR_RGB_ALPHA));
    image = pngDecodeImage(file);
    ASSERT_NE(image, nullptr);
    // Full and zero samples stay the same under any gamma curve, so these two checks hold although
    // the file is linear.
    EXPECT_EQ(imagePixel(image, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(imagePixel(image, 2, 0) >> 24, 0u);
    pngReleaseImage(image);
}

TEST_F(TempFolder, PngForOpenglIsPackedRgbaBottomRowFirst)
{
    std::string file = path("three.png");
    ASSERT_TRUE(writePng(file, 3, 2, {0xFF010203, 0xFF040506, 0xFF070809, 0x800A0B0C, 0x800D0E0F, 0x80101112}));
    int32_t width = 0, height = 0;
    pngFileSize(file, width, height);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    PngPixels pixels;
    ASSERT_TRUE(pngDecodeGlPixels(file, pixels));
    // The second row of the picture comes first, each word 0xAARRGGBB as the bytes R, G, B, A.
    // Rows follow each other without padding, 12 bytes each, where an Image of this width has a
    // pitch of 16.
    const unsigned char expected[] = {10, 11, 12, 0x80, 13, 14, 15, 0x80, 16, 17, 18, 0x80,
                                      1,  2,  3,  0xFF, 4,  5,  6,  0xFF, 7,  8,  9,  0xFF};
    EXPECT_EQ(memcmp(pixels.bytes, expected, sizeof expected), 0);
    pngReleaseGlPixels(pixels);
}

// Hostile PNG shapes tried here and by the fuzz target's seeds and their
// mutations: a file cut in half or after its header, a header declaring
// 65536 x 16 pixels (beyond the picture limits: refused before any
// allocation), text without the signature, an empty file, and a missing one.
TEST_F(TempFolder, DamagedPngsGiveNoPicture)
{
    std::string good = path("good.png");
    ASSERT_TRUE(writePng(good, 16, 16, std::vector<uint32_t>(256, 0xFF123456)));
    std::string bytes = readFile(good);
    // IHDR width is at 16; a huge size is refused before anything is allocated.
    std::string huge = bytes;
    // PNG numbers are big-endian: 00 01 00 00 is 65536. The height stays 16.
    huge[16] = 0x00;
    huge[17] = 0x01;
    huge[18] = 0x00;
    huge[19] = 0x00;
    // The first 33 bytes are the 8-byte signature and the whole 25-byte IHDR chunk, so that file
    // has a complete header and no picture data.
    struct { const char* name; std::string content; } cases[] = {
        {"truncated.png", bytes.substr(0, bytes.size() / 2)},
        {"header-only.png", bytes.substr(0, 33)},
        {"huge.png", huge},
        {"garbage.png", std::string(100, 'x')},
        {"empty.png", ""},
    };
    for (auto& c : cases) {
        writeFile(path(c.name), c.content);
        EXPECT_EQ(pngDecodeImage(path(c.name)), nullptr) << c.name;
        PngPixels pixels;
        EXPECT_FALSE(pngDecodeGlPixels(path(c.name), pixels)) << c.name;
    }
    // Both start at 1 so that the check shows the failed read setting them to 0, not merely
    // leaving them alone.
    int32_t width = 1, height = 1;
    pngFileSize(path("garbage.png"), width, height);
    EXPECT_EQ(width + height, 0);
    pngFileSize(path("missing.png"), width, height);
    EXPECT_EQ(width + height, 0);
}

TEST_F(TempFolder, BmpLoadsAtItsHeaderSize)
{
    std::vector<uint32_t> pixels;
    // The wrapping multiplication scatters the colours, so that a swapped row or column shows. The
    // shift leaves 24 bits, which keeps the alpha at 0xFF, the value the loader has to supply for
    // a file without alpha.
    for (int i = 0; i < 40 * 30; i++) pixels.push_back(0xFF000000u | uint32_t(i * 2654435761u >> 8));
    for (bool topDown : {false, true}) {
        std::string file = path(topDown ? "down.bmp" : "up.bmp");
        writeFile(file, bmp24(40, 30, pixels, topDown));
        Image* image = LOADBMP(file);
        ASSERT_NE(image, nullptr) << topDown;
        EXPECT_EQ(image->width, 40);
        EXPECT_EQ(image->height, 30);
        // The same words are expected for both row orders: the loader must always hand the picture
        // over with its top row first.
        EXPECT_EQ(imageWords(image), pixels) << topDown;
        releaseImage(image);
    }

    // Written and read back with alpha.
    Image* picture = imageFromRows({{0x80112233, 0xFF445566}, {0x00778899, 0xFFAABBCC}});
    std::string savedBytes;
    ASSERT_TRUE(bmpEncode(picture, savedBytes));
    writeFile(path("saved.bmp"), savedBytes);
    Image* back = LOADBMP(path("saved.bmp"));
    ASSERT_NE(back, nullptr);
    // One of the pixels has alpha 0 and another 0x80, so the saved file must carry the alpha and
    // the loader must not replace it with 0xFF.
    EXPECT_EQ(imageWords(back), imageWords(picture));
    releaseImage(picture);
    releaseImage(back);

    EXPECT_EQ(LOADBMP(path("missing.bmp")), nullptr);
    writeFile(path("short.bmp"), "BM12");
    EXPECT_EQ(LOADBMP(path("short.bmp")), nullptr);
    std::string absurd = bmp24(2, 2, {0, 0, 0, 0}, false);
    absurd[21] = 0x7F;   // width 0x7F000002
    writeFile(path("absurd.bmp"), absurd);
    EXPECT_EQ(LOADBMP(path("absurd.bmp")), nullptr);
}

// A picture is doubled when both the call's scale flag and engine.textureScaler are set and the
// result still fits: 64 x 32 becomes 128 x 64, while the 2048 wide picture would need 4096 and is
// loaded at its own size with a warning.
TEST_F(PngLoading, DoublingFollowsTheScaleFlagAndTheTextureSize)
{
    std::string small = gradientPng(64, 32);
    std::string wide = gradientPng(2048, 16);
    struct { std::string file; int32_t scale, scaler; uint32_t width, height; int32_t slotScale; bool warning; } cases[] = {
        {small, 1, 1, 128, 64, 2, false},
        {small, 0, 1, 64, 32, 1, true},
        {small, 1, 0, 64, 32, 1, false},
        {wide, 1, 1, 2048, 16, 1, true},
    };
    for (auto& c : cases) {
        engine.textureScaler = c.scaler;
        int32_t texture = 0;
        LogCapture log(true);
        ZENT_LOADTEXTUREPNG(texture, c.file, c.scale, 0);
        ASSERT_EQ(texture, 1);
        const TEXTURE& slot = textures[1];
        EXPECT_EQ(slot.width, c.width);
        EXPECT_EQ(slot.height, c.height);
        EXPECT_EQ(slot.scale, c.slotScale);
        EXPECT_EQ(slot.lastFrame, 1);
        EXPECT_EQ(slot.frameWidth, c.width);
        EXPECT_EQ(slot.imagedata, nullptr);
        // The warning is expected where the row's warning and scale are both non-zero, so the
        // second row, with a scale of 0, expects none.
        EXPECT_EQ(log.text().find("WARNING : Could not scale texture due to max. texture size!") != std::string::npos,
                  c.warning && c.scale)
            << c.width;
        EXPECT_NE(log.text().find(c.file + " is png"), std::string::npos);
        // Frees slot 1 again, which the next case relies on when it expects to be given that slot.
        ZENT_DELETETEXTURE(texture);
    }
}

TEST_F(PngLoading, ColourKeyTurnsExactlyThatColourTransparent)
{
    std::string file = path("keyed.png");
    ASSERT_TRUE(writePng(file, 2, 2, {0xFFFF00FF, 0xFEFF00FF, 0xFF00FF00, 0xFFFF00FF}));
    int32_t texture = 0;
    // With a scale of 0 the picture is not doubled, so the four texels read back are the four
    // pixels of the file.
    ZENT_LOADTEXTUREPNG(texture, file, 0, 0xFFFF00FF);
    int width = 0, height = 0;
    // Matching pixels become 0, colour and alpha both, and the one that differs from the key by a
    // single step of alpha is kept.
    EXPECT_EQ(readTexture(textures[texture].glName, width, height),
              (std::vector<uint32_t>{0, 0xFEFF00FF, 0xFF00FF00, 0}));
}

TEST_F(PngLoading, SlotsAreTakenOrReused)
{
    std::string file = gradientPng(8, 8);
    int32_t first = 0, second = 0;
    ZENT_LOADTEXTUREPNG(first, file, 0, 0);
    ZENT_LOADTEXTUREPNG(second, file, 0, 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // A variable of 0 asks for a new slot; one that already holds a slot number has that slot
    // loaded again. Both loaders must do so.
    ZENT_LOADTEXTUREPNG(first, file, 0, 0);
    ZENT_LOADTEXTUREPNG2(second, file);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // The next free slot is still 3, so the two reloads took no further slot.
    EXPECT_EQ(ZENT_FREETEXTURE(), 3);
}

TEST_F(PngLoading, MissingAndDamagedFiles)
{
    int32_t texture = 0;
    {
        LogCapture log(false);
        ZENT_LOADTEXTUREPNG(texture, path("none.png"), 0, 0);
        EXPECT_EQ(log.text(), "ERROR : could not load file '" + path("none.png") + "'\n");
        EXPECT_EQ(texture, 0);
    }
    // The signature is correct and what follows is not, so the file passes for a PNG and fails in
    // the decoding.
    writeFile(path("bad.png"), "\x89PNG\r\n\x1a\nrubbish");
    {
        LogCapture log(false);
        ZENT_LOADTEXTUREPNG(texture, path("bad.png"), 1, 0);
        EXPECT_EQ(log.text(), "");
        // The slot holds an empty texture object and no picture.
        EXPECT_EQ(texture, 1);
        EXPECT_GE(textures[1].glName, 0);
        EXPECT_EQ(textures[1].width, 0u);
        EXPECT_EQ(textures[1].imagedata, nullptr);
    }
    {
        LogCapture log(false);
        int32_t other = 0;
        ZENT_LOADTEXTUREPNG2(other, path("none.png"));
        EXPECT_EQ(log.text(), "PNG : error loading " + path("none.png") + "\n");
        // Unlike the first loader, which left its variable at 0 for a missing file, this one takes
        // a slot all the same and marks it with a glName of -1. Slot 1 is still in use, so it gets
        // 2.
        EXPECT_EQ(other, 2);
        EXPECT_EQ(textures[2].glName, -1);
        // Loading the damaged file into slot 1 empties it first.
        ZENT_LOADTEXTUREPNG2(texture, path("bad.png"));
        EXPECT_EQ(textures[1].glName, -1);
    }
}

TEST_F(PngLoading, SecondLoaderStoresRowsTheOtherWayUp)
{
    std::string file = gradientPng(4, 4);
    int32_t engineRows = 0, openglRows = 0;
    ZENT_LOADTEXTUREPNG(engineRows, file, 0, 0);
    ZENT_LOADTEXTUREPNG2(openglRows, file);
    EXPECT_EQ(textures[openglRows].lastFrame, 1);
    EXPECT_EQ(texParameter(textures[openglRows].glName, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(texParameter(textures[openglRows].glName, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    int width = 0, height = 0;
    std::vector<uint32_t> upright = readTexture(textures[engineRows].glName, width, height);
    std::vector<uint32_t> flipped = readTexture(textures[openglRows].glName, width, height);
    ASSERT_EQ(upright.size(), 16u);
    ASSERT_EQ(flipped.size(), 16u);
    for (int y = 0; y < 4; y++) {
        // Row y of one texture must be row 3 - y of the other. The columns are not mirrored.
        for (int x = 0; x < 4; x++) EXPECT_EQ(flipped[size_t(3 - y) * 4 + x], upright[size_t(y) * 4 + x]);
    }
    // The loop would also pass with both textures upside down. This pins the direction: the top
    // left pixel has no green or blue, while the bottom left one would be 0xFF000003.
    EXPECT_EQ(upright[0], 0xFF000000u);   // texture row 0 is the picture's top row
}

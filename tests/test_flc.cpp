// The FLC decoder on hand-built files (every chunk type, the ring frame, the
// palette's life, damaged files), the sprite-sheet loaders and the player.
//
// Hostile shapes tried (each must decode in bounded time with no access
// outside the frame buffer or the file; ASan and the fuzz target check the
// same shapes and their mutations):
//   header width or height 0, above 4096, or a power-of-two frame buffer
//     above 2048 x 2048 pixels            -> refused like a wrong magic number
//   65535 frames in a file of one frame  -> 65536 frames delivered, then none
//   frame size 0 or below its header     -> the next frame starts 16 bytes on
//   65535 chunks of size 0, unknown type -> the frame's chunk list ends
//   chunk or frame size past the file    -> reads deliver nothing from there
//   line delta starting at line 65535, 65535 lines, skips past the width
//   word delta line skips of +16384 and columns pushed past the width
//   byte runs of count 0 that never advance the column
//   palette packets that run past entry 255
//   a truncated copy chunk               -> decoding stops where the data ends
#include <gtest/gtest.h>

#include <chrono>

#include "engine/graphics/flc.h"
#include "engine/graphics/texture.h"
#include "engine/platform/window.h"
#include "flc_writer.h"
#include "gl_context.h"
#include "picture_support.h"
#include "test_support.h"

using namespace flcwriter;

namespace {

const std::vector<Rgb> testPalette = {{0, 0, 0},     {255, 0, 0},     {0, 255, 0},     {0, 0, 255},
                                      {255, 255, 255}, {255, 0, 255}, {16, 32, 48}};

uint32_t colour(int index)
{
    const Rgb& c = testPalette[size_t(index)];
    return 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

Bytes paletteOfTest() { return paletteChunk({{0, testPalette}}); }

// The pixels of the frame buffer's frame area.
std::vector<uint32_t> frameWords(const Image* frame)
{
    std::vector<uint32_t> words;
    for (int32_t y = 0; y < flcHeader().height; y++) {
        for (int32_t x = 0; x < flcHeader().width; x++) words.push_back(imagePixel(frame, x, y));
    }
    return words;
}

std::vector<uint32_t> wordsOf(const Bytes& indices)
{
    std::vector<uint32_t> words;
    for (uint8_t index : indices) words.push_back(colour(index));
    return words;
}

class FlcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetPictureSettings();
        engine.openglRenderer = 0;
        createTextureTable();
        flcResetPalette();
        flcOpenglLayout = 0;
        flcTransparentZero = 0;
        folder = makeTempDir();
    }
    void TearDown() override
    {
        flcClose();
        ZENT_DELETETEXTURE(-1);
        removeTree(folder);
    }
    std::string write(const std::string& name, const std::string& content)
    {
        std::string path = folder + "/" + name;
        writeFile(path, content);
        return path;
    }
    // Every frame the decoder delivers for the file.
    std::vector<std::vector<uint32_t>> decodeAll(const std::string& path)
    {
        std::vector<std::vector<uint32_t>> frames;
        FLCOPEN(path);
        while (Image* frame = FLCRENDERNEXTFRAME()) frames.push_back(frameWords(frame));
        return frames;
    }
    std::string folder;
};

class FlcSheetTest : public GlContextTest {
protected:
    void SetUp() override
    {
        GlContextTest::SetUp();
        resetPictureSettings();
        createTextureTable();
        flcResetPalette();
        folder = makeTempDir();
    }
    void TearDown() override
    {
        flcClose();
        ZENT_DELETETEXTURE(-1);
        removeTree(folder);
    }
    std::string write(const std::string& name, const std::string& content)
    {
        std::string path = folder + "/" + name;
        writeFile(path, content);
        return path;
    }
    std::string folder;
};

// Frames of one flat colour each: frame i (from 1) has index i + 1, with a
// corner pixel of index 0.
std::vector<Bytes> flatFrames(int width, int height, int count)
{
    std::vector<Bytes> frames;
    for (int i = 1; i <= count; i++) {
        Bytes picture(size_t(width) * height, uint8_t(1 + i % 6));
        picture[0] = 0;
        frames.push_back(picture);
    }
    return frames;
}

std::vector<Rgb> paletteOf(int count)
{
    std::vector<Rgb> palette = testPalette;
    while (int(palette.size()) < count) palette.push_back({uint8_t(palette.size()), 100, 200});
    return palette;
}

}  // namespace

TEST_F(FlcTest, PaletteChunks)
{
    const Rgb a{10, 20, 30}, b{40, 50, 60}, c{70, 80, 90};
    std::string eight = file(2, 2, 1, {frame({paletteChunk({{1, {a, b}}, {2, {c}}})})});
    decodeAll(write("eight.flc", eight));
    EXPECT_EQ(flcPaletteEntry(0), 0u);
    EXPECT_EQ(flcPaletteEntry(1), 0xFF0A141Eu);
    EXPECT_EQ(flcPaletteEntry(2), 0xFF28323Cu);
    EXPECT_EQ(flcPaletteEntry(5), 0xFF46505Au);

    // 64 levels are widened so that 63 is full strength; a count of 0 means
    // 256 colours. OpenGL layout stores red and blue the other way round, and
    // transparent colour 0 clears entry 0 after the chunk.
    std::vector<Rgb> all(256, Rgb{63, 32, 1});
    flcOpenglLayout = 1;
    flcTransparentZero = 1;
    decodeAll(write("six.flc", file(2, 2, 1, {frame({paletteChunk({{0, all}}, true)})})));
    EXPECT_EQ(flcPaletteEntry(0), 0u);
    EXPECT_EQ(flcPaletteEntry(1), 0xFF0482FFu);
    EXPECT_EQ(flcPaletteEntry(255), 0xFF0482FFu);

    // Packets running past entry 255 drop the colours beyond it.
    decodeAll(write("past.flc", file(2, 2, 1, {frame({paletteChunk({{250, std::vector<Rgb>(20, a)}})})})));
    EXPECT_EQ(flcPaletteEntry(255), 0xFF1E140Au);
}

TEST_F(FlcTest, EveryFrameChunkType)
{
    // 4 x 4 frames; each case decodes frame 1 (palette + the chunk).
    Bytes copy = {1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6, 0, 1, 2};

    Bytes run;   // type 15: per line a dropped count byte, then packets
    for (const Bytes& line : {Bytes{0xFE, 1, 2, 2, 3}, Bytes{4, 4}, Bytes{0xFC, 5, 6, 5, 6}, Bytes{1, 1, 0xFD, 2, 3, 4}}) {
        put8(run, 9);
        append(run, line);
    }
    put8(run, 0);

    Bytes delta;   // type 12: from line 1, two lines
    put16(delta, 1);
    put16(delta, 2);
    append(delta, {2, 1, 2, 5, 6, 0, 0xFF, 3});   // skip 1, copy 5 6; skip 0, repeat 3 once
    append(delta, {1, 2, 0xFE, 4});                // skip 2, repeat 4 twice
    put8(delta, 0);

    Bytes words;   // type 7: two lines carry packets
    put16(words, 2);
    put16(words, 0x8000 | 4);   // last pixel of line 0: index 4
    put16(words, 0x4000);       // top bits 01: ignored
    put16(words, 1);            // one packet
    append(words, {0, 1, 1, 2});   // skip 0, one pair 1 2
    put16(words, 0xFFFE);       // skip two lines: line 0 + 1 -> 3
    put16(words, 1);
    append(words, {1, 0xFF, 3, 6});   // skip 1, pair 3 6 once

    const uint32_t k = 0, B = 0xFF000000u;
    auto c = colour;
    struct { const char* name; Bytes chunk; std::vector<uint32_t> expected; } cases[] = {
        {"black", blackChunk(), std::vector<uint32_t>(16, B)},
        {"copy", copyChunk(copy), wordsOf(copy)},
        {"byte run", chunk(15, run), {c(1), c(2), c(3), c(3), c(4), c(4), c(4), c(4),
                                      c(5), c(6), c(5), c(6), c(1), c(2), c(3), c(4)}},
        {"line delta", chunk(12, delta), {k, k, k, k, k, c(5), c(6), c(3), k, k, c(4), c(4), k, k, k, k}},
        {"word delta", chunk(7, words), {c(1), c(2), k, c(4), k, k, k, k, k, k, k, k, k, c(3), c(6), k}},
    };
    for (auto& cs : cases) {
        flcResetPalette();
        auto frames = decodeAll(write("chunk.flc", file(4, 4, 1, {frame({paletteOfTest(), cs.chunk})})));
        ASSERT_EQ(frames.size(), 2u) << cs.name;
        EXPECT_EQ(frames[0], cs.expected) << cs.name;
    }
}

TEST_F(FlcTest, AnimationEndsWithTheRingFrame)
{
    // Odd width: the word deltas use the last-pixel opcode.
    const int width = 5, height = 4;
    std::vector<Bytes> pictures;
    for (int f = 0; f < 3; f++) {
        Bytes picture;
        for (int i = 0; i < width * height; i++) picture.push_back(uint8_t((i * 7 + f * 3) % 7));
        pictures.push_back(picture);
    }
    std::string path = write("anim.flc", animation(width, height, testPalette, pictures));
    FLCOPEN(path);
    ASSERT_TRUE(flcIsOpen());
    EXPECT_EQ(flcHeader().frames, 3);
    for (int f = 0; f < 4; f++) {
        Image* frame = FLCRENDERNEXTFRAME();
        ASSERT_NE(frame, nullptr) << f;
        EXPECT_EQ(frameWords(frame), wordsOf(pictures[size_t(f % 3)])) << f;
    }
    EXPECT_EQ(FLCRENDERNEXTFRAME(), nullptr);
    EXPECT_FALSE(flcIsOpen());
    EXPECT_EQ(FLCRENDERNEXTFRAME(), nullptr);
}

TEST_F(FlcTest, PrefixBlocksAndUnknownChunksAreSkipped)
{
    Bytes picture = {1, 2, 3, 4};
    std::string path = write("prefix.flc", file(2, 2, 1, {
        frame({chunk(18, Bytes(40, 0xAB))}, 0xF100),
        frame({chunk(31, {16, 16, 16, 16, 16}), paletteOfTest(), chunk(99, Bytes(3, 7)), copyChunk(picture)}),
        frame({}),
    }));
    auto frames = decodeAll(path);
    // The prefix block counts as a delivered frame of its own.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], wordsOf(picture));
}

TEST_F(FlcTest, PaletteIsKeptFromFileToFile)
{
    decodeAll(write("first.flc", file(2, 1, 1, {frame({paletteOfTest()})})));
    auto frames = decodeAll(write("second.flc", file(2, 1, 1, {frame({copyChunk({3, 6})})})));
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0], (std::vector<uint32_t>{colour(3), colour(6)}));
}

TEST_F(FlcTest, RefusedFilesLeaveTheDecoderClosed)
{
    struct { const char* name; int width, height; uint16_t magic; bool opengl; } cases[] = {
        {"magic", 4, 4, 0x1234, false}, {"zero width", 0, 4, 0xAF12, false}, {"zero height", 4, 0, 0xAF11, false},
        {"too wide", 5000, 2, 0xAF12, false}, {"too many pixels", 3000, 1500, 0xAF12, false},
        {"too many padded pixels", 1100, 2049, 0xAF12, true},   // 2048 x 4096 once padded
    };
    for (auto& c : cases) {
        flcOpenglLayout = c.opengl;
        FLCOPEN(write("refused.flc", file(c.width, c.height, 3, {frame({paletteOfTest()})}, c.magic)));
        EXPECT_FALSE(flcIsOpen()) << c.name;
        EXPECT_EQ(FLCRENDERNEXTFRAME(), nullptr) << c.name;
        EXPECT_EQ(flcHeader().frames, 0) << c.name;
    }
    FLCOPEN(folder + "/missing.flc");
    EXPECT_FALSE(flcIsOpen());
    // The largest accepted sizes open.
    flcOpenglLayout = 0;
    FLCOPEN(write("wide.flc", file(4096, 1, 1, {})));
    EXPECT_TRUE(flcIsOpen());
    FLCOPEN(write("full.flc", file(1920, 1080, 1, {})));
    EXPECT_TRUE(flcIsOpen());
}

TEST_F(FlcTest, DamagedFilesDecodeInBoundedTime)
{
    Bytes zeroChunks(65535 * 6, 0);   // chunks of size 0 and type 0
    Bytes farDelta;
    put16(farDelta, 65535);
    put16(farDelta, 65535);
    for (int i = 0; i < 100; i++) append(farDelta, {1, 255, 0x81, 2});
    Bytes farWords;
    put16(farWords, 65535);
    for (int i = 0; i < 50; i++) {
        put16(farWords, 0xC000);   // 16384 lines on
        put16(farWords, 2);
        append(farWords, {250, 127, 1, 2, 250, 0x81, 3, 4});
    }
    Bytes zeroRuns(5000, 0);
    Bytes shortCopy(10, 3);

    // `claimed` is the header's count; a file gives one frame more (the ring
    // frame), but never more than its bytes can hold at 16 bytes a frame.
    struct { const char* name; std::string content; size_t claimed; } cases[] = {
        {"65535 frames, one stored", file(8, 8, 65535, {frame({paletteOfTest(), blackChunk()})}), 65535},
        {"frame size 0", [] {
             Bytes f = frame({paletteOfTest(), blackChunk()});
             f[0] = f[1] = f[2] = f[3] = 0;
             std::vector<Bytes> blocks(40, f);
             return file(8, 8, 60000, blocks);
         }(), 60000},
        {"zero-size chunks", file(8, 8, 2, {[&] {
             Bytes f = frame({});
             f[6] = f[7] = 0xFF;
             append(f, zeroChunks);
             return f;
         }()}), 2},
        {"frame size past the end", [] {
             Bytes f = frame({paletteOfTest(), blackChunk()});
             f[3] = 0x7F;
             return file(8, 8, 5, {f});
         }(), 5},
        {"far line delta", file(8, 8, 1, {frame({chunk(12, farDelta)})}), 1},
        {"far word delta", file(8, 8, 1, {frame({chunk(7, farWords)})}), 1},
        {"zero runs", file(8, 8, 1, {frame({chunk(15, zeroRuns)})}), 1},
        {"short copy", file(8, 8, 1, {frame({paletteOfTest(), chunk(16, shortCopy)})}), 1},
    };
    for (auto& c : cases) {
        std::string path = write("damaged.flc", c.content);
        const size_t held = (c.content.size() - 128) / 16;
        EXPECT_EQ(decodeAll(path).size(), std::min(c.claimed, held) + 1) << c.name;
        // The truncated file keeps what it held.
        if (std::string(c.name) == "short copy") {
            FLCOPEN(path);
            Image* frame = FLCRENDERNEXTFRAME();
            EXPECT_EQ(imagePixel(frame, 1, 1), colour(3));
            EXPECT_EQ(imagePixel(frame, 2, 1), 0u);
            flcClose();
        }
    }
    // The same in OpenGL layout, where the frame buffer is wider than the frame.
    flcOpenglLayout = 1;
    EXPECT_EQ(decodeAll(write("gl.flc", file(5, 3, 1, {frame({chunk(12, farDelta), chunk(7, farWords)})}))).size(), 2u);
}

TEST(FlcSheets, AutomaticSheetSize)
{
    struct { int64_t width, height, frames, limit; bool rows; int64_t sheetWidth, sheetHeight; } cases[] = {
        {32, 32, 10, 2048, true, 512, 32},    // 352 fits, rounded up
        {32, 32, 10, 256, true, 256, 64},     // 176 x 64, rounded up
        {32, 32, 10, 1024, true, 512, 32},    // the scaler's halved limit of 2048
        {32, 32, 10, 256, false, 352, 32},    // software mode: one row as it is
        {24, 16, 3, 2048, true, 128, 16},
        {32, 32, 100, 256, true, 256, 512},   // 404 x 256 -> 202 x 512; taller than the limit
        {32, 32, 10, 0, true, 0, 32768},      // no limit probed: the width halves to nothing
    };
    for (auto& c : cases) {
        int64_t width = 0, height = 0;
        flcSheetSize(c.width, c.height, c.frames, c.limit, c.rows, width, height);
        EXPECT_EQ(width, c.sheetWidth) << c.frames << " " << c.limit;
        EXPECT_EQ(height, c.sheetHeight) << c.frames << " " << c.limit;
    }
}

TEST_F(FlcTest, SoftwareSheetHoldsTheFramesAfterTheFirst)
{
    // Ten frames of their own colours: cell n is frame n + 2, the last cell
    // the ring frame, which shows frame 1 again.
    std::vector<Rgb> palette = paletteOf(16);
    std::vector<Bytes> pictures;
    for (int f = 0; f < 10; f++) {
        Bytes picture(32 * 32, uint8_t(5 + f));
        picture[33] = 0;
        pictures.push_back(picture);
    }
    std::string path = write("ten.flc", animation(32, 32, palette, pictures));
    int32_t texture = 0, lastFrame = 0;
    ZENT_LOADSPRITEFLC(texture, path, lastFrame);
    ASSERT_EQ(texture, 1);
    const TEXTURE& slot = textures[1];
    EXPECT_EQ(lastFrame, 9);
    EXPECT_EQ(slot.lastFrame, 9);
    EXPECT_EQ(slot.width, 352u);
    EXPECT_EQ(slot.columns, 10u);
    ASSERT_NE(slot.imagedata, nullptr);
    ASSERT_NE(slot.tmpimage, nullptr);
    EXPECT_EQ(slot.tmpimage->width, 32);
    for (int cell = 0; cell < 10; cell++) {
        int source = (cell + 1) % 10;
        const Rgb& c = palette[size_t(5 + source)];
        EXPECT_EQ(imagePixel(slot.imagedata, cell * 32 + 5, 5), 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b)
            << cell;
        // Transparent colour 0 is switched on for sheets.
        EXPECT_EQ(imagePixel(slot.imagedata, cell * 32 + 1, 1), 0u) << cell;
    }
    // The sheet has room for frames + 1 cells; the last stays empty.
    EXPECT_EQ(imagePixel(slot.imagedata, 330, 10), 0u);

    // Loaded again into the same variable: one slot, no picture left behind.
    ZENT_LOADSPRITEFLC(texture, path, lastFrame);
    EXPECT_EQ(texture, 1);
    EXPECT_EQ(ZENT_FREETEXTURE(), 2);
}

TEST_F(FlcTest, SheetLoadersOnMissingWrongAndHugeFiles)
{
    int32_t texture = 0, lastFrame = 5;
    {
        LogCapture log(false);
        ZENT_LOADSPRITEFLC(texture, folder + "/missing.flc", lastFrame);
        EXPECT_EQ(log.text(), "");
        EXPECT_EQ(texture, 0);
        EXPECT_EQ(lastFrame, 5);
    }
    ZENT_LOADSPRITEFLC(texture, write("wrong.flc", file(8, 8, 4, {}, 0x1234)), lastFrame);
    EXPECT_EQ(texture, 1);
    EXPECT_EQ(lastFrame, -1);
    EXPECT_EQ(textures[1].lastFrame, -1);
    {
        LogCapture log(false);
        int32_t huge = 0;
        engine.openglRenderer = 0;
        // Room for every frame it claims, so that the count stands.
        std::vector<Bytes> emptyFrames(65536, frame({}));
        ZENT_LOADSPRITEFLC(huge, write("huge.flc", file(4096, 512, 65535, emptyFrames)), lastFrame);
        EXPECT_NE(log.text().find("FLC : "), std::string::npos);
        EXPECT_NE(log.text().find("is too large"), std::string::npos);
        EXPECT_EQ(textures[huge].imagedata, nullptr);
        EXPECT_EQ(textures[huge].lastFrame, -1);
        EXPECT_FALSE(flcIsOpen());
    }
    EXPECT_EQ(FLCLOADSPRITE(folder + "/missing.flc", -1, 10), nullptr);
    Image* empty = FLCLOADSPRITE(folder + "/missing.flc", 16, 8);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(imageWords(empty), std::vector<uint32_t>(128, 0));
    releaseImage(empty);
}

// A frame count beyond what the file can hold (every frame takes at least
// its 16-byte header) is cut to that before anything is sized by it: a tiny
// file must not build a sheet for thousands of frames.
TEST_F(FlcTest, FrameCountIsBoundByTheFileSize)
{
    struct {
        const char* name;
        int width, height, claimed, present;   // frames claimed by the header, empty frames in the file
        int expectedFrames;
    } cases[] = {
        {"claims 65535 in 1.4 KB", 32, 32, 65535, 80, 80},
        {"claims 65535, header only", 32, 32, 65535, 0, 0},
        {"claims 1000 of 64 x 64", 64, 64, 1000, 3, 3},
        {"honest count", 32, 32, 10, 11, 10},
    };
    engine.openglRenderer = 0;
    for (const auto& c : cases) {
        const std::string path =
            write("claim.flc", file(c.width, c.height, c.claimed, std::vector<Bytes>(size_t(c.present), frame({}))));
        FLCOPEN(path);
        EXPECT_EQ(flcHeader().frames, c.expectedFrames) << c.name;
        flcClose();

        LogCapture log(false);
        int32_t texture = 0, lastFrame = 0;
        ZENT_LOADSPRITEFLC(texture, path, lastFrame);
        ASSERT_GT(texture, 0) << c.name;
        const TEXTURE& slot = textures[texture];
        EXPECT_EQ(lastFrame, c.expectedFrames - 1) << c.name;
        // Cells for the frames and the ring frame, each side at most doubled
        // to a power of two.
        const uint64_t cells = uint64_t(c.expectedFrames) + 1;
        EXPECT_LE(uint64_t(slot.width) * slot.height, 4 * cells * uint64_t(c.width) * uint64_t(c.height)) << c.name;
        if (c.claimed != c.expectedFrames) {
            EXPECT_NE(log.text().find("FLC : "), std::string::npos) << c.name;
        }
        ZENT_DELETETEXTURE(texture);
    }
}

TEST_F(FlcTest, GivenSizeSheetWrapsEarlyAndKeepsMaskPixels)
{
    // Frames of 32 x 32 on a 64-wide sheet: 32 + 32 >= 64, one frame per row.
    std::vector<Bytes> pictures = flatFrames(32, 32, 3);
    pictures[2][40] = 5;   // index 5 is the mask colour
    std::string path = write("three.flc", animation(32, 32, testPalette, pictures));
    Image* sheet = FLCLOADSPRITE(path, 64, 128);
    ASSERT_NE(sheet, nullptr);
    // Rows 0, 1 and 2 hold frames 2, 3 and the ring frame; row 3 stays empty.
    EXPECT_EQ(imagePixel(sheet, 5, 5), colour(3));
    EXPECT_EQ(imagePixel(sheet, 5, 37), colour(4));
    EXPECT_EQ(imagePixel(sheet, 5, 69), colour(2));
    EXPECT_EQ(imagePixel(sheet, 8, 33), 0u);   // the mask pixel left the sheet alone
    EXPECT_EQ(imagePixel(sheet, 40, 5), 0u);
    EXPECT_EQ(imagePixel(sheet, 5, 101), 0u);
    releaseImage(sheet);

    int32_t texture = 0;
    LogCapture log(true);
    ZENT_LOADSPRITEFLC2(texture, path, 64, 128);
    const TEXTURE& slot = textures[texture];
    EXPECT_EQ(slot.columns, 1u);
    EXPECT_EQ(slot.rows, 4u);
    EXPECT_EQ(slot.lastFrame, 2);
    EXPECT_EQ(slot.frameWidth, 32u);
    EXPECT_DOUBLE_EQ(slot.uStep, 0.5);
    EXPECT_DOUBLE_EQ(slot.vStep, 0.25);
    ASSERT_NE(slot.imagedata, nullptr);
    EXPECT_EQ(imagePixel(slot.imagedata, 5, 37), colour(4));
    EXPECT_NE(log.text().find("FLC : loaded " + path + " as texture 1. Last frame is 2."), std::string::npos);
}

TEST_F(FlcSheetTest, SheetLayoutsOfTenFrames)
{
    std::vector<Bytes> pictures = flatFrames(32, 32, 10);
    std::string path = write("ten.flc", animation(32, 32, paletteOf(16), pictures));
    struct { int32_t maxSize, scaler; uint32_t width, height, columns, rows, frameWidth; int32_t scale; double uStep, vStep; const char* line; } cases[] = {
        {2048, 0, 512, 32, 10, 1, 32, 1, 0.0625, 1.0, " : 512 x 32 : last frame = 9."},
        {256, 0, 256, 64, 8, 2, 32, 1, 0.125, 0.5, " : 256 x 64 : last frame = 9."},
        {2048, 1, 1024, 64, 10, 1, 64, 2, 0.0625, 1.0, " : 512 x 32 : last frame = 9."},
    };
    for (auto& c : cases) {
        engine.maxTextureSize = c.maxSize;
        engine.textureScaler = c.scaler;
        int32_t texture = 0, lastFrame = 0;
        LogCapture log(true);
        ZENT_LOADSPRITEFLC(texture, path, lastFrame);
        ASSERT_EQ(texture, 1);
        const TEXTURE& slot = textures[1];
        EXPECT_EQ(lastFrame, 9);
        EXPECT_EQ(slot.lastFrame, 9);
        EXPECT_EQ(slot.width, c.width) << c.maxSize;
        EXPECT_EQ(slot.height, c.height) << c.maxSize;
        EXPECT_EQ(slot.columns, c.columns) << c.maxSize;
        EXPECT_EQ(slot.rows, c.rows) << c.maxSize;
        EXPECT_EQ(slot.frameWidth, c.frameWidth);
        EXPECT_EQ(slot.frameHeight, c.frameWidth);
        EXPECT_EQ(slot.scale, c.scale);
        EXPECT_DOUBLE_EQ(slot.uStep, c.uStep);
        EXPECT_DOUBLE_EQ(slot.vStep, c.vStep);
        EXPECT_EQ(slot.imagedata, nullptr);
        EXPECT_NE(log.text().find("FLC : " + path + " tex = 1" + c.line), std::string::npos) << log.text();
        int width = 0, height = 0;
        std::vector<uint32_t> texels = readTexture(slot.glName, width, height);
        EXPECT_EQ(uint32_t(width), c.width);
        EXPECT_EQ(uint32_t(height), c.height);
        if (c.scale == 1) {
            // Cell 8 of the 256-wide sheet starts the second row.
            uint32_t x = 8 % c.columns * 32 + 10, y = 8 / c.columns * 32 + 10;
            EXPECT_EQ(texels[size_t(y) * width + x], colour(1 + 10 % 6)) << c.maxSize;
        }
        ZENT_DELETETEXTURE(texture);
    }
}

TEST_F(FlcSheetTest, DoubledSheetOfOddFrames)
{
    engine.textureScaler = 1;
    std::string path = write("odd.flc", animation(24, 16, testPalette, flatFrames(24, 16, 3)));
    int32_t texture = 0, lastFrame = 0;
    ZENT_LOADSPRITEFLC(texture, path, lastFrame);
    const TEXTURE& slot = textures[texture];
    EXPECT_EQ(slot.frameWidth, 48u);
    EXPECT_EQ(slot.frameHeight, 32u);
    EXPECT_EQ(slot.scale, 2);
    EXPECT_EQ(slot.width, 256u);

    // Too large to double: the warning, and the sheet at its own size.
    engine.maxTextureSize = 64;
    LogCapture log(true);
    ZENT_LOADSPRITEFLC(texture, path, lastFrame);
    EXPECT_EQ(slot.scale, 1);
    EXPECT_EQ(slot.frameWidth, 24u);
    EXPECT_NE(log.text().find("WARNING : Could not scale texture due to max. texture size!"), std::string::npos);
}

namespace {

std::vector<std::vector<uint32_t>> shownFrames;

// What the window is about to show, rows from the top.
void captureScreen(const Image*)
{
    const int width = GlContextTest::windowWidth, height = GlContextTest::windowHeight;
    std::vector<uint32_t> bottomUp(size_t(width) * height), screen(size_t(width) * height);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) screen[size_t(y) * width + x] = bottomUp[size_t(height - 1 - y) * width + x] | 0xFF000000u;
    }
    shownFrames.push_back(screen);
}

// The player on the engine's own window: an OpenGL screen of 320 x 200, or
// a software one with two pages.
class FlcPlayer : public ::testing::Test {
protected:
    void open(bool opengl)
    {
        resetPictureSettings();
        engine.openglRenderer = opengl ? 1 : 0;
        engine.screenWidth = GlContextTest::windowWidth;
        engine.screenHeight = GlContextTest::windowHeight;
        bool opened = windowOpen(engine.screenWidth, engine.screenHeight, 32, opengl ? 1 : 2,
                                 opengl ? screenFlagOpenGL : 0, 0);
        if (!opened) GTEST_SKIP() << "no display for a window";
        if (!opengl) windowSetPages(1, 0);
        // Events of the window's opening (focus, pointer) are not the test's.
        windowProcessEvents();
        while (windowTakeEvent() != WindowEvent::Empty) {
        }
        while (!windowReadKey().empty()) {
        }
        folder = makeTempDir();
        path = folder + "/play.flc";
        writeFile(path, animation(8, 4, testPalette, flatFrames(8, 4, 3)));
        shownFrames.clear();
    }
    void TearDown() override
    {
        flcFrameShown = nullptr;
        if (!folder.empty()) removeTree(folder);
    }
    std::string folder, path;
};

void pushEvent(uint32_t type, SDL_Scancode key = SDL_SCANCODE_UNKNOWN)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = key;
    SDL_PushEvent(&event);
}

}  // namespace

TEST_F(FlcPlayer, ShowsEveryFrameButTheFirstOfEachRound)
{
    open(true);
    if (IsSkipped()) return;
    flcFrameShown = captureScreen;
    // Keys pressed before and during the playback are read and dropped at its end.
    pushEvent(SDL_KEYDOWN, SDL_SCANCODE_A);
    pushEvent(SDL_KEYDOWN, SDL_SCANCODE_B);
    LogCapture log(true);
    auto started = std::chrono::steady_clock::now();
    FLCPLAY(100, 50, 2.0f, 2.0f, path, 2, 10.0, 0, 0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // Each round delivers 3 frames and the ring frame, then none: 5 paced steps.
    EXPECT_GE(seconds, 2 * 5 * 0.010);
    ASSERT_EQ(shownFrames.size(), 6u);
    const int expected[] = {3, 4, 2};
    for (size_t i = 0; i < 6; i++) {
        const std::vector<uint32_t>& screen = shownFrames[i];
        EXPECT_EQ(screen[size_t(50 + 7) * 320 + 100 + 15], colour(expected[i % 3])) << i;
        EXPECT_EQ(screen[size_t(50 + 1) * 320 + 100 + 1], colour(0)) << i;      // index 0 stays opaque black
        EXPECT_EQ(screen[size_t(50 + 9) * 320 + 100 + 17], 0xFF000000u) << i;   // outside the zoomed frame
    }
    EXPECT_EQ(windowReadKey(), "");
    EXPECT_NE(log.text().find("DEBUG:        FLC res:8X4\n"), std::string::npos);
    EXPECT_FALSE(flcIsOpen());
}

TEST_F(FlcPlayer, CloseRequestStopsAnInterruptiblePlayback)
{
    open(true);
    if (IsSkipped()) return;
    flcFrameShown = captureScreen;
    pushEvent(SDL_QUIT);
    FLCPLAY(0, 0, 1, 1, path, 3, 0, 0, 1);
    EXPECT_EQ(shownFrames.size(), 0u);   // stopped at the poll after the first frame
    EXPECT_FALSE(flcIsOpen());
}

TEST_F(FlcPlayer, SoftwareScreenShowsTheFrames)
{
    open(false);
    if (IsSkipped()) return;
    int shown = 0;
    static int* counter = nullptr;
    counter = &shown;
    flcFrameShown = [](const Image*) { (*counter)++; };
    FLCPLAY(4, 2, 1, 1, path, 1, 0, 0, 1);
    EXPECT_EQ(shown, 3);
    int32_t width = 0, height = 0, pitch = 0;
    const uint32_t* visible = windowPagePixels(0, width, height, pitch);
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(visible[size_t(2 + 2) * pitch + 4 + 3], colour(2));   // the ring frame, last shown
    EXPECT_EQ(visible[size_t(2) * pitch + 4], colour(0));
    EXPECT_EQ(visible[size_t(2) * pitch + 3], 0u);
}

// The texture table: slots, cells, blank textures, uploads and the binding
// cache. Uploads are read back from a real OpenGL context under Xvfb.
#include <gtest/gtest.h>

#include "engine/graphics/texture.h"
#include "gl_context.h"
#include "picture_support.h"

namespace {

// Checks the texture table and its uploads against exact numbers, in two settings that both start
// every test from a freshly created table and empty it afterwards. Tests on the first fixture fill
// slots by hand and need no OpenGL calls, since a slot there is in use when it holds a picture.
// Tests on the second make real texture objects, read the texels back as 32-bit words and compare
// them with the source picture. Settings live in the global engine state, so each set-up resets
// them first.
class TextureTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetPictureSettings();
        engine.openglRenderer = 0;   // slots in use are the ones holding pictures
        createTextureTable();
    }
    void TearDown() override { ZENT_DELETETEXTURE(-1); }
};

// Each test gets a new table, so the first slot handed out is 1; the blank-texture test relies on
// that.
class TextureUpload : public GlContextTest {
protected:
    void SetUp() override
    {
        // This override replaces the base version, so the base set-up has to be called by name.
        GlContextTest::SetUp();
        resetPictureSettings();
        createTextureTable();
    }
    void TearDown() override { ZENT_DELETETEXTURE(-1); }
};

}  // namespace

TEST(Textures, MakePotRoundsUpToPowersOfTwo)
{
    // 0 stays 0, and a value above 0x80000000 also gives 0, because the next power, 2^32, does not
    // fit in 32 bits.
    struct { uint32_t in, out; } cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {64, 64}, {65, 128}, {640, 1024}, {480, 512},
        {0x80000000u, 0x80000000u}, {0x80000001u, 0},
    };
    for (auto c : cases) EXPECT_EQ(MAKEPOT(c.in), c.out) << c.in;
}

TEST_F(TextureTable, DeletedSlotIsTheFirstFreeOneAndHoldsTheDefaultRecord)
{
    // Filling 1 to 10 without a gap makes 11 the first free slot, so a later answer of 7 can come
    // only from the deletion.
    for (int32_t slot = 1; slot <= 10; slot++) textures[slot].imagedata = createImage(2, 2);
    textures[7].columns = 4;
    textures[7].scale = 2;
    textures[7].text = "old";
    textures[7].tmpimage = createImage(1, 1);
    EXPECT_EQ(ZENT_FREETEXTURE(), 11);

    // Slot 0 is empty all along and still not offered: 0 is the search's answer for a full table.
    ZENT_DELETETEXTURE(0);
    EXPECT_EQ(ZENT_FREETEXTURE(), 11);

    ZENT_DELETETEXTURE(7);
    EXPECT_EQ(ZENT_FREETEXTURE(), 7);
    const TEXTURE& slot = textures[7];
    EXPECT_EQ(slot.glName, -1);
    EXPECT_EQ(slot.columns, 1u);
    EXPECT_EQ(slot.rows, 1u);
    EXPECT_EQ(slot.scale, 1);
    // A single deletion leaves an empty text, while a rebuilt table holds a newline there, as the
    // delete-all test shows.
    EXPECT_EQ(slot.text, "");
    EXPECT_EQ(slot.imagedata, nullptr);
    EXPECT_EQ(slot.tmpimage, nullptr);

    // In OpenGL mode a slot is in use while it has a texture object.
    engine.openglRenderer = 1;
    // Slot 2 still holds a picture but its glName is -1, so with OpenGL on it counts as free; slot
    // 1 is taken by its name alone.
    textures[1].glName = 5;
    EXPECT_EQ(ZENT_FREETEXTURE(), 2);
    // Name 5 is made up. It is taken back before TearDown, as this fixture creates no context in
    // which a texture could be deleted.
    textures[1].glName = -1;
}

TEST_F(TextureTable, FreeSlotSearchLogsAndReportsAFullTable)
{
    {
        LogCapture log(true);
        EXPECT_EQ(ZENT_FREETEXTURE(), 1);
        EXPECT_EQ(log.text(), "DEBUG:        Texture : texture 1 is free\n");
    }
    engine.openglRenderer = 1;
    // Slots run from 1 to textureSlots inclusive; with slot 0 the table holds one record more than
    // that.
    for (int32_t slot = 1; slot <= textureSlots; slot++) textures[slot].glName = slot;
    EXPECT_EQ(ZENT_FREETEXTURE(), 0);
    // A loader asking for a slot then drops its request.
    int32_t texture = 0;
    EXPECT_FALSE(takeTextureSlot(texture));
    EXPECT_EQ(texture, 0);
    // Drops the made-up names, so that TearDown does not meet them while OpenGL mode is on.
    createTextureTable();
}

TEST_F(TextureTable, DeleteAllRecreatesTheTableAndForgetsTheFrameBufferTexture)
{
    textures[3].imagedata = createImage(4, 4);
    textures[3].lastFrame = 9;
    fontTexture = 5;
    textures[5].imagedata = createImage(4, 4);
    engine.framebufferTexture = 12;
    ZENT_DELETETEXTURE(-1);
    EXPECT_EQ(textures[3].imagedata, nullptr);
    EXPECT_EQ(textures[3].lastFrame, 0);
    EXPECT_EQ(textures[5].imagedata, nullptr);
    EXPECT_EQ(textures[5].text, "\n");
    EXPECT_EQ(engine.framebufferTexture, 0);
    EXPECT_EQ(textures.size(), size_t(textureSlots + 1));
    // fontTexture is a global that outlives the test, so it is set back by hand for the tests that
    // follow.
    fontTexture = 0;
}

TEST_F(TextureTable, CellsBySize)
{
    textures[1].width = 256;
    textures[1].height = 128;
    // -999 asks for the last frame to be worked out: 256 / 32 = 8 columns by 128 / 32 = 4 rows
    // gives 32. Any step is one cell's share of the picture, here 1/8 and 1/4. The later call with
    // 10 stores that number instead.
    ZENT_SETTEXTUREFRAMESIZE(1, 32, 32, -999);
    EXPECT_EQ(textures[1].columns, 8u);
    EXPECT_EQ(textures[1].rows, 4u);
    EXPECT_DOUBLE_EQ(textures[1].uStep, 0.125);
    EXPECT_DOUBLE_EQ(textures[1].vStep, 0.25);
    EXPECT_EQ(textures[1].lastFrame, 32);
    ZENT_SETTEXTUREFRAMESIZE(1, 32, 32, 10);
    EXPECT_EQ(textures[1].lastFrame, 10);

    // Remainders are dropped; a cell of 0 pixels counts as 1.
    ZENT_SETTEXTUREFRAMESIZE(1, 100, 0, -999);
    EXPECT_EQ(textures[1].columns, 2u);
    EXPECT_EQ(textures[1].rows, 128u);
    EXPECT_EQ(textures[1].frameHeight, 1u);

    int32_t frameWidth = 0, frameHeight = 0, lastFrame = 0;
    ZENT_TEXTUREINFO(1, frameWidth, frameHeight, lastFrame);
    EXPECT_EQ(frameWidth, 100);
    EXPECT_EQ(frameHeight, 1);
    EXPECT_EQ(lastFrame, 256);
}

TEST_F(TextureTable, CellsByCount)
{
    textures[1].width = 100;
    textures[1].height = 50;
    // Cell sizes are rounded to whole pixels first and the steps follow from them: 3 columns of
    // 100 pixels give 33, so the step is 0.33 and not 1/3. A count of 0 acts as 1, and the frame
    // number is stored as given, even 5 for a single cell.
    struct { uint32_t columns, rows; int32_t frames; uint32_t cellWidth, cellHeight; double uStep, vStep; } cases[] = {
        {0, 0, 5, 100, 50, 1.0, 1.0},
        {3, 1, 2, 33, 50, 0.33, 1.0},
        {8, 4, 31, 12, 12, 0.12, 0.24},   // 12.5 rounds to even
        {6, 3, 1, 17, 17, 0.17, 0.34},
    };
    for (auto c : cases) {
        ZENT_SETTEXTUREFRAMES(1, c.columns, c.rows, c.frames);
        EXPECT_EQ(textures[1].frameWidth, c.cellWidth) << c.columns;
        EXPECT_EQ(textures[1].frameHeight, c.cellHeight) << c.rows;
        EXPECT_DOUBLE_EQ(textures[1].uStep, c.uStep) << c.columns;
        EXPECT_DOUBLE_EQ(textures[1].vStep, c.vStep) << c.rows;
        EXPECT_EQ(textures[1].lastFrame, c.frames);
    }
    // A slot without a picture gets steps of 0, not a division by zero.
    ZENT_SETTEXTUREFRAMES(2, 1, 1, 1);
    EXPECT_EQ(textures[2].uStep, 0.0);
}

TEST_F(TextureTable, ResizeAndByteSwapKeepEveryPixel)
{
    Image* image = imageFromRows({{0x11223344, 0x55667788, 0x99AABBCC}, {0xDDEEFF00, 0x01020304, 0x05060708}});
    // Exchanges the lowest and third bytes of each word and leaves alpha and green: 0x11223344
    // becomes 0x11443322.
    ZENT_IMAGERGBA2BGRA(image);
    EXPECT_EQ(imageWords(image), (std::vector<uint32_t>{0x11443322, 0x55887766, 0x99CCBBAA, 0xDD00FFEE,
                                                        0x01040302, 0x05080706}));
    // Enlarging does not scale: pixels keep their column and row, and the new column and row are
    // 0. The first pixel of row 1 therefore moves from index 3 to index 4.
    IMAGERESIZE(image, 4, 3);
    ASSERT_EQ(image->width, 4);
    ASSERT_EQ(image->height, 3);
    EXPECT_EQ(imageWords(image), (std::vector<uint32_t>{0x11443322, 0x55887766, 0x99CCBBAA, 0, 0xDD00FFEE,
                                                        0x01040302, 0x05080706, 0, 0, 0, 0, 0}));
    // This picture never went into a slot, so emptying the table would not release it.
    releaseImage(image);
}

TEST_F(TextureUpload, BlankTextureForA640x480Picture)
{
    int32_t texture = 0;
    // The variable is both request and result: 0 comes back as a new slot's number, and a number
    // already held is used again.
    ZENT_CREATETEXTURE(texture, 640, 480);
    ASSERT_EQ(texture, 1);
    const TEXTURE& slot = textures[1];
    EXPECT_EQ(slot.width, 1024u);
    EXPECT_EQ(slot.height, 512u);
    EXPECT_EQ(slot.frameWidth, 640u);
    EXPECT_EQ(slot.frameHeight, 480u);
    // The steps cover only the requested part of the enlarged texture: 640 / 1024 and 480 / 512.
    EXPECT_DOUBLE_EQ(slot.uStep, 0.625);
    EXPECT_DOUBLE_EQ(slot.vStep, 0.9375);
    // 1024 / 640 = 1.6 is recorded as 2 and 512 / 480 = 1.07 as 1, so these counts are rounded,
    // unlike the whole cells of ZENT_SETTEXTUREFRAMESIZE. The last frame is still 1.
    EXPECT_EQ(slot.columns, 2u);
    EXPECT_EQ(slot.rows, 1u);
    EXPECT_EQ(slot.lastFrame, 1);
    int width = 0, height = 0;
    readTexture(slot.glName, width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 512);
    EXPECT_EQ(texParameter(slot.glName, GL_TEXTURE_MIN_FILTER), GL_LINEAR);

    // Made again through the same variable: the same slot, one slot in use.
    int32_t firstName = slot.glName;
    ZENT_CREATETEXTURE(texture, 64, 64);
    EXPECT_EQ(texture, 1);
    EXPECT_EQ(ZENT_FREETEXTURE(), 2);
    // Holds either way: the old object still exists exactly when the slot still carries its name,
    // so a replaced object must have been deleted.
    EXPECT_EQ(glIsTexture(GLuint(firstName)) == GL_TRUE, textures[1].glName == firstName);
}

TEST_F(TextureUpload, PadsToPowersOfTwoWithTransparentBlack)
{
    Image* image = createImage(100, 60);
    for (int32_t y = 0; y < 60; y++) {
        // Each pixel records its own position, x in the green byte and y in the blue one, so a
        // shifted row or column shows up.
        for (int32_t x = 0; x < 100; x++) setImagePixel(image, x, y, 0xFF000000u | uint32_t(x << 8) | uint32_t(y));
    }
    int32_t name = -1;
    GLUPLOADTEXTURE(name, image, 0, engine.bgraTextures, 0);
    ASSERT_GE(name, 0);
    EXPECT_EQ(image->width, 100);
    EXPECT_EQ(image->height, 60);
    int width = 0, height = 0;
    std::vector<uint32_t> words = readTexture(name, width, height);
    ASSERT_EQ(width, 128);
    ASSERT_EQ(height, 64);
    EXPECT_EQ(words[0], 0xFF000000u);
    // The texture's rows are 128 words long, not 100, so pixel (99, 59) lies at 59 * 128 + 99. The
    // next three checks take the first added column, the first added row and the last corner.
    EXPECT_EQ(words[size_t(59) * 128 + 99], 0xFF006300u | 59u);
    EXPECT_EQ(words[100], 0u);
    EXPECT_EQ(words[size_t(60) * 128], 0u);
    EXPECT_EQ(words[size_t(64) * 128 - 1], 0u);
    EXPECT_EQ(texParameter(name, GL_TEXTURE_WRAP_S), GL_CLAMP);
    EXPECT_EQ(texParameter(name, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    // The caller's picture was padded on a copy, so its bytes are unchanged.
    EXPECT_EQ(imagePixel(image, 99, 59), 0xFF006300u | 59u);
    releaseImage(image);
    // The name is held in no slot, so the test has to delete the object itself.
    GLuint glName = GLuint(name);
    glDeleteTextures(1, &glName);
}

TEST_F(TextureUpload, ByteOrderFollowsTheBgraSetting)
{
    // Without BGRA uploads the picture's red and blue bytes are exchanged in
    // place and handed over as RGBA: the texture holds the same colours.
    for (int32_t bgra : {1, 0}) {
        engine.bgraTextures = bgra;
        Image* image = imageFromRows({{0xFF112233, 0x80445566}, {0x00778899, 0xFFAABBCC}});
        int32_t name = -1;
        GLUPLOADTEXTURE(name, image, 1, bgra, 1);
        int width = 0, height = 0;
        EXPECT_EQ(readTexture(name, width, height),
                  (std::vector<uint32_t>{0xFF112233, 0x80445566, 0x00778899, 0xFFAABBCC}));
        // A 2 by 2 picture needs no padding, so the exchange is done on the caller's own pixels,
        // and using the picture again would show exchanged colours.
        uint32_t expectedFirst = bgra ? 0xFF112233u : 0xFF332211u;
        EXPECT_EQ(imagePixel(image, 0, 0), expectedFirst) << bgra;
        EXPECT_EQ(texParameter(name, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        releaseImage(image);
        GLuint glName = GLuint(name);
        glDeleteTextures(1, &glName);
    }
}

TEST_F(TextureUpload, NarrowPicturesKeepTheirRows)
{
    // One and two pixels wide, the rows lie 16 bytes apart in memory.
    for (int32_t width : {1, 2}) {
        Image* image = createImage(width, 4);
        for (int32_t y = 0; y < 4; y++) {
            for (int32_t x = 0; x < width; x++) setImagePixel(image, x, y, 0xFF000000u | uint32_t(y * 16 + x));
        }
        int32_t name = -1;
        GLUPLOADTEXTURE(name, image, 0, 1, 0);
        int w = 0, h = 0;
        EXPECT_EQ(readTexture(name, w, h), imageWords(image)) << width;
        releaseImage(image);
        GLuint glName = GLuint(name);
        glDeleteTextures(1, &glName);
    }
}

TEST_F(TextureUpload, ReuploadReplacesPixelsAndKeepsParameters)
{
    Image* first = imageFromRows({{0xFF0000FF, 0xFF0000FF}, {0xFF0000FF, 0xFF0000FF}});
    Image* second = imageFromRows({{0xFFFF0000, 0xFF00FF00}, {0xFFFFFFFF, 0xFF000000}});
    // -1 asks for a new texture object; the second call gets the name from the first and must fill
    // that same object.
    int32_t name = -1;
    GLUPLOADTEXTURE(name, first, 0, 1, 0);
    int32_t firstName = name;
    GLUPLOADTEXTURE(name, second, 0, 1, 1);
    EXPECT_EQ(name, firstName);
    int width = 0, height = 0;
    EXPECT_EQ(readTexture(name, width, height), imageWords(second));
    EXPECT_EQ(texParameter(name, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    releaseImage(first);
    releaseImage(second);
    GLuint glName = GLuint(name);
    glDeleteTextures(1, &glName);
}

TEST_F(TextureUpload, UploadAsIsKeepsTheBytesInMemoryOrder)
{
    // Bytes R, G, B, A in memory: the word 0xAABBGGRR.
    Image* image = imageFromRows({{0xFF3366CCu}});
    int32_t name = -1;
    GLUPLOADBGRATEXTURE(name, image, 0, 0, 0);
    int width = 0, height = 0;
    EXPECT_EQ(readTexture(name, width, height), (std::vector<uint32_t>{0xFFCC6633u}));
    EXPECT_EQ(imagePixel(image, 0, 0), 0xFF3366CCu);
    releaseImage(image);
    GLuint glName = GLuint(name);
    glDeleteTextures(1, &glName);
}

TEST_F(TextureUpload, BindingCacheAsksOpenglFirst)
{
    GLuint names[2];
    glGenTextures(2, names);
    ZENT_BINDTEXTURE(int32_t(names[0]));
    EXPECT_EQ(engine.boundTexture, int32_t(names[0]));
    // Puts the cached name out of step with OpenGL on purpose. The next call finds the texture
    // bound already and returns before writing the cache, so the 0 stays.
    engine.boundTexture = 0;
    ZENT_BINDTEXTURE(int32_t(names[0]));   // already bound in OpenGL: nothing to do
    EXPECT_EQ(engine.boundTexture, 0);
    ZENT_BINDTEXTURE(int32_t(names[1]));
    EXPECT_EQ(engine.boundTexture, int32_t(names[1]));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, GLint(names[1]));
    glDeleteTextures(2, names);
}

TEST_F(TextureUpload, DeleteReleasesTheTextureObject)
{
    int32_t texture = 0;
    ZENT_CREATETEXTURE(texture, 8, 8);
    // Kept in a local because deletion resets the slot's record, and the name is needed to ask
    // OpenGL afterwards.
    GLuint name = GLuint(textures[texture].glName);
    ASSERT_TRUE(glIsTexture(name));
    // Capturing starts after the creation, since the whole text is compared and earlier log lines
    // would break the match.
    LogCapture log(true);
    ZENT_DELETETEXTURE(texture);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(log.text(), "DEBUG:        Texture : unloaded 1\n");
}

TEST(FixedTable, SlotsReadAsDefaultsWhetherOrNotTheyWereReachedBefore)
{
    struct Record {
        std::string text = "\n";
        int32_t value = -1;
    };
    // Creating the table makes no records: size() reports the full range, reached() only the slots
    // made so far. Touching index 10 makes slots 0 to 10, hence 11.
    FixedTable<Record> table(100000);
    EXPECT_EQ(table.size(), 100000u);
    EXPECT_EQ(table.reached(), 0u);
    table[10].value = 5;
    table[10].text = "a text longer than the short-string buffer of its record";
    EXPECT_EQ(table.reached(), 11u);
    // A slot far beyond: made on the way, with every slot before it.
    EXPECT_EQ(table[99999].text, "\n");
    EXPECT_EQ(table[99999].value, -1);
    EXPECT_EQ(table[50000].value, -1);
    EXPECT_EQ(table[10].value, 5);
    EXPECT_EQ(table.reached(), 100000u);
    // After a reset slot 10 must be made anew with its defaults, not shown again with the 5 and
    // the long text.
    table.reset();
    EXPECT_EQ(table.reached(), 0u);
    EXPECT_EQ(table[10].value, -1);
    EXPECT_EQ(table[10].text, "\n");
}

// Bitmap font and text: the letter mapping, the atlas cells and the text
// layout without a window; printing, font choice and text textures in a real
// window.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "draw_support.h"
#include "log_capture.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/text.h"
#include "engine/platform/text_font.h"
#include "test_support.h"

namespace {

using Atlas = std::vector<uint32_t>;

// The buffer starts at zero, and texels the drawing leaves alone stay 0, which the tests below
// read as "nothing drawn here". Texel (x, y) is at y * fontAtlasSize + x.
Atlas atlasOf(int32_t style)
{
    Atlas atlas(fontAtlasSize * fontAtlasSize, 0);
    drawFontAtlas(style, atlas.data(), fontAtlasSize);
    return atlas;
}

// Top-left corner of the cell of a character code in the small atlas.
int32_t cellX(int code) { return 16 * ((code - 32) % 16); }
// Cells are 16 by 24 texels, sixteen to a row, starting with code 32; lower codes have no cell.
// 'A' (65) is 33 cells in: column 1 of row 2, at (16, 48).
int32_t cellY(int code) { return 24 * ((code - 32) / 16); }

// The y loop also stops at the atlas edge: codes 192 to 207 start at y 240, and 24 full rows would
// end at 264. A single nonzero texel, even of a faint shadow, makes the cell count as drawn.
bool cellEmpty(const Atlas& atlas, int code)
{
    for (int y = cellY(code); y < cellY(code) + 24 && y < fontAtlasSize; y++) {
        for (int x = cellX(code); x < cellX(code) + 16; x++) {
            if (atlas[y * fontAtlasSize + x]) return false;
        }
    }
    return true;
}

}  // namespace

// Some capitals share the code of their small letter: 0xC1 and 0xE1 both become 0xA0. The tilde
// and cedilla letters land on 0x84, 0x8E, 0x94, 0x99, 0x80 and 0x87, the same six codes the atlas
// test below treats as special. Bytes outside the mapping pass through unchanged.
TEST(TextMapping, AccentedLettersBecomeCodePage437)
{
    // A \x escape takes in every hex digit after it, so a plain letter from A to F must not follow
    // one directly; G and o end it.
    const std::pair<std::string, std::string> cases[] = {
        {"a\xE7\xE3o", "a\x87\x84o"},              // ação
        {"\xC1GUA", "\xA0GUA"},                    // ÁGUA: a small á
        {"\xC7\xC3\xC9\xD5\xF5", "\x80\x8E\x90\x99\x94"},
        {"\xE1\xE2\xE0\xE9\xEA\xF3\xF4\xED\xFA", "\xA0\x83\x85\x82\x88\xA2\x93\xA1\xA3"},
        {"\xC2\xC0\xCA\xD3\xD4\xCD\xDA", "\x83\x85\x88\xA2\x93\xA1\xA3"},
        {"plain \xE4\xF1 text", "plain \xE4\xF1 text"},
    };
    for (const auto& [text, expected] : cases) {
        // STRINGASCII changes its argument in place, so it gets a copy.
        std::string mapped = text;
        STRINGASCII(mapped);
        EXPECT_EQ(mapped, expected);
    }
}

TEST(TextLayout, LinesAreCentredAndStackedDownwards)
{
    std::vector<TextLine> lines = layoutText("AB\r\nCDE", 0, 0, 1, 1, 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "AB");
    // Centring moves a line left by half its width at 9 units a character: 2 * 9 / 2 = 9 here, 3 *
    // 9 / 2 = 13.5 for the second line.
    EXPECT_DOUBLE_EQ(lines[0].x, -9);
    EXPECT_DOUBLE_EQ(lines[1].x, -13.5);
    // y grows upwards in the layout, so the lower line has the smaller value.
    EXPECT_DOUBLE_EQ(lines[0].y - lines[1].y, 21);

    // Without centring each line starts at the given x. The given y of 30 is negated, and the line
    // step grows with the vertical scale: 21 * 1.5 = 31.5.
    lines = layoutText("AB\r\nCDE", 10, 30, 2, 1.5f, 0);
    EXPECT_DOUBLE_EQ(lines[1].x, 10);
    EXPECT_DOUBLE_EQ(lines[0].y, -30);
    EXPECT_DOUBLE_EQ(lines[1].y, -30 - 31.5);
}

// The choice depends on text scale times window pixels per screen unit, so the geometry has to be
// set first. At 640 x 400 a unit is two pixels: scale 0.5 gives 1 and keeps the small font, scale
// 1 gives 2 and does not. Exceeding 1 on one axis is enough.
TEST(TextLayout, MagnifiedTextUsesTheLargeFont)
{
    setScreenGeometry(320, 200, 320, 200);
    EXPECT_TRUE(useSmallFont(1, 1));
    EXPECT_TRUE(useSmallFont(0.5f, 1));
    EXPECT_FALSE(useSmallFont(1.5f, 1.5f));
    EXPECT_FALSE(useSmallFont(1, 1.01f));
    setScreenGeometry(320, 200, 640, 400);
    EXPECT_TRUE(useSmallFont(0.5f, 0.5f));
    EXPECT_FALSE(useSmallFont(1, 1));
}

TEST(FontAtlas, OutlinedGlyphsHaveADarkRimAllAround)
{
    const Atlas atlas = atlasOf(3);
    const int x0 = cellX('A'), y0 = cellY('A');
    const uint8_t* glyph = textFontGlyph(16, 'A');
    // The range checks must come before the glyph access: the neighbour search below asks for x
    // and y from -3 on and for y up to 18, outside the 16 row bytes. Bit 0x80 is the leftmost
    // pixel.
    auto glyphPixel = [&](int x, int y) {
        return x >= 0 && x < 8 && y >= 0 && y < 16 && (glyph[y] & (0x80 >> x));
    };
    int rim = 0;
    // The glyph sits 4 texels inside its cell. Going 2 beyond it on each side covers the one-pixel
    // rim and one more ring that must be blank, and still stays within the cell.
    for (int y = -2; y < 18; y++) {
        for (int x = -2; x < 10; x++) {
            uint32_t pixel = atlas[(y0 + 4 + y) * fontAtlasSize + x0 + 4 + x];
            bool near = false;
            for (int dy = -1; dy <= 1; dy++) {
                for (int dx = -1; dx <= 1; dx++) near = near || glyphPixel(x + dx, y + dy);
            }
            if (glyphPixel(x, y)) {
                EXPECT_EQ(pixel, 0xF5FFFFFFu) << x << "," << y;
            } else if (near) {
                // Two strengths of black are accepted, without fixing which rim pixel has which.
                EXPECT_TRUE(pixel == 0xC3000000u || pixel == 0x69000000u) << x << "," << y << " " << std::hex << pixel;
                rim++;
            } else {
                EXPECT_EQ(pixel, 0u) << x << "," << y;
            }
        }
    }
    // If the glyph were blank, no pixel would be near it and the loop would pass on an empty cell;
    // the count rules that out.
    EXPECT_GT(rim, 20);
}

TEST(FontAtlas, ShadowAndShadedStyles)
{
    const uint8_t* glyph = textFontGlyph(16, 'I');
    int row = 0;
    while (!glyph[row]) row++;
    int column = 0;
    while (!(glyph[row] & (0x80 >> column))) column++;
    // This is the leftmost pixel of the glyph's top row. No glyph pixel lies in the row above, so
    // a texel set up and left of it could only come from a shadow cast the wrong way.
    const int x = cellX('I') + 4 + column, y = cellY('I') + 4 + row;

    const Atlas hard = atlasOf(1), soft = atlasOf(2);
    EXPECT_EQ(hard[y * fontAtlasSize + x], 0xFFFFFFFFu);
    EXPECT_EQ(soft[y * fontAtlasSize + x], 0xFFFFFFFFu);
    // The shadow shows one pixel down and right, where the glyph is not.
    EXPECT_EQ(hard[(y - 1) * fontAtlasSize + x - 1], 0u);
    bool hardShadow = false, softShadow = false;
    // The whole atlas is searched, since where a shadow shows depends on each glyph's shape; one
    // texel of the exact colour is enough.
    for (int i = 0; i < fontAtlasSize * fontAtlasSize; i++) {
        hardShadow = hardShadow || hard[i] == 0xFF000000u;
        softShadow = softShadow || soft[i] == 0x9B000000u;
    }
    EXPECT_TRUE(hardShadow);
    EXPECT_TRUE(softShadow);

    // Shaded glyphs: the white of rows 9 to 11 of the glyph turns grey.
    const Atlas shaded = atlasOf(4);
    const int x0 = cellX('H') + 4, y0 = cellY('H') + 4;
    const uint8_t* h = textFontGlyph(16, 'H');
    for (int r = 0; r < 16; r++) {
        for (int c = 0; c < 8; c++) {
            // Only the glyph's own pixels are compared; what the style draws around them is left
            // open.
            if (!(h[r] & (0x80 >> c))) continue;
            uint32_t expected = r == 10 ? 0xFFB4B4B4u : r == 9 || r == 11 ? 0xFFE6DCE6u : 0xFFFFFFFFu;
            EXPECT_EQ(shaded[(y0 + r) * fontAtlasSize + x0 + c], expected) << r << "," << c;
        }
    }
}

TEST(FontAtlas, SpecialGlyphsAreDrawnInEveryStyle)
{
    // An unknown style draws only the special glyphs.
    const Atlas atlas = atlasOf(0);
    for (int code = 32; code < 208; code++) {
        bool special = code == 0x80 || code == 0x87 || code == 0x84 || code == 0x94 || code == 0x8E || code == 0x99;
        EXPECT_EQ(cellEmpty(atlas, code), !special) << code;
    }
    // The cedilla letters sit one pixel lower than the other glyphs.
    Atlas expected(fontAtlasSize * fontAtlasSize, 0);
    // Code 0x87 has its cell at (112, 144), so the reference is drawn at (116, 149) instead of the
    // usual (116, 148). Comparing the full cell also shows that nothing else is in it.
    drawTextFont(expected.data(), fontAtlasSize, fontAtlasSize, fontAtlasSize, cellX(0x87) + 4, cellY(0x87) + 5, "\x87",
                 0xFFFFFFFFu, 16);
    for (int y = cellY(0x87); y < cellY(0x87) + 24; y++) {
        for (int x = cellX(0x87); x < cellX(0x87) + 16; x++) {
            ASSERT_EQ(atlas[y * fontAtlasSize + x], expected[y * fontAtlasSize + x]) << x << "," << y;
        }
    }
    // The tilde letters: a tilde above and, in the styles, the plain letter.
    const Atlas outlined = atlasOf(3);
    EXPECT_FALSE(cellEmpty(outlined, 0x84));
    // Of the cell's 384 texels some must differ from the plain 'a', which is the tilde, but fewer
    // than 60, so the letter beneath is the same.
    int differences = 0;
    for (int y = 0; y < 24; y++) {
        for (int x = 0; x < 16; x++) {
            differences += outlined[(cellY(0x84) + y) * fontAtlasSize + cellX(0x84) + x] !=
                           outlined[(cellY('a') + y) * fontAtlasSize + cellX('a') + x];
        }
    }
    EXPECT_GT(differences, 0);
    EXPECT_LT(differences, 60);
}

// Both font slots go back to 0 after the base set-up, because numbers kept from an earlier test
// would point into a texture table that has been replaced. With 0 there, the next print that has
// text prepares the font again.
class TextDrawing : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        // The table was made anew: the font is prepared again.
        fontTexture = 0;
        smallFontTexture = 0;
    }
    // A glyph texture that is white everywhere: each glyph draws its whole quad.
    int32_t whiteGlyphs() { return makeSolid(256, 256, 0xFFFFFFFFu); }
};

TEST_F(TextDrawing, PrintStacksCentredLinesAtNineUnitsPerCharacter)
{
    const int32_t texture = whiteGlyphs();
    ZENT_PRINT(0, 0, 0, "AB\r\nCDE", 2, 1, 1, 7, 0xFFFFFFFFu, 0, texture, 0);
    EXPECT_EQ(engine.frameDrawn, 1);
    // Glyph quads reach from 4 units left of and above each character to 12
    // right and 20 below; the second line is 21 units lower.
    auto rowExtent = [](int y) {
        // y counts from the screen centre. The result is the first lit column and the one after
        // the last; a row with nothing lit gives (1000, -1000). The mask ignores alpha.
        std::vector<uint32_t> pixels = readScreen();
        int left = 1000, right = -1000;
        for (int x = 0; x < windowWidth; x++) {
            if (pixels[(y + windowHeight / 2) * windowWidth + x] & 0xFFFFFFu) {
                left = std::min(left, x - windowWidth / 2);
                right = std::max(right, x + 1 - windowWidth / 2);
            }
        }
        return std::make_pair(left, right);
    };
    // The horizontal scale is 2. "AB" starts at -18, its quads from -18 - 8 = -26 to 0 + 24 = 24;
    // "CDE" starts at -27 and spans -35 to 9 + 24 = 33. Rows 10 and 30 each cross one line only,
    // as the quads overlap from 17 to 20.
    EXPECT_EQ(rowExtent(10), std::make_pair(-26, 24));
    EXPECT_EQ(rowExtent(30), std::make_pair(-35, 33));
    EXPECT_EQ(coveredBox().top, -4);
    EXPECT_EQ(coveredBox().bottom, 41);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(TextDrawing, PrintPreparesTheFontAndChoosesItByMagnification)
{
    // Cleared first, so that the check after the empty print shows that print's effect: no text
    // means no drawing and no font preparation.
    engine.frameDrawn = 0;
    ZENT_PRINT(0, 0, 0, "", 1, 1, 0, 1, 0xFFFFFFFFu, 0, 0, 0);
    EXPECT_EQ(engine.frameDrawn, 0);
    EXPECT_EQ(fontTexture, 0);

    GLint bound = 0;
    ZENT_PRINT(0, 0, 0, "Hi", 1, 1, 0, 1, 0xFFFFFFFFu, 0, 0, 0);
    ASSERT_NE(fontTexture, 0);
    EXPECT_EQ(textures[fontTexture].width, 512u);
    EXPECT_EQ(textures[smallFontTexture].width, 256u);
    EXPECT_EQ(textures[smallFontTexture].columns, 16u);
    EXPECT_EQ(textures[smallFontTexture].rows, 10u);
    EXPECT_NE(fontLists, 0u);
    // The glyphs wait in the quad batch until something draws it.
    flushQuadBatch();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, textures[smallFontTexture].glName);
    std::vector<uint32_t> pixels = readScreen();
    EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFFu) != 0; }));

    // The same text at scale 1.5 must switch to the large font's texture.
    ZENT_PRINT(0, 0, 0, "Hi", 1.5f, 1.5f, 0, 1, 0xFFFFFFFFu, 0, 0, 0);
    flushQuadBatch();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, textures[fontTexture].glName);
}

TEST_F(TextDrawing, TextParticlesArePrintedNotRendered)
{
    // The particle table is shared between tests, so leftovers are cleared before the one particle
    // is added.
    for (PARTICLE& p : particles) p = PARTICLE();
    particleTop = -1;
    const int32_t texture = whiteGlyphs();
    ZENT_PARTICLE(0, 0, 0, texture, 1, 1, 0, 0, 5, 5, 100, 0, 0, 0, 0, noGround, 0, 0, 0, 0, 7, 255, 255, 255, 255, 0,
                  "X");
    ZENT_DRAWPARTICLES(0, 0);
    // One centred glyph quad: from 4.5 + 4 left of the position to 12 - 4.5 right.
    std::vector<uint32_t> pixels = readScreen();
    // The quad spans -8.5 to 7.5 across and -4 to 20 down, so in row 10 column -8 is lit and
    // column 9 is not.
    EXPECT_NE(pixels[(windowHeight / 2 + 10) * windowWidth + windowWidth / 2 - 8] & 0xFFFFFFu, 0u);
    EXPECT_EQ(pixels[(windowHeight / 2 + 10) * windowWidth + windowWidth / 2 + 9] & 0xFFFFFFu, 0u);
    ZENT_CLEARPARTICLES();
}

TEST_F(TextDrawing, TextTexturesAreRedrawnOnlyWhenTheTextChanges)
{
    int32_t texture = 0;
    // Slot number 0 asks for a new slot, whose number is written back. The result is 1 when the
    // picture was drawn and 0 when it was already up to date.
    EXPECT_EQ(ZENT_TEXTURETEXT(texture, 10, 2, "Hello\nWorld", 0xFFFF0000u, 0, 2), 1);
    ASSERT_NE(texture, 0);
    const TEXTURE& slot = textures[texture];
    EXPECT_EQ(slot.width, 128u);
    EXPECT_EQ(slot.height, 32u);
    EXPECT_EQ(slot.text, "Hello\nWorld");
    EXPECT_EQ(slot.frameWidth, 128u);
    EXPECT_EQ(slot.lastFrame, 1);
    EXPECT_EQ(engine.textRowHeight, 16);
    ASSERT_NE(slot.imagedata, nullptr);

    // The texture holds the text in its colour over a black shadow.
    std::vector<uint32_t> texels(128 * 32);
    glBindTexture(GL_TEXTURE_2D, GLuint(slot.glName));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    // The direct glBindTexture went past the engine's own record of the bound texture, so the
    // record is reset.
    engine.boundTexture = 0;
    int red = 0, black = 0;
    for (uint32_t texel : texels) {
        red += texel == 0xFFFF0000u;
        black += texel == 0xFF000000u;
    }
    EXPECT_GT(red, 20);
    EXPECT_GT(black, 5);

    EXPECT_EQ(ZENT_TEXTURETEXT(texture, 10, 2, "Hello\nWorld", 0xFFFF0000u, 0, 2), 0);
    // New text in the same slot also brings a new size: twenty 8-pixel columns need 160 texels and
    // get 256, where ten needed 80 and got 128.
    EXPECT_EQ(ZENT_TEXTURETEXT(texture, 20, 1, "Bye", 0xFF00FF00u, 0, 0), 1);
    EXPECT_EQ(textures[texture].width, 256u);
    EXPECT_EQ(textures[texture].height, 16u);
    EXPECT_EQ(textures[texture].imagedata->width, 256);
    EXPECT_EQ(engine.textRowHeight, 8);
    // The slot keeps its picture for the next call until it is emptied.
    ZENT_DELETETEXTURE(texture);
    EXPECT_EQ(textures[texture].imagedata, nullptr);
}

TEST_F(TextDrawing, TheFontBitmapReplacesALinkInsteadOfFollowingIt)
{
    std::string folder = makeTempDir();
    std::string target = folder + "/victim";
    writeFile(target, "keep me");
    // symlink fails if the path already exists, so an earlier bitmap is removed first.
    unlink(fontBitmapPath);
    if (symlink(target.c_str(), fontBitmapPath) != 0) {
        removeTree(folder);
        GTEST_SKIP() << "cannot place a link at " << fontBitmapPath;
    }
    {
        LogCapture log(false);
        ZENT_PREPAREFONT(1, 1);
        EXPECT_EQ(log.text(), " 0\n");
    }
    EXPECT_EQ(readFile(target), "keep me");
    // lstat describes the path itself, where stat would follow a link and report a regular file
    // either way.
    struct stat info{};
    ASSERT_EQ(lstat(fontBitmapPath, &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // "BM" is the signature that opens a BMP file.
    EXPECT_EQ(readFile(fontBitmapPath).substr(0, 2), "BM");
    unlink(fontBitmapPath);
    removeTree(folder);
}

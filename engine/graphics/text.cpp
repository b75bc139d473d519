// text.cpp -- the font atlases, ZENT_PRINT's display lists, the accented-letter
// mapping and text rendered into texture slots. Builds on the built-in text
// fonts, the texture table, the combined pixel scaler and the camera.
#include "engine/graphics/text.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/engine_state.h"
#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/occluders.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/scalers.h"
#include "engine/graphics/software_screen.h"
#include "engine/graphics/texture.h"
#include "engine/platform/bmp_file.h"
#include "engine/platform/image.h"
#include "engine/platform/text_font.h"

uint32_t fontLists = 0;
uint32_t gridLists16 = 0;
uint32_t gridLists8 = 0;

namespace {

constexpr uint32_t defaultTextColor = 0xFFFFFFFFu;
// The atlas is drawn from the 16-row font.
constexpr int32_t atlasFontRows = 16;

struct AtlasCanvas {
    uint32_t* pixels;
    int32_t pitch;

    void text(int32_t x, int32_t y, std::string_view characters, uint32_t color) const
    {
        drawTextFont(pixels, fontAtlasSize, fontAtlasSize, pitch, x, y, characters, color, atlasFontRows);
    }
};

// Draws the special glyph of a cell, if it has one, and returns the text the
// cell's style then draws.
std::string specialGlyph(const AtlasCanvas& canvas, int32_t style, uint8_t code, int32_t x0, int32_t y0)
{
    const std::string own(1, static_cast<char>(code));
    switch (code) {
        case 0x80:
        case 0x87:
            // The cedilla letters sit one pixel lower so that the cedilla
            // stays inside the cell's glyph area.
            if (style == 1) canvas.text(x0 + 5, y0 + 6, own, 0xFF000000u);
            canvas.text(x0 + 4, y0 + 5, own, defaultTextColor);
            return " ";
        case 0x84:
        case 0x94:
            if (style == 1) canvas.text(x0 + 5, y0 + 5, "~", 0xFF000000u);
            canvas.text(x0 + 4, y0 + 4, "~", defaultTextColor);
            return code == 0x84 ? "a" : "o";
        case 0x8E:
        case 0x99:
            if (style == 1) canvas.text(x0 + 5, y0 + 2, "~", 0xFF000000u);
            canvas.text(x0 + 4, y0 + 1, "~", defaultTextColor);
            return code == 0x8E ? "A" : "O";
        default:
            return own;
    }
}

void drawCellText(const AtlasCanvas& canvas, int32_t style, const std::string& text, int32_t x0, int32_t y0)
{
    switch (style) {
        case 1:
            canvas.text(x0 + 5, y0 + 5, text, 0xFF000000u);
            canvas.text(x0 + 4, y0 + 4, text, defaultTextColor);
            break;
        case 2:
            canvas.text(x0 + 5, y0 + 5, text, 0x9B000000u);
            canvas.text(x0 + 4, y0 + 4, text, defaultTextColor);
            break;
        case 3: {
            static const int diagonal[4][2] = {{5, 5}, {3, 3}, {5, 3}, {3, 5}};
            static const int straight[4][2] = {{5, 4}, {3, 4}, {4, 3}, {4, 5}};
            for (const auto& d : diagonal) canvas.text(x0 + d[0], y0 + d[1], text, 0x69000000u);
            for (const auto& s : straight) canvas.text(x0 + s[0], y0 + s[1], text, 0xC3000000u);
            canvas.text(x0 + 4, y0 + 4, text, 0xF5FFFFFFu);
            break;
        }
        case 4:
            canvas.text(x0 + 5, y0 + 5, text, 0xFF000000u);
            canvas.text(x0 + 4, y0 + 4, text, 0xFFFFFFFFu);
            for (int32_t y : {y0 + 13, y0 + 14, y0 + 15}) {
                if (y < 0 || y >= fontAtlasSize) continue;
                uint32_t shade = y == y0 + 14 ? 0xFFB4B4B4u : 0xFFE6DCE6u;
                uint32_t* line = canvas.pixels + static_cast<int64_t>(y) * canvas.pitch;
                for (int32_t x = x0 + 4; x <= x0 + 19 && x < fontAtlasSize; x++) {
                    if (line[x] == 0xFFFFFFFFu) line[x] = shade;
                }
            }
            break;
        default:
            break;
    }
}

// Writes the atlas to the font bitmap file and returns the write's result
// code (0 done, -1 failed).
// NOTE: the file lies in a folder everyone can write to. It is written under
// a fresh unpredictable name first and then renamed over the fixed name, so a
// link planted at that name is replaced, never followed.
int32_t saveFontBitmap(const Image* atlas)
{
    std::string bytes;
    if (!bmpEncode(atlas, bytes)) return -1;
    return writeFileAtomically(fontBitmapPath, bytes, LinkAtTarget::replace) ? 0 : -1;
}

// Puts an atlas picture into a font slot: uploaded (and released) with
// OpenGL, kept as the slot's picture in software mode.
bool storeFontAtlas(int32_t& texture, Image* picture, uint32_t cellWidth, uint32_t cellHeight, const char* label)
{
    if (texture == 0) texture = ZENT_FREETEXTURE();
    if (!isTextureSlot(texture)) {
        logDebug("Texture : the texture table is full");
        releaseImage(picture);
        texture = 0;
        return false;
    }
    if (textures[texture].glName >= 0 || textures[texture].imagedata) ZENT_DELETETEXTURE(texture);
    TEXTURE& slot = textures[texture];
    slot.imagedata = picture;
    slot.kitImage = 0;
    slot.width = static_cast<uint32_t>(picture->width);
    slot.height = static_cast<uint32_t>(picture->height);
    if (engine.openglRenderer) {
        GLUPLOADBGRATEXTURE(slot.glName, slot.imagedata, 0, engine.textureFilter, 0);
        releaseImage(slot.imagedata);
        slot.imagedata = nullptr;
    }
    ZENT_SETTEXTUREFRAMESIZE(texture, cellWidth, cellHeight, -999);
    logDebug(std::string(label) + std::to_string(texture));
    return true;
}

struct GlyphListSet {
    double vStep;      // atlas row height as a fraction of the texture
    double uWidth;     // glyph width in texture units
    double vHeight;    // glyph height in texture units
    double left, right, bottom, top;
    double advance;
};

constexpr GlyphListSet fontGlyphs{0.09375, 0.0605, 0.09175, -4, 12, -20, 4, 9};
constexpr GlyphListSet gridGlyphs16{0.0625, 0.0625, 0.0625, -8, 8, -8, 8, 10};
constexpr GlyphListSet gridGlyphs8{0.125, 0.0625, 0.125, -8, 8, -8, 8, 10};

// A glyph set's display lists: list `base + i` draws glyph i (0..254) of
// `shape`; character c is list `base + c + offset`.
struct GlyphLists {
    uint32_t base;
    int32_t offset;
    const GlyphListSet& shape;
};

GlyphLists glyphLists(int32_t glyphSet)
{
    if (glyphSet == 3) return {gridLists8, -32, gridGlyphs8};
    if (glyphSet == 1 || glyphSet == 2) return {gridLists16, 128 * glyphSet - 160, gridGlyphs16};
    return {fontLists, -32, fontGlyphs};
}

// Glyph i's cell in the atlas.
void glyphCell(const GlyphListSet& set, uint32_t i, double& u, double& v)
{
    u = (i % 16) / 16.0;
    v = (i / 16) * set.vStep;
}

void compileGlyphLists(uint32_t& base, const GlyphListSet& set)
{
    flushQuadBatch();
    if (base != 0) return;
    base = glGenLists(255);
    if (base == 0) return;
    for (uint32_t i = 0; i < 255; i++) {
        double u = 0, v = 0;
        glyphCell(set, i, u, v);
        glNewList(base + i, GL_COMPILE);
        glBegin(GL_TRIANGLE_STRIP);
        glTexCoord2d(u, v + set.vHeight);
        glVertex3d(set.left, set.bottom, 0);
        glTexCoord2d(u, v);
        glVertex3d(set.left, set.top, 0);
        glTexCoord2d(u + set.uWidth, v + set.vHeight);
        glVertex3d(set.right, set.bottom, 0);
        glTexCoord2d(u + set.uWidth, v);
        glVertex3d(set.right, set.top, 0);
        glEnd();
        glTranslated(set.advance, 0, 0);
        glEndList();
    }
}

// The set's glyph for a character, or -1: a character outside the set (a
// control character, or past the half of a grid that the set covers) would
// call a list of another set or none, and draws nothing.
int32_t glyphIndex(const GlyphLists& lists, char character)
{
    const int32_t index = static_cast<uint8_t>(character) + lists.offset;
    return lists.base != 0 && index >= 0 && index <= 254 ? index : -1;
}

// Queues a line's glyphs as the display lists draw them under the modelview
// matrix OpenGL holds now: each glyph's quad moved along by the advances
// before it rather than by a translation per glyph, in one run for the line.
void queueTextLine(const std::string& text, const GlyphLists& lists, int32_t glName, int32_t blend,
                   uint32_t color)
{
    static std::vector<float> positions;
    static std::vector<double> coords;
    positions.clear();
    coords.clear();
    const GlyphListSet& set = lists.shape;
    // NOTE: a glyph without a visible texel (a space) is all alpha 0, which
    // the alpha test of every blend mode but 7 throws away: it is left out
    // and only moves the pen. On a software renderer each glyph quad costs
    // its whole area, blank or not, and the HUD's lines are mostly spaces.
    const bool skipBlank = blend != 7;
    double pen = 0;
    for (char character : text) {
        const int32_t index = glyphIndex(lists, character);
        if (index < 0) continue;
        double u = 0, v = 0;
        glyphCell(set, static_cast<uint32_t>(index), u, v);
        if (skipBlank && textureRegionClear(glName, u, v, u + set.uWidth, v + set.vHeight)) {
            pen += set.advance;
            continue;
        }
        const auto left = static_cast<float>(set.left + pen), right = static_cast<float>(set.right + pen);
        const auto bottom = static_cast<float>(set.bottom), top = static_cast<float>(set.top);
        positions.insert(positions.end(), {left, bottom, 0, left, top, 0, right, bottom, 0, right, top, 0});
        coords.insert(coords.end(), {u, v + set.vHeight, u, v, u + set.uWidth, v + set.vHeight, u + set.uWidth, v});
        pen += set.advance;
    }
    float matrix[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    batchTextLine(glName, blend, matrix, positions.data(), coords.data(), static_cast<int32_t>(coords.size() / 8),
                  color);
}

void bindTextureSlot(int32_t texture)
{
    if (!isTextureSlot(texture)) return;
    const TEXTURE& slot = textures[texture];
    if (slot.glName != engine.boundTexture) ZENT_BINDTEXTURE(slot.glName);
}

}  // namespace

void STRINGASCII(std::string& text)
{
    for (char& character : text) {
        switch (static_cast<uint8_t>(character)) {
            case 0xE7: character = static_cast<char>(0x87); break;
            case 0xC7: character = static_cast<char>(0x80); break;
            case 0xE1:
            case 0xC1: character = static_cast<char>(0xA0); break;
            case 0xE2:
            case 0xC2: character = static_cast<char>(0x83); break;
            case 0xE3: character = static_cast<char>(0x84); break;
            case 0xC3: character = static_cast<char>(0x8E); break;
            case 0xE0:
            case 0xC0: character = static_cast<char>(0x85); break;
            case 0xE9: character = static_cast<char>(0x82); break;
            case 0xC9: character = static_cast<char>(0x90); break;
            case 0xEA:
            case 0xCA: character = static_cast<char>(0x88); break;
            case 0xF3:
            case 0xD3: character = static_cast<char>(0xA2); break;
            case 0xF4:
            case 0xD4: character = static_cast<char>(0x93); break;
            case 0xF5: character = static_cast<char>(0x94); break;
            case 0xD5: character = static_cast<char>(0x99); break;
            case 0xED:
            case 0xCD: character = static_cast<char>(0xA1); break;
            case 0xFA:
            case 0xDA: character = static_cast<char>(0xA3); break;
            default: break;
        }
    }
}

void drawFontAtlas(int32_t style, uint32_t* pixels, int32_t pitch)
{
    const AtlasCanvas canvas{pixels, pitch};
    for (int32_t r = 0;; r++) {
        for (int32_t j = 1; j <= 16; j++) {
            const int32_t code = j + 16 * r + 31;
            const int32_t x0 = 16 * (j - 1), y0 = 24 * r;
            std::string text = specialGlyph(canvas, style, static_cast<uint8_t>(code), x0, y0);
            drawCellText(canvas, style, text, x0, y0);
        }
        if (16 * r + 47 >= 255) break;
    }
}

std::vector<TextLine> layoutText(const std::string& text, float x, float y, float sizeX, float sizeY, int32_t centred)
{
    StringList lines;
    STRING2ARRAY(text, "\r\n", lines, 0);
    std::vector<TextLine> layout;
    for (size_t n = 1; n < lines.size(); n++) {
        TextLine line;
        line.text = lines[n];
        line.x = x;
        if (centred) line.x -= static_cast<double>(line.text.size()) * sizeX * 4.5;
        line.y = -static_cast<double>(y) + 21.0 * sizeY * (1.0 - static_cast<double>(n));
        layout.push_back(std::move(line));
    }
    return layout;
}

bool useSmallFont(float sizeX, float sizeY)
{
    if (engine.screenWidth <= 0 || engine.screenHeight <= 0) return true;
    return sizeX <= static_cast<float>(engine.virtualWidth) / static_cast<float>(engine.screenWidth) &&
           sizeY <= static_cast<float>(engine.virtualHeight) / static_cast<float>(engine.screenHeight);
}

uint32_t glyphListBase(int32_t glyphSet)
{
    const GlyphLists lists = glyphLists(glyphSet);
    return lists.base + static_cast<uint32_t>(lists.offset);
}

void ZENT_PREPAREFONT(int32_t style, int32_t saveBitmap)
{
    flushQuadBatch();
    if (fontTexture != 0) return;
    engine.boundTexture = 0;
    Image* atlas = createImage(fontAtlasSize, fontAtlasSize);
    Image* small = createImage(fontAtlasSize, fontAtlasSize);
    if (!atlas || !small) {
        releaseImage(atlas);
        releaseImage(small);
        return;
    }
    drawFontAtlas(style, atlas->pixels, atlas->pitch / 4);

    if (saveBitmap) {
        logNumber(static_cast<int64_t>(saveFontBitmap(atlas)));
        logLine("");
    }

    copyImage(atlas, small, 0, 0);
    IMAGESCALE2XANDEAGLE(atlas);
    if (!atlas) {
        releaseImage(small);
        return;
    }

    if (!storeFontAtlas(fontTexture, atlas, 32, 48, "Font is texture ")) {
        releaseImage(small);
        return;
    }
    storeFontAtlas(smallFontTexture, small, 16, 24, "Small font is texture ");

    if (!engine.openglRenderer) return;
    bindTextureSlot(fontTexture);
    compileGlyphLists(fontLists, fontGlyphs);
    compileGlyphLists(gridLists16, gridGlyphs16);
    compileGlyphLists(gridLists8, gridGlyphs8);
}

void ZENT_PRINT(float x, float y, float z, const std::string& text, float sizeX, float sizeY, int32_t centred,
                int32_t blend, uint32_t color, int32_t facing, int32_t texture, int32_t glyphSet)
{
    if (text.empty()) {
        flushQuadBatch();
        return;
    }
    engine.frameDrawn = 1;
    std::string mapped = text;
    STRINGASCII(mapped);

    if (!engine.openglRenderer) {
        softwareText(x, -y, mapped, color);
        return;
    }
    if (fontTexture == 0) ZENT_PREPAREFONT(3, 0);
    const int32_t atlas = texture != 0 ? texture : useSmallFont(sizeX, sizeY) ? smallFontTexture : fontTexture;

    // The line's placement, applied to the modelview matrix.
    auto place = [&](const TextLine& line) {
        glTranslated(line.x, line.y, static_cast<double>(engine.cameraZ) - z);
        faceModelview(facing, sizeX, sizeY);
    };

    const bool stereo = engine.stereo3d != 0 && engine.drawToTexture == 0;
    // Single-pass text joins the quad batch, a run a line; the lights would
    // light the glyphs with the normal OpenGL holds, which the batch does not
    // keep, so lit text draws at once like stereo text.
    if (quadBatching && !stereo && !glIsEnabled(GL_LIGHTING)) {
        const int32_t glName = isTextureSlot(atlas) ? textures[atlas].glName : engine.boundTexture;
        const GlyphLists lists = glyphLists(glyphSet);
        // Before any placement: the atlas's alpha, which tells the blank
        // glyphs, is read back (and the batch drawn) the first time.
        readTextureOpacity(glName);
        for (const TextLine& line : layoutText(mapped, x, y, sizeX, sizeY, centred)) {
            place(line);
            queueTextLine(line.text, lists, glName, blend, color);
            ZENT_SET3DCOORDS(0);
        }
        return;
    }

    flushQuadBatch();
    bindTextureSlot(atlas);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    if (blend != engine.blendMode) ZENT_SETBLENDMODE(blend);
    glColor4ub(static_cast<GLubyte>(color >> 16), static_cast<GLubyte>(color >> 8), static_cast<GLubyte>(color),
               static_cast<GLubyte>(color >> 24));

    const int32_t passes = stereo ? 2 : 1;
    const GlyphLists lists = glyphLists(glyphSet);
    glListBase(glyphListBase(glyphSet));
    for (TextLine& line : layoutText(mapped, x, y, sizeX, sizeY, centred)) {
        std::erase_if(line.text, [&](char character) { return glyphIndex(lists, character) < 0; });
        for (int32_t pass = 0; pass < passes; pass++) {
            if (stereo) {
                if (pass == 1) ZENT_SET3DCOORDS(1);
                if (pass == 0) glColorMask(1, 0, 0, 0);
                else glColorMask(0, 1, 1, 0);
            }
            place(line);
            glCallLists(static_cast<GLsizei>(line.text.size()), GL_UNSIGNED_BYTE, line.text.data());
        }
        ZENT_SET3DCOORDS(0);
    }
    glColorMask(1, 1, 1, 1);
}

int32_t ZENT_TEXTURETEXT(int32_t& texture, int32_t columns, int32_t rows, const std::string& text, uint32_t color,
                         int32_t, int32_t fontSize)
{
    if (texture == 0) texture = ZENT_FREETEXTURE();
    if (!isTextureSlot(texture)) return 0;
    if (textures[texture].text == text) return 0;
    textures[texture].text = text;

    const uint32_t width = MAKEPOT(static_cast<uint32_t>(columns > 0 ? columns : 0) * 8u);
    const uint32_t height = MAKEPOT(static_cast<uint32_t>(rows > 0 ? rows : 0) * 16u);
    if (textures[texture].glName >= 0 && (textures[texture].width != width || textures[texture].height != height)) {
        ZENT_DELETETEXTURE(texture);
    }
    TEXTURE& slot = textures[texture];
    slot.width = width;
    slot.height = height;
    ZENT_SETTEXTUREFRAMESIZE(texture, width, height, -999);
    // A picture of another size (the slot's earlier text in software mode)
    // is made anew, so that the picture and the slot agree.
    if (slot.imagedata && (static_cast<uint32_t>(slot.imagedata->width) != width ||
                           static_cast<uint32_t>(slot.imagedata->height) != height)) {
        releaseImage(slot.imagedata);
        slot.imagedata = nullptr;
    }
    if (!slot.imagedata) slot.imagedata = createImage(static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (!slot.imagedata) return 0;

    const int32_t rowHeight = fontSize == 0 ? 8 : fontSize == 1 ? 14 : 16;
    if (engine.textRowHeight != rowHeight) engine.textRowHeight = rowHeight;

    Image* image = slot.imagedata;
    fillImageRect(image, 0, 0, image->width, image->height, 0);
    const uint32_t swapped = (color & 0xFF00FF00u) | ((color >> 16) & 0xFFu) | ((color & 0xFFu) << 16);
    const int32_t fontRows = textFontRows(engine.textRowHeight);
    size_t start = 0;
    for (int32_t n = 1; n <= rows && start <= text.size(); n++) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (line.empty()) break;
        drawTextFont(image->pixels, image->width, image->height, image->pitch / 4, 2, 16 * n - 14, line, 0xFF000000u,
                     fontRows);
        drawTextFont(image->pixels, image->width, image->height, image->pitch / 4, 1, 16 * n - 15, line, swapped,
                     fontRows);
        start = end + 1;
    }

    if (engine.openglRenderer) GLUPLOADBGRATEXTURE(slot.glName, slot.imagedata, 0, engine.textureFilter, 0);
    ZENT_SETTEXTUREFRAMES(texture, 1, 1, 1);
    return 1;
}

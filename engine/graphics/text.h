// text.h -- bitmap font and text: the font atlases built at run time from the
// built-in 8 x 16 text font, text drawn as one textured quad per character
// through display lists, the mapping of accented letters to code page 437 and
// text rendered into a texture slot.
//
// Main thread only (the one that owns the OpenGL context).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Display-list bases of the three glyph sets, 0 until made.
extern uint32_t fontLists;    // the engine's font atlas
extern uint32_t gridLists16;  // a 16 x 16 grid texture
extern uint32_t gridLists8;   // a 16 x 8 grid texture

// Builds both atlases and the display lists unless the font is prepared.
// Styles: 1 hard shadow, 2 soft shadow, 3 outline, 4 shaded glyphs.
void ZENT_PREPAREFONT(int32_t style, int32_t saveBitmap);
void ZENT_PRINT(float x, float y, float z, const std::string& text, float sizeX, float sizeY, int32_t centred,
                int32_t blend, uint32_t color, int32_t facing, int32_t texture, int32_t glyphSet);
// Maps the accented Latin-1 letters of the game's texts to code page 437.
void STRINGASCII(std::string& text);
// Renders text (lines split at line feeds) into a texture slot; returns 0
// when the text is the one drawn last time and nothing was redrawn, 1 when it
// was drawn.
int32_t ZENT_TEXTURETEXT(int32_t& texture, int32_t columns, int32_t rows, const std::string& text, uint32_t color,
                         int32_t spare, int32_t fontSize);

// The computations behind the routines above, free of OpenGL.

constexpr int32_t fontAtlasSize = 256;
constexpr const char* fontBitmapPath = "/tmp/zentfont.bmp";

// Draws the glyph cells of a style into a 256 x 256 atlas of 32-bit pixels,
// `pitch` words from one row to the next.
void drawFontAtlas(int32_t style, uint32_t* pixels, int32_t pitch);

// Where ZENT_PRINT puts each line: its text and, in OpenGL's frame, the
// top-left point of its first glyph (before the depth).
struct TextLine {
    std::string text;
    double x = 0;
    double y = 0;
};
// `text` is split at each CR LF pair; y is in engine units (downwards).
std::vector<TextLine> layoutText(const std::string& text, float x, float y, float sizeX, float sizeY,
                                 int32_t centred);
// Whether text of this size is drawn from the small atlas: it is not
// magnified on the screen.
bool useSmallFont(float sizeX, float sizeY);
// The display-list base glCallLists is given for a glyph set.
uint32_t glyphListBase(int32_t glyphSet);

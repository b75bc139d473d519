// texture.h -- the texture table: numbered slots pairing an OpenGL texture
// object with the sprite-sheet cells the renderer cuts from it, the free-slot
// search, deletion, blank render targets, the binding cache and the uploads of
// engine pictures.
//
// Callers hold a slot by its texture number (1..textureSlots). Every routine
// that fills a slot takes the caller's variable by reference: 0 asks for the
// first free slot (its number is written back), a slot in use is emptied
// first and reused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/fixed_table.h"
#include "engine/platform/image.h"

struct TEXTURE {
    int32_t glName = -1;         // OpenGL texture name; -1: no texture object
    uint32_t width = 0;          // the slot's picture (blank render target: the texture's size)
    uint32_t height = 0;
    uint32_t columns = 1;        // sprite-sheet cells across and down
    uint32_t rows = 1;
    uint32_t frameWidth = 0;     // cell size in pixels; 0: width / columns, worked out when drawn
    uint32_t frameHeight = 0;
    double uStep = 0.0;          // cell size as a fraction of the texture; negative: 1 / columns
    double vStep = 0.0;
    int32_t lastFrame = 0;       // highest cell number drawing accepts
    int32_t kitImage = 0;        // imagedata came from the PNG decoder
    Image* imagedata = nullptr;  // software copy of the picture
    Image* tmpimage = nullptr;   // second picture of the software sprite path
    std::string text = "\n";     // text last drawn into the slot; a fresh slot draws any text once
    int32_t scale = 1;           // 2 when the picture was doubled at load time
};

constexpr int32_t textureSlots = 65025;  // 255 x 255

// Slots 1..textureSlots; element 0 is never a slot. Only the slots up to the
// highest one used are held in memory.
extern FixedTable<TEXTURE> textures;
// Slots of the large and small font atlases; deleting all textures spares
// their texture objects. 0 while the font is not prepared.
extern int32_t fontTexture;
extern int32_t smallFontTexture;

// Makes the table anew with default records (program start, ZENT_CLEAR,
// deleting all). Releases nothing: callers empty the slots first.
void createTextureTable();
// Whether `texture` names a slot.
inline bool isTextureSlot(int32_t texture) { return texture >= 1 && texture <= textureSlots; }

uint32_t MAKEPOT(uint32_t n);
int32_t ZENT_FREETEXTURE();
void ZENT_DELETETEXTURE(int32_t texture);
void ZENT_CREATETEXTURE(int32_t& texture, int32_t width, int32_t height);
void ZENT_BINDTEXTURE(int32_t glName);
void ZENT_TEXTUREINFO(int32_t texture, int32_t& frameWidth, int32_t& frameHeight, int32_t& lastFrame);
void ZENT_SETTEXTUREFRAMESIZE(int32_t texture, uint32_t cellWidth, uint32_t cellHeight, int32_t frames);
void ZENT_SETTEXTUREFRAMES(int32_t texture, uint32_t columns, uint32_t rows, int32_t frames);

void GLUPLOADTEXTURE(int32_t& glName, Image* image, int32_t modulate, int32_t bgra, int32_t linear);
void GLUPLOADBGRATEXTURE(int32_t& glName, Image* image, int32_t modulate, int32_t linear, int32_t format);
void ZENT_IMAGERGBA2BGRA(Image* image);
void IMAGERESIZE(Image*& image, int32_t width, int32_t height);

// Whether every texel of a texture object is opaque (alpha 255), as the
// engine's own uploads of pictures know it: a texture written any other way
// (a screen capture, a blank render target, a compressed format) counts as
// not opaque. The quad batch leaves the alpha test out where it could throw
// nothing away.
bool textureOpaque(int32_t glName);
void noteTextureOpacity(int32_t glName, bool opaque);
// Whether every pixel of `count` 32-bit pixels (alpha in the top byte as
// stored in memory, either channel order) is opaque.
bool pixelsOpaque(const uint32_t* pixels, size_t count);
// Whether a texture stored in this internal format keeps its texels' alpha
// exactly.
bool exactAlphaFormat(int32_t internalFormat);

// For the loaders: puts the first free slot into the caller's variable when
// it holds 0. False when the table is full (reported in a debug line) or the
// number names no slot; the loader then drops the request.
bool takeTextureSlot(int32_t& texture);
// Empties the slot when it holds a texture object or a picture.
void emptyTextureSlot(int32_t texture);

// flc_sheets.cpp -- every frame of an FLC file laid into one sprite sheet:
// sized automatically for a texture slot (the game's tile and title sheets),
// at a given size for a slot, or as a plain picture.
#include <GL/gl.h>

#include "engine/core/engine_state.h"
#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/graphics/flc.h"
#include "engine/graphics/scalers.h"
#include "engine/graphics/texture.h"

namespace {

// The smallest power of two not below n, found by doubling from 1: 300 gives 512, 512 stays 512,
// and 0 or less gives 0.
int64_t powerOfTwoAtLeast(int64_t n)
{
    if (n <= 0) return 0;
    int64_t pot = 1;
    while (pot < n) pot <<= 1;
    return pot;
}

// Where the next frame goes, and the cells counted so far.
struct SheetCursor {
    // x and y are the pixel position of the next cell's top left corner.
    int64_t x = 0;
    int64_t y = 0;
    // Counted only while the cursor is in the top row.
    uint32_t columns = 0;
    // Goes up as soon as a row is full, whether or not another frame follows.
    uint32_t rows = 1;
};

// After a frame was placed: on along the row, and down to the next row when
// a further frame would not fit (`wrapWhenFull`: also when it would exactly
// fit, as the given-size loaders do).
void advanceCursor(SheetCursor& cursor, int64_t frameWidth, int64_t frameHeight, int64_t sheetWidth,
                   bool wrapWhenFull)
{
    cursor.x += frameWidth;
    if (cursor.y == 0) cursor.columns++;
    // With frames 100 wide on a sheet 400 wide, x is 300 after the third frame. The test with >=
    // wraps there and leaves 3 columns; the test with > goes on to a fourth.
    bool full = wrapWhenFull ? cursor.x + frameWidth >= sheetWidth : cursor.x + frameWidth > sheetWidth;
    if (full) {
        cursor.x = 0;
        cursor.y += frameHeight;
        cursor.rows++;
    }
}

// Places every frame after the first onto `sheet` (null: only counted), with
// frames in the mask colour leaving the sheet alone. Returns the frames placed.
int32_t layGivenSheet(const std::string& file, Image* sheet, int64_t sheetWidth, SheetCursor& cursor)
{
    // Set before the file is opened: layout 0 keeps the frame buffer at the file's exact size,
    // without padding to powers of two, and palette entry 0 becomes colour 0 as the palette is
    // decoded.
    flcOpenglLayout = 0;
    flcTransparentZero = 1;
    flcDepth = engine.screenDepth;
    FLCOPEN(file);
    const int64_t width = flcHeader().width, height = flcHeader().height;
    int32_t placed = 0;
    bool first = true;
    while (Image* frame = FLCRENDERNEXTFRAME()) {
        // The ring frame at the end repeats the first picture, so the first is skipped here. From
        // 10 frames, cells 0 to 8 hold pictures 2 to 10 and cell 9 holds picture 1.
        if (first) {
            first = false;
            continue;
        }
        placed++;
        // A frame that starts outside the sheet is not drawn, but it is still counted and still
        // moves the cursor. Without a sheet the height counts as 0, so nothing is copied.
        if (cursor.x < sheetWidth && cursor.y < (sheet ? sheet->height : 0)) {
            copyImageMasked(frame, sheet, int32_t(cursor.x), int32_t(cursor.y));
        }
        advanceCursor(cursor, width, height, sheetWidth, true);
    }
    return placed;
}

std::string sizeText(int64_t width, int64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

// For 20 frames of 320 x 200 and a limit of 4096, the single row is 21 * 320 = 6720 wide. One
// halving gives 3360 x 400, and rounding up gives 4096 x 512, with room for 12 cells in each of 2
// rows. Without `rowsByLimit` the result stays 6720 x 200.
void flcSheetSize(int64_t frameWidth, int64_t frameHeight, int64_t frames, int64_t limit, bool rowsByLimit,
                  int64_t& sheetWidth, int64_t& sheetHeight)
{
    sheetWidth = frameWidth * (frames + 1);
    sheetHeight = frameHeight;
    if (!rowsByLimit) return;
    while (sheetWidth > limit) {
        sheetHeight *= 2;
        sheetWidth = roundToInt64(double(sheetWidth) / 2.0);
    }
    sheetWidth = powerOfTwoAtLeast(sheetWidth);
    sheetHeight = powerOfTwoAtLeast(sheetHeight);
}

// The slot is emptied before the file is opened, so a refused file or an oversized sheet leaves it
// without a picture. ZENT_LOADSPRITEFLC2 works the other way round.
void ZENT_LOADSPRITEFLC(int32_t& texture, const std::string& file, int32_t& lastFrame)
{
    if (!ZENT_FILEEXIST(file)) return;
    logDebug(file + " is " + ZENT_FILETYPE(file));
    if (!takeTextureSlot(texture)) return;
    emptyTextureSlot(texture);
    flcOpenglLayout = 0;
    flcTransparentZero = 1;
    TEXTURE& slot = textures[texture];
    slot.columns = 0;
    slot.rows = 1;
    slot.lastFrame = -1;
    slot.text.clear();

    FLCOPEN(file);
    const FlcHeader header = flcHeader();
    // Taken from the header, while slot.lastFrame counts the frames really placed, starting from
    // -1. Both give 9 for 10 frames; a file refused for its header gives -1 here.
    lastFrame = int32_t(header.frames) - 1;

    int64_t limit = engine.maxTextureSize;
    // Leaves room for the doubling further down: a maximum of 4096 lays the sheet out within 2048,
    // which scales back to 4096.
    if (engine.textureScaler) limit = roundToInt64(double(limit) / 2.0);
    int64_t sheetWidth = 0, sheetHeight = 0;
    flcSheetSize(header.width, header.height, header.frames, limit, engine.openglRenderer != 0, sheetWidth,
                 sheetHeight);
    // The size is checked in 64 bits, before it is narrowed for createImage.
    if (imageSizeAllowed(sheetWidth, sheetHeight)) {
        slot.imagedata = createImage(int32_t(sheetWidth), int32_t(sheetHeight));
    }
    if (!slot.imagedata) {
        logLine("FLC : " + file + " : a sprite sheet of " + sizeText(sheetWidth, sheetHeight) + " is too large");
        // The file is still open and in memory at this point, as no frame has been taken from it.
        flcClose();
        return;
    }

    SheetCursor cursor;
    bool first = true;
    while (Image* frame = FLCRENDERNEXTFRAME()) {
        if (first) {
            first = false;
            continue;
        }
        slot.lastFrame++;
        if (cursor.x < sheetWidth && cursor.y < sheetHeight) {
            copyImage(frame, slot.imagedata, int32_t(cursor.x), int32_t(cursor.y));
        }
        // Here a last cell that exactly fits the row is used, unlike in the loaders with a given
        // size.
        advanceCursor(cursor, header.width, header.height, sheetWidth, false);
    }
    slot.columns = cursor.columns;
    slot.rows = cursor.rows;

    slot.width = uint32_t(sheetWidth);
    slot.height = uint32_t(sheetHeight);
    slot.frameWidth = header.width;
    slot.frameHeight = header.height;
    // The share of the sheet one cell takes: 320 on a width of 4096 gives 0.078125. Scaling
    // doubles cell and sheet alike, so the steps stay valid afterwards.
    slot.uStep = sheetWidth ? double(slot.frameWidth) / double(sheetWidth) : 0.0;
    slot.vStep = sheetHeight ? double(slot.frameHeight) / double(sheetHeight) : 0.0;
    slot.scale = 1;

    if (engine.textureScaler) {
        // Still needed after halving the limit, because that bounds only the width, and only in
        // OpenGL mode; the height grows with each added row.
        bool fits = 2 * sheetWidth <= engine.maxTextureSize && 2 * sheetHeight <= engine.maxTextureSize;
        if (fits) IMAGESCALE2XANDEAGLE(slot.imagedata);
        // The slot's sizes are doubled only if the picture really came out twice as wide;
        // otherwise they keep matching the unscaled sheet.
        if (fits && slot.imagedata && int64_t(slot.imagedata->width) == 2 * sheetWidth) {
            slot.scale = 2;
            slot.width *= 2;
            slot.height *= 2;
            slot.frameWidth *= 2;
            slot.frameHeight *= 2;
        } else {
            logDebug("WARNING : Could not scale texture due to max. texture size!");
        }
    }

    // With OpenGL the texture replaces the picture in memory, and the pointer is cleared so that
    // nothing uses the released image. The software renderer keeps the sheet and gets a work image
    // of one cell, created after scaling so that it has the final cell size.
    if (engine.openglRenderer) {
        GLUPLOADTEXTURE(slot.glName, slot.imagedata, 0, engine.bgraTextures, engine.textureFilter);
        releaseImage(slot.imagedata);
        slot.imagedata = nullptr;
    } else {
        slot.tmpimage = createImage(int32_t(slot.frameWidth), int32_t(slot.frameHeight));
    }
    logDebug("FLC : " + file + " tex = " + std::to_string(texture) + " : " + sizeText(sheetWidth, sheetHeight) +
             " : last frame = " + std::to_string(slot.lastFrame) + ".");
}

// The sheet is built before the slot is emptied, so if it cannot be created the function returns
// without emptying the slot.
void ZENT_LOADSPRITEFLC2(int32_t& texture, const std::string& file, int32_t sheetWidth, int32_t sheetHeight)
{
    if (!takeTextureSlot(texture)) return;
    Image* sheet = createImage(sheetWidth, sheetHeight);
    if (!sheet) {
        logLine("FLC : " + file + " : a sprite sheet of " + sizeText(sheetWidth, sheetHeight) + " is too large");
        return;
    }
    SheetCursor cursor;
    int32_t placed = layGivenSheet(file, sheet, sheetWidth, cursor);
    // The header outlives the decoder, which closes itself after the last frame, so the cell size
    // can still be read here.
    const FlcHeader header = flcHeader();

    emptyTextureSlot(texture);
    TEXTURE& slot = textures[texture];
    slot.width = uint32_t(sheetWidth);
    slot.height = uint32_t(sheetHeight);
    slot.columns = cursor.columns;
    slot.rows = cursor.rows;
    slot.lastFrame = placed - 1;
    slot.frameWidth = header.width;
    slot.frameHeight = header.height;
    slot.uStep = sheetWidth ? double(header.width) / sheetWidth : 0.0;
    slot.vStep = sheetHeight ? double(header.height) / sheetHeight : 0.0;

    if (engine.openglRenderer) {
        // After the upload the sheet is released; in software mode ownership passes to the slot
        // instead.
        GLUPLOADTEXTURE(slot.glName, sheet, 0, engine.bgraTextures, engine.textureFilter);
        releaseImage(sheet);
    } else {
        slot.imagedata = sheet;
    }
    logDebug("FLC : loaded " + file + " as texture " + std::to_string(texture) + ". Last frame is " +
             std::to_string(slot.lastFrame) + ".");
}

// The cursor's counts are dropped, so the caller has to know the cell layout. A file that delivers
// no frames still returns a sheet, with nothing laid on it.
Image* FLCLOADSPRITE(const std::string& file, int32_t sheetWidth, int32_t sheetHeight)
{
    Image* sheet = createImage(sheetWidth, sheetHeight);
    if (!sheet) return nullptr;
    SheetCursor cursor;
    layGivenSheet(file, sheet, sheetWidth, cursor);
    return sheet;
}

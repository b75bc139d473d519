// flc.cpp -- the FLI/FLC decoder: header, frames, chunks, palette.
//
// The whole file is read into memory when it is opened; every read is checked
// against the end of the data it may use, so a truncated or damaged file
// yields no data where it ends and the pixels that would fall outside the
// frame buffer are dropped. A chunk reads at most to the end of its frame, and
// every frame and chunk moves the reading on, so decoding any file takes time
// in proportion to its size.
#include "engine/graphics/flc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/config_file.h"
#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/graphics/texture.h"

int32_t flcOpenglLayout = 0;
int32_t flcTransparentZero = 0;
int32_t flcDepth = 32;

namespace {

constexpr uint16_t flcMagicFli = 0xAF11;
constexpr uint16_t flcMagicFlc = 0xAF12;
constexpr uint16_t frameMagic = 0xF1FA;
constexpr size_t fileHeaderSize = 128;
constexpr size_t frameHeaderSize = 16;
constexpr size_t chunkHeaderSize = 6;

struct FlcDecoder {
    unsigned char* data = nullptr;
    size_t size = 0;
    bool open = false;
    uint64_t position = 0;
    FlcHeader header;
    Image* frame = nullptr;
    // NOTE: wider than the file's 16-bit frame count, so that a file of 65535
    // frames still ends after its ring frame.
    int32_t counter = 0;
    uint32_t palette[256] = {};
};

FlcDecoder flc;

// Little-endian reads from [position, limit). A read that would pass the limit
// delivers 0 and marks the reader exhausted; decoding stops there.
struct Reader {
    const unsigned char* data;
    uint64_t position;
    uint64_t limit;
    bool exhausted = false;

    uint8_t byte()
    {
        if (position >= limit) {
            exhausted = true;
            return 0;
        }
        return data[position++];
    }
    int8_t signedByte() { return int8_t(byte()); }
    uint16_t word()
    {
        uint16_t low = byte();
        return uint16_t(low | (uint16_t(byte()) << 8));
    }
    uint32_t dword()
    {
        uint32_t low = word();
        return low | (uint32_t(word()) << 16);
    }
};

inline void putPixel(int64_t x, int64_t y, uint8_t index)
{
    Image* frame = flc.frame;
    if (x < 0 || y < 0 || x >= frame->width || y >= frame->height) return;
    frame->row(int32_t(y))[x] = flc.palette[index];
}

uint32_t paletteColor(uint32_t red, uint32_t green, uint32_t blue)
{
    if (flcOpenglLayout) return 0xFF000000u | (blue << 16) | (green << 8) | red;
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

// Types 4 (components 0..255) and 11 (components 0..63).
void decodePalette(Reader& in, bool sixBit)
{
    uint32_t packets = in.word();
    uint32_t index = 0;
    for (uint32_t packet = 0; packet < packets && !in.exhausted; packet++) {
        index += in.byte();
        uint32_t count = in.byte();
        if (count == 0) count = 256;
        for (uint32_t i = 0; i < count; i++) {
            uint32_t rgb[3];
            for (uint32_t& component : rgb) {
                component = in.byte();
                // 0..63 widened by repeating the top bits, so 63 becomes 255.
                if (sixBit) component = ((component & 63) << 2) | ((component & 63) >> 4);
            }
            if (in.exhausted) break;
            // Entries past 255 do not exist; the packet's colours there are dropped.
            if (index < 256) flc.palette[index] = paletteColor(rgb[0], rgb[1], rgb[2]);
            index++;
        }
    }
    if (flcTransparentZero) flc.palette[0] = 0;
}

// Type 13.
void decodeBlack()
{
    fillImageRect(flc.frame, 0, 0, flc.header.width, flc.header.height, 0xFF000000u);
}

// Type 16.
void decodeCopy(Reader& in)
{
    for (int64_t y = 0; y < flc.header.height; y++) {
        for (int64_t x = 0; x < flc.header.width; x++) {
            uint8_t index = in.byte();
            if (in.exhausted) return;
            putPixel(x, y, index);
        }
    }
}

// Type 15.
void decodeByteRun(Reader& in)
{
    const int64_t width = flc.header.width;
    for (int64_t y = 0; y < flc.header.height; y++) {
        in.byte();
        int64_t x = 0;
        while (x < width) {
            int32_t count = in.signedByte();
            if (in.exhausted) return;
            if (count < 0) {
                for (int32_t i = 0; i < -count; i++) {
                    uint8_t index = in.byte();
                    if (in.exhausted) return;
                    putPixel(x++, y, index);
                }
            } else {
                uint8_t index = in.byte();
                if (in.exhausted) return;
                for (int32_t i = 0; i < count; i++) putPixel(x++, y, index);
            }
        }
    }
    in.byte();
}

// Type 12.
void decodeByteDelta(Reader& in)
{
    int64_t y = in.word();
    uint32_t lines = in.word();
    for (uint32_t line = 0; line < lines && !in.exhausted; line++, y++) {
        uint32_t packets = in.byte();
        int64_t x = 0;
        for (uint32_t packet = 0; packet < packets; packet++) {
            x += in.byte();
            int32_t count = in.signedByte();
            if (in.exhausted) return;
            if (count >= 0) {
                for (int32_t i = 0; i < count; i++) {
                    uint8_t index = in.byte();
                    if (in.exhausted) return;
                    putPixel(x++, y, index);
                }
            } else {
                uint8_t index = in.byte();
                if (in.exhausted) return;
                for (int32_t i = 0; i < -count; i++) putPixel(x++, y, index);
            }
        }
    }
    in.byte();
}

// Type 7.
void decodeWordDelta(Reader& in)
{
    uint32_t lines = in.word();
    int64_t y = 0;
    for (uint32_t line = 0; line < lines && !in.exhausted; line++, y++) {
        uint32_t packets = 0;
        for (;;) {
            uint16_t opcode = in.word();
            if (in.exhausted) return;
            uint32_t kind = opcode >> 14;
            if (kind == 3) {
                y -= int16_t(opcode);
            } else if (kind == 2) {
                putPixel(int64_t(flc.header.width) - 1, y, uint8_t(opcode & 0xFF));
            } else if (kind == 0) {
                packets = opcode;
                break;
            }
        }
        int64_t x = 0;
        for (uint32_t packet = 0; packet < packets; packet++) {
            x += in.byte();
            int32_t count = in.signedByte();
            if (in.exhausted) return;
            if (count >= 0) {
                for (int32_t i = 0; i < count; i++) {
                    uint8_t first = in.byte(), second = in.byte();
                    if (in.exhausted) return;
                    putPixel(x, y, first);
                    putPixel(x + 1, y, second);
                    x += 2;
                }
            } else {
                uint8_t first = in.byte(), second = in.byte();
                if (in.exhausted) return;
                for (int32_t i = 0; i < -count; i++) {
                    putPixel(x, y, first);
                    putPixel(x + 1, y, second);
                    x += 2;
                }
            }
        }
    }
}

void decodeFrameChunks(uint64_t frameStart, uint64_t frameSize, uint32_t chunks)
{
    Reader in{flc.data, frameStart + frameHeaderSize, std::min<uint64_t>(frameStart + frameSize, flc.size)};
    for (uint32_t chunk = 0; chunk < chunks; chunk++) {
        uint64_t chunkStart = in.position;
        uint32_t chunkSize = in.dword();
        uint16_t type = in.word();
        if (in.exhausted) return;
        switch (type) {
            case 4: decodePalette(in, false); break;
            case 11: decodePalette(in, true); break;
            case 7: decodeWordDelta(in); break;
            case 12: decodeByteDelta(in); break;
            case 13: decodeBlack(); break;
            case 15: decodeByteRun(in); break;
            case 16: decodeCopy(in); break;
            default:
                // A size that does not cover its own header would never move
                // on; such a chunk ends the frame's chunk list.
                if (chunkSize < chunkHeaderSize) return;
                in.position = chunkStart + chunkSize;
                break;
        }
        if (in.exhausted) return;
    }
}

}  // namespace

void flcClose()
{
    free(flc.data);
    flc.data = nullptr;
    flc.size = 0;
    flc.open = false;
    flc.position = 0;
    flc.counter = 0;
    releaseImage(flc.frame);
    flc.frame = nullptr;
}

bool flcIsOpen() { return flc.open; }

const FlcHeader& flcHeader() { return flc.header; }

uint32_t flcPaletteEntry(int32_t index) { return index >= 0 && index < 256 ? flc.palette[index] : 0; }

void flcResetPalette() { memset(flc.palette, 0, sizeof flc.palette); }

void FLCOPEN(const std::string& file)
{
    flcClose();
    if (!ZENT_FILEEXIST(file)) return;
    size_t length = 0;
    flc.data = LOADBUFFER(file, &length);
    flc.size = flc.data ? length : 0;

    unsigned char header[fileHeaderSize] = {};
    if (flc.data) memcpy(header, flc.data, std::min(flc.size, fileHeaderSize));
    auto word = [&](int at) { return uint16_t(header[at] | (header[at + 1] << 8)); };
    flc.header.magic = word(4);
    flc.header.frames = word(6);
    // NOTE: every frame takes at least its 16-byte header, so a file cannot
    // hold more frames than that; a count beyond it would size sprite sheets
    // and playback loops for frames that are not there.
    const uint64_t framesHeld = flc.size > fileHeaderSize ? (flc.size - fileHeaderSize) / frameHeaderSize : 0;
    if (flc.header.frames > framesHeld) {
        logLine("FLC : " + file + " claims " + std::to_string(flc.header.frames) + " frames but holds at most " +
                std::to_string(framesHeld));
        flc.header.frames = uint16_t(framesHeld);
    }
    flc.header.width = word(8);
    flc.header.height = word(10);

    int64_t bufferWidth = flc.header.width, bufferHeight = flc.header.height;
    if (flcOpenglLayout) {
        bufferWidth = MAKEPOT(uint32_t(bufferWidth));
        bufferHeight = MAKEPOT(uint32_t(bufferHeight));
    }
    bool magicOk = flc.header.magic == flcMagicFli || flc.header.magic == flcMagicFlc;
    bool sizeOk = flc.header.width >= 1 && flc.header.height >= 1 && flc.header.width <= maxFlcSide &&
                  flc.header.height <= maxFlcSide && bufferWidth * bufferHeight <= maxFlcFramePixels;
    if (sizeOk) flc.frame = createImage(int32_t(bufferWidth), int32_t(bufferHeight));
    if (!magicOk || !flc.frame) {
        flcClose();
        flc.header = FlcHeader{};
        return;
    }
    flc.position = fileHeaderSize;
    flc.counter = 0;
    flc.open = true;
}

Image* FLCRENDERNEXTFRAME()
{
    if (!flc.open) return nullptr;
    uint64_t frameStart = flc.position;
    Reader in{flc.data, frameStart, flc.size};
    uint32_t frameSize = in.dword();
    uint16_t magic = in.word();
    uint16_t chunks = in.word();
    if (!in.exhausted && magic == frameMagic) decodeFrameChunks(frameStart, frameSize, chunks);

    // NOTE: a frame is never shorter than its own header, so that a damaged
    // size cannot hold the decoder on one spot.
    flc.position = frameStart + std::max<uint64_t>(frameSize, frameHeaderSize);
    flc.counter++;
    if (flc.counter > int32_t(flc.header.frames) + 1) {
        flcClose();
        return nullptr;
    }
    return flc.frame;
}

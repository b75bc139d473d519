// flc_writer.h -- builds FLC/FLI files byte by byte for the tests, the
// benchmarks and the fuzz seeds: every chunk type the decoder knows, written
// either from explicit packets (to pin down one rule) or encoded from indexed
// frames (to make whole animations).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace flcwriter {

using Bytes = std::vector<uint8_t>;

inline void put8(Bytes& out, uint32_t value) { out.push_back(uint8_t(value)); }
inline void put16(Bytes& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
inline void put32(Bytes& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}
inline void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// A chunk: size (header included), type, payload.
inline Bytes chunk(uint16_t type, const Bytes& payload)
{
    Bytes out;
    put32(out, uint32_t(payload.size() + 6));
    put16(out, type);
    append(out, payload);
    return out;
}

struct Rgb {
    uint8_t r, g, b;
};
struct PalettePacket {
    uint8_t skip;
    std::vector<Rgb> colours;   // 256 colours are written with a count byte of 0
};

// Types 4 (components 0..255) and 11 (0..63).
inline Bytes paletteChunk(const std::vector<PalettePacket>& packets, bool sixBit = false)
{
    Bytes payload;
    put16(payload, uint32_t(packets.size()));
    for (const PalettePacket& packet : packets) {
        put8(payload, packet.skip);
        put8(payload, packet.colours.size() == 256 ? 0 : uint32_t(packet.colours.size()));
        for (const Rgb& c : packet.colours) {
            put8(payload, c.r);
            put8(payload, c.g);
            put8(payload, c.b);
        }
    }
    return chunk(sixBit ? 11 : 4, payload);
}

inline Bytes blackChunk() { return chunk(13, {}); }

// Type 16: width x height indices.
inline Bytes copyChunk(const Bytes& indices) { return chunk(16, indices); }

// Type 15 from indexed pixels: runs of 3 or more repeat, the rest are literals.
inline Bytes byteRunChunk(const Bytes& indices, int width, int height)
{
    Bytes payload;
    for (int y = 0; y < height; y++) {
        const uint8_t* line = indices.data() + size_t(y) * width;
        Bytes packets;
        int count = 0;
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 127 && line[x + run] == line[x]) run++;
            if (run >= 3) {
                put8(packets, uint32_t(run));
                put8(packets, line[x]);
                x += run;
            } else {
                int literal = 0;
                while (x + literal < width && literal < 128) {
                    int ahead = 1;
                    while (x + literal + ahead < width && ahead < 3 &&
                           line[x + literal + ahead] == line[x + literal]) ahead++;
                    if (ahead >= 3) break;
                    literal++;
                }
                if (literal == 0) literal = 1;
                put8(packets, uint32_t(uint8_t(int8_t(-literal))));
                for (int i = 0; i < literal; i++) put8(packets, line[x + i]);
                x += literal;
            }
            count++;
        }
        put8(payload, uint32_t(count & 0xFF));
        append(payload, packets);
    }
    put8(payload, 0);
    return chunk(15, payload);
}

// Type 12 from two indexed frames: the changed lines, each as literal packets
// over its changed spans.
inline Bytes byteDeltaChunk(const Bytes& before, const Bytes& after, int width, int height)
{
    int first = -1, last = -1;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            if (before[size_t(y) * width + x] != after[size_t(y) * width + x]) {
                if (first < 0) first = y;
                last = y;
            }
        }
    }
    Bytes payload;
    if (first < 0) first = last = 0;
    put16(payload, uint32_t(first));
    put16(payload, uint32_t(last - first + 1));
    for (int y = first; y <= last; y++) {
        Bytes packets;
        int count = 0, column = 0, x = 0;
        const size_t base = size_t(y) * width;
        while (x < width) {
            if (before[base + x] == after[base + x]) {
                x++;
                continue;
            }
            int skip = x - column;
            while (skip > 255) {   // a long gap takes empty packets
                put8(packets, 255);
                put8(packets, 0);
                count++;
                skip -= 255;
                column += 255;
            }
            int length = 0;
            while (x + length < width && length < 127 && before[base + x + length] != after[base + x + length]) {
                length++;
            }
            put8(packets, uint32_t(skip));
            put8(packets, uint32_t(length));
            for (int i = 0; i < length; i++) put8(packets, after[base + x + i]);
            count++;
            x += length;
            column = x;
        }
        put8(payload, uint32_t(count));
        append(payload, packets);
    }
    put8(payload, 0);
    return chunk(12, payload);
}

// Type 7 from two indexed frames: changed lines as literal pairs, unchanged
// stretches as line skips, an odd width's last pixel through its opcode.
inline Bytes wordDeltaChunk(const Bytes& before, const Bytes& after, int width, int height)
{
    Bytes payload, body;
    int lines = 0, skipped = 0;
    for (int y = 0; y < height; y++) {
        const size_t base = size_t(y) * width;
        bool changed = false;
        for (int x = 0; x < width; x++) changed |= before[base + x] != after[base + x];
        if (!changed) {
            skipped++;
            continue;
        }
        if (skipped > 0) put16(body, uint32_t(uint16_t(int16_t(-skipped))));
        skipped = 0;
        if (width % 2 == 1) put16(body, 0x8000u | after[base + width - 1]);
        Bytes packets;
        int count = 0, x = 0, pairs = width / 2;
        while (x < pairs) {
            int length = std::min(127, pairs - x);
            put8(packets, 0);
            put8(packets, uint32_t(length));
            for (int i = 0; i < length; i++) {
                put8(packets, after[base + 2 * (x + i)]);
                put8(packets, after[base + 2 * (x + i) + 1]);
            }
            x += length;
            count++;
        }
        put16(body, uint32_t(count));
        append(body, packets);
        lines++;
    }
    put16(payload, uint32_t(lines));
    append(payload, body);
    return chunk(7, payload);
}

// A frame block: size, magic (0xF1FA for frames; anything else is a block
// the decoder skips), chunk count, 8 reserved bytes, the chunks.
inline Bytes frame(const std::vector<Bytes>& chunks, uint16_t magic = 0xF1FA)
{
    Bytes body;
    for (const Bytes& c : chunks) append(body, c);
    Bytes out;
    put32(out, uint32_t(body.size() + 16));
    put16(out, magic);
    put16(out, uint32_t(chunks.size()));
    for (int i = 0; i < 8; i++) put8(out, 0);
    append(out, body);
    return out;
}

// The 128-byte header and the blocks after it. `frames` is the header's
// count, not counting the ring frame the caller appends as a block of its own.
inline std::string file(int width, int height, int frames, const std::vector<Bytes>& blocks, uint16_t magic = 0xAF12)
{
    Bytes out;
    put32(out, 0);
    put16(out, magic);
    put16(out, uint32_t(frames));
    put16(out, uint32_t(width));
    put16(out, uint32_t(height));
    put16(out, 8);   // depth
    out.resize(128, 0);
    for (const Bytes& block : blocks) append(out, block);
    uint32_t size = uint32_t(out.size());
    for (int i = 0; i < 4; i++) out[i] = uint8_t(size >> (8 * i));
    return std::string(out.begin(), out.end());
}

// A whole animation from indexed frames: frame 1 carries the palette and a
// byte-run picture, the others alternate word and byte deltas, and the ring
// frame returns to frame 1.
inline std::string animation(int width, int height, const std::vector<Rgb>& palette, const std::vector<Bytes>& pictures)
{
    std::vector<Bytes> blocks;
    blocks.push_back(frame({paletteChunk({{0, palette}}), byteRunChunk(pictures[0], width, height)}));
    for (size_t i = 1; i < pictures.size(); i++) {
        blocks.push_back(frame({i % 2 ? wordDeltaChunk(pictures[i - 1], pictures[i], width, height)
                                      : byteDeltaChunk(pictures[i - 1], pictures[i], width, height)}));
    }
    blocks.push_back(frame({wordDeltaChunk(pictures.back(), pictures[0], width, height)}));
    return file(width, height, int(pictures.size()), blocks);
}

}  // namespace flcwriter

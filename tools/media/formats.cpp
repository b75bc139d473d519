// formats.cpp -- the file formats the media generator writes: FLC animations
// (with a decoder of its own output, used to check every file before it is
// written), PNG through libpng, 16-bit PCM WAV and Ogg Vorbis through
// libvorbis's encoder.
#include <png.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "media.h"

namespace {

// Bytes go out low first, so 0xAF12 is written as 12 AF, whatever the byte order of the machine.
// Bits above the sixteenth are dropped, which lets callers pass negative counts cast to unsigned.
void put16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 255);
    out += static_cast<char>((v >> 8) & 255);
}

void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Overwrites four bytes that must already exist, since the string is not grown. It fills in sizes
// and offsets that become known after their place in the header was laid down.
void set32(std::string& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++) out[at + i] = static_cast<char>((v >> (8 * i)) & 255);
}

// A read that would pass the end gives 0 instead of failing, so the decoder can follow sizes and
// counts from a cut-off file without leaving the string. The casts to unsigned keep bytes from 128
// up from being sign-extended into the result.
uint32_t get16(const std::string& in, size_t at)
{
    if (at + 2 > in.size()) return 0;
    return static_cast<uint8_t>(in[at]) | (static_cast<uint8_t>(in[at + 1]) << 8);
}

uint32_t get32(const std::string& in, size_t at)
{
    return get16(in, at) | (get16(in, at + 2) << 16);
}

constexpr uint16_t flcMagic = 0xAF12;
constexpr uint16_t frameMagic = 0xF1FA;
constexpr uint16_t chunkPalette256 = 4;
constexpr uint16_t chunkWordDelta = 7;
constexpr uint16_t chunkByteRun = 15;

// The size field counts the 6-byte chunk header and any padding. With 5 data bytes the size is 11,
// rounded up to 12, and one zero byte is appended, so a reader that adds the size to the chunk's
// start lands exactly on the next chunk.
std::string chunk(uint16_t type, const std::string& data)
{
    std::string out;
    uint32_t size = 6 + static_cast<uint32_t>(data.size());
    size += size & 1;
    put32(out, size);
    put16(out, type);
    out += data;
    if (out.size() < size) out += '\0';
    return out;
}

// Colours are stored with three bytes per entry, which makes 772 data bytes after the packet
// header. decodeFlcFrames passes over this chunk, so decoding compares indices and says nothing
// about colours.
std::string paletteChunk(const Palette& palette)
{
    std::string data;
    put16(data, 1);          // one packet
    data += '\0';            // skip no entries
    data += '\0';            // 0 stands for all 256
    for (int e = 0; e < 256; e++) {
        for (int ch = 0; ch < 3; ch++) data += static_cast<char>(palette.rgb[e][ch]);
    }
    return chunk(chunkPalette256, data);
}

// Packs a whole frame row by row, without reference to another frame. A positive count repeats the
// next byte and a negative count copies that many bytes. The row 5 5 5 5 7 8 becomes 04 05, then
// FE 07 08.
std::string byteRunChunk(const IndexedFrame& frame)
{
    std::string data;
    for (int y = 0; y < frame.height; y++) {
        const uint8_t* row = &frame.index[static_cast<size_t>(y) * frame.width];
        std::string line;
        int packets = 0;
        int x = 0;
        while (x < frame.width) {
            // The run stops at 127, the largest positive value of the signed count byte. A literal
            // may reach 128 because -128 still fits.
            int run = 1;
            while (x + run < frame.width && run < 127 && row[x + run] == row[x]) run++;
            // A pair is left to the literal branch: as a packet of its own it would take two
            // bytes, no fewer than the pair itself, and could split a literal and cost another
            // count byte.
            if (run >= 3) {
                line += static_cast<char>(run);
                line += static_cast<char>(row[x]);
                x += run;
            } else {
                int start = x, count = 0;
                while (x < frame.width && count < 128) {
                    int r = 1;
                    while (x + r < frame.width && r < 3 && row[x + r] == row[x]) r++;
                    // The look-ahead stops at three equal pixels, enough to know that a repeat
                    // packet pays off. The literal ends just before them and the outer loop then
                    // encodes the run.
                    if (r >= 3 && count > 0) break;
                    x++;
                    count++;
                }
                line += static_cast<char>(-count);
                line.append(reinterpret_cast<const char*>(row + start), count);
            }
            packets++;
        }
        // Clipping at 255 loses nothing for the decoder, which skips this byte and ends a row when
        // its full width has been filled.
        data += static_cast<char>(std::min(packets, 255));   // obsolete packet count
        data += line;
    }
    return chunk(chunkByteRun, data);
}

// Word-oriented line delta from `before` to `after`; empty when nothing changed.
std::string wordDeltaChunk(const IndexedFrame& before, const IndexedFrame& after)
{
    // Columns, skips and counts in this function are in words of two pixels, while the skip byte
    // in the file is in pixels. That is why skips are doubled when written.
    int words = after.width / 2;
    auto word = [&](const IndexedFrame& f, int y, int w) {
        const uint8_t* p = &f.index[static_cast<size_t>(y) * f.width + 2 * w];
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
    };
    std::string data;
    int lines = 0, skippedLines = 0;
    for (int y = 0; y < after.height; y++) {
        auto same = [&](int w) { return word(before, y, w) == word(after, y, w); };
        bool changed = false;
        for (int w = 0; w < words && !changed; w++) changed = !same(w);
        if (!changed) {
            skippedLines++;
            continue;
        }
        // The negative count sets the two top bits, which tells a line skip from a packet count.
        // Three unchanged lines give 0xFFFD, and the decoder gets 3 back as 65536 - 0xFFFD.
        // Unchanged lines at the bottom are not written, as nothing follows them.
        if (skippedLines > 0) put16(data, static_cast<uint16_t>(-skippedLines));
        skippedLines = 0;

        std::string packetData;
        int packets = 0;
        // This is where the reader's position will be after the packets written so far. Each skip
        // is measured from it, so it has to move with every span and every bridging packet.
        int column = 0;   // in words
        int w = 0;
        while (true) {
            while (w < words && same(w)) w++;
            if (w >= words) break;
            int skipWords = w - column;
            // A skip byte reaches 254 pixels at most (127 words, keeping pairs
            // aligned): bridge longer gaps by rewriting one unchanged word.
            while (skipWords > 127) {
                // With column 0 and the next change at word 200, this packet skips 127 words and
                // rewrites word 127. Column becomes 128 and 72 words remain, so the real packet
                // starts with a skip byte of 144. The rewritten word has the same value in both
                // frames, so the picture is unaffected.
                packetData += static_cast<char>(254);
                packetData += static_cast<char>(1);
                put16(packetData, word(after, y, column + 127));
                packets++;
                column += 128;
                skipWords -= 128;
            }
            int end = w;
            while (end < words && !same(end)) end++;
            // One changed span may need several packets, but the gap lies before the first. The
            // others start where the one before ended and carry a skip of 0.
            bool first = true;
            while (w < end) {
                int skipByte = first ? skipWords * 2 : 0;
                first = false;
                int repeat = 1;
                while (w + repeat < end && repeat < 127 && word(after, y, w + repeat) == word(after, y, w)) repeat++;
                if (repeat >= 3) {
                    packetData += static_cast<char>(skipByte);
                    // The signs are the reverse of those in byteRunChunk: here a negative count
                    // repeats one word and a positive count copies words. The words A A A A B
                    // become count -4 with A, then count 1 with B.
                    packetData += static_cast<char>(-repeat);
                    put16(packetData, word(after, y, w));
                    w += repeat;
                } else {
                    int start = w, count = 0;
                    while (w < end && count < 127) {
                        int r = 1;
                        while (w + r < end && r < 3 && word(after, y, w + r) == word(after, y, w)) r++;
                        if (r >= 3 && count > 0) break;
                        w++;
                        count++;
                    }
                    packetData += static_cast<char>(skipByte);
                    packetData += static_cast<char>(count);
                    for (int i = start; i < start + count; i++) put16(packetData, word(after, y, i));
                }
                packets++;
            }
            column = end;
        }
        // The packet count comes after any skip word. Its two top bits must be clear, because that
        // is how the decoder knows that the control words for the line have ended.
        put16(data, static_cast<uint32_t>(packets));
        data += packetData;
        lines++;
    }
    // The empty string lets encodeFlc write a frame without chunks.
    if (lines == 0) return {};
    std::string withCount;
    // Counts the lines that carry packets; skipped lines are not included, since the decoder moves
    // past those while looking for the next packet count.
    put16(withCount, static_cast<uint32_t>(lines));
    return chunk(chunkWordDelta, withCount + data);
}

// The stored size includes the 16-byte header, so a block without chunks is 16 bytes long. It
// still takes up its time in the animation and decodes to a repeat of the picture before it.
std::string frameBlock(const std::vector<std::string>& chunks)
{
    std::string body;
    for (const std::string& c : chunks) body += c;
    std::string out;
    put32(out, 16 + static_cast<uint32_t>(body.size()));
    put16(out, frameMagic);
    put16(out, static_cast<uint32_t>(chunks.size()));
    out.append(8, '\0');   // delay, reserved, width and height overrides: none
    return out + body;
}

}  // namespace

// All frames must have the size of the first, because the header holds one size and the deltas
// compare pixels at equal positions. No frames give an empty string.
std::string encodeFlc(const std::vector<IndexedFrame>& frames, const Palette& palette, int millisecondsPerFrame)
{
    if (frames.empty()) return {};
    const int width = frames[0].width, height = frames[0].height;
    std::string header;
    put32(header, 0);   // file size, filled in below
    put16(header, flcMagic);
    // The ring frame is left out of this count: three pictures give a count of 3 but four blocks
    // in the file.
    put16(header, static_cast<uint32_t>(frames.size()));
    put16(header, width);
    put16(header, height);
    put16(header, 8);   // bits per pixel
    put16(header, 3);   // written and closed properly
    put32(header, millisecondsPerFrame);
    put16(header, 0);
    put32(header, 0);   // creation time: none, so that builds repeat
    put32(header, 0);
    put32(header, 0);
    put32(header, 0);
    put16(header, 1);   // square pixels
    put16(header, 1);
    header.resize(128, '\0');

    std::vector<std::string> blocks;
    blocks.push_back(frameBlock({paletteChunk(palette), byteRunChunk(frames[0])}));
    // For three frames the deltas are 0 to 1, 1 to 2 and 2 to 0, the last through the remainder. A
    // single frame is compared with itself and gives an empty ring block.
    for (size_t i = 1; i <= frames.size(); i++) {
        // The last block is the ring frame, from the last frame back to the first.
        const IndexedFrame& before = frames[i - 1];
        const IndexedFrame& after = frames[i % frames.size()];
        std::string delta = wordDeltaChunk(before, after);
        blocks.push_back(delta.empty() ? frameBlock({}) : frameBlock({delta}));
    }
    // Offsets 80 and 84 hold the positions of the first and second blocks. A looping player goes
    // from the ring frame to the second block, as the ring frame has already restored the first
    // picture. The header must have its 128 bytes before these are set.
    set32(header, 80, 128);
    set32(header, 84, 128 + static_cast<uint32_t>(blocks[0].size()));
    std::string file = header;
    for (const std::string& b : blocks) file += b;
    // The total includes the header, so it can be set once all blocks are joined.
    set32(file, 0, static_cast<uint32_t>(file.size()));
    return file;
}

// Gives one picture more than the header's count, because the ring frame is decoded too; in a
// correct file that last picture equals the first. A short file or a wrong magic number gives no
// pictures, and a cut-off one may give fewer.
std::vector<IndexedFrame> decodeFlcFrames(const std::string& file)
{
    std::vector<IndexedFrame> out;
    if (file.size() < 128 || get16(file, 4) != flcMagic) return out;
    int frames = static_cast<int>(get16(file, 6));
    // One picture is carried through all blocks, since a delta changes just the pixels it names
    // and relies on the rest from the block before.
    IndexedFrame current;
    current.width = static_cast<int>(get16(file, 8));
    current.height = static_cast<int>(get16(file, 10));
    current.index.assign(static_cast<size_t>(current.width) * current.height, 0);
    // Reads beyond the file give 0 and writes outside the picture are dropped, so wrong counts
    // show up as wrong pixels rather than as stray memory access.
    auto byte = [&](size_t at) -> int { return at < file.size() ? static_cast<uint8_t>(file[at]) : 0; };
    auto put = [&](int x, int y, int v) {
        if (x >= 0 && y >= 0 && x < current.width && y < current.height)
            current.index[static_cast<size_t>(y) * current.width + x] = static_cast<uint8_t>(v);
    };
    size_t at = 128;
    for (int f = 0; f <= frames && at + 16 <= file.size(); f++) {
        uint32_t frameSize = get32(file, at);
        if (get16(file, at + 4) == frameMagic) {
            int chunks = static_cast<int>(get16(file, at + 6));
            size_t c = at + 16;
            for (int k = 0; k < chunks; k++) {
                uint32_t chunkSize = get32(file, c);
                uint32_t type = get16(file, c + 4);
                size_t p = c + 6;
                if (type == chunkByteRun) {
                    for (int y = 0; y < current.height; y++) {
                        p++;
                        int x = 0;
                        while (x < current.width) {
                            int count = static_cast<int8_t>(byte(p++));
                            if (count < 0) {
                                for (int i = 0; i < -count; i++) put(x++, y, byte(p++));
                            } else {
                                int v = byte(p++);
                                for (int i = 0; i < count; i++) put(x++, y, v);
                            }
                        }
                    }
                } else if (type == chunkWordDelta) {
                    int lines = static_cast<int>(get16(file, p));
                    p += 2;
                    int y = 0;
                    for (int l = 0; l < lines; l++) {
                        int packets = 0;
                        while (true) {
                            // Control words are read until one has both top bits clear; that one
                            // is the packet count. At the end of the data get16 gives 0, which
                            // also ends this loop.
                            uint32_t w = get16(file, p);
                            p += 2;
                            if ((w & 0xC000) == 0xC000) {
                                y += 65536 - static_cast<int>(w);
                            } else if ((w & 0xC000) == 0x8000) {
                                put(current.width - 1, y, w & 255);
                            } else if ((w & 0xC000) == 0) {
                                packets = static_cast<int>(w);
                                break;
                            }
                        }
                        int x = 0;
                        for (int k2 = 0; k2 < packets; k2++) {
                            x += byte(p++);
                            int count = static_cast<int8_t>(byte(p++));
                            if (count > 0) {
                                for (int i = 0; i < count; i++, x += 2, p += 2) {
                                    put(x, y, byte(p));
                                    put(x + 1, y, byte(p + 1));
                                }
                            } else {
                                // The data position stays put while one word is painted
                                // repeatedly, then moves two bytes once. In the copy branch above
                                // it moves with every word.
                                for (int i = 0; i < -count; i++, x += 2) {
                                    put(x, y, byte(p));
                                    put(x + 1, y, byte(p + 1));
                                }
                                p += 2;
                            }
                        }
                        y++;
                    }
                }
                // Moves by the stored size and not by what was read, which steps over the padding
                // byte and over chunk types that are not decoded here.
                c += chunkSize;
            }
        }
        out.push_back(current);
        at += frameSize;
    }
    return out;
}

// ---------------------------------------------------------------------------

static void appendToString(png_structp png, png_bytep data, png_size_t length)
{
    // The io pointer is the output string that writePngRows handed to png_set_write_fn.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// There is nothing to flush in a string, but a function has to be given: libpng's default would
// treat the io pointer as a C file.
static void flushNothing(png_structp) {}

// Kept apart from encodePng so that no object with a destructor lives across
// libpng's longjmp.
static bool writePngRows(std::string& out, int width, int height, png_bytep* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // libpng reports errors by jumping back here, so this must be set before the first call that
    // can fail while writing. The output may then hold part of a file, which encodePng throws
    // away.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendToString, flushNothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The pixel list must hold exactly width times height entries, because the byte buffer is sized
// from the dimensions but filled by walking the list. The rows point into that buffer, which has
// to outlive the call to writePngRows.
std::string encodePng(const Picture& picture)
{
    std::vector<png_byte> bytes(static_cast<size_t>(picture.width) * picture.height * 4);
    for (size_t i = 0; i < picture.pixels.size(); i++) {
        const Colour& c = picture.pixels[i];
        const float v[4] = {c.r, c.g, c.b, c.a};
        // Values outside 0 to 1 are clamped before scaling, as they would wrap in a byte. A value
        // of 0.5 gives 127.5 and is rounded to 128.
        for (int ch = 0; ch < 4; ch++) bytes[i * 4 + ch] = static_cast<png_byte>(std::lround(std::clamp(v[ch], 0.0f, 1.0f) * 255));
    }
    std::vector<png_bytep> rows(picture.height);
    for (int y = 0; y < picture.height; y++) rows[y] = &bytes[static_cast<size_t>(y) * picture.width * 4];
    std::string out;
    if (!writePngRows(out, picture.width, picture.height, rows.data())) return {};
    return out;
}

// Samples are expected interleaved by channel. The RIFF size leaves out its own first 8 bytes,
// hence 36 plus the data for a 44-byte header. Two bytes per sample keep the data even, so no
// padding is needed.
std::string encodeWav(const std::vector<float>& samples, int channels, int rate)
{
    std::string out = "RIFF";
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);   // PCM
    put16(out, channels);
    put32(out, rate);
    // Bytes per second: 48000 Hz in stereo gives 48000 * 2 * 2 = 192000.
    put32(out, rate * channels * 2);
    put16(out, channels * 2);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (float s : samples) {
        // Scaling by 32767 on both sides keeps zero centred and makes -1 and 1 equally loud; full
        // scale 32768 would not fit on the positive side.
        long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return out;
}

// The input is interleaved stereo; the channel count is fixed at two. A rate and quality the
// encoder refuses give an empty string.
std::string encodeOggVorbis(const std::vector<float>& interleaved, int rate, float quality, int serial,
                            const std::vector<std::string>& comments)
{
    std::string out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return {};
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    for (const std::string& c : comments) vorbis_comment_add(&comment, c.c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Header and body have to be copied at once, because the page points into memory of the stream
    // that later calls reuse.
    auto takePage = [&]() {
        out.append(reinterpret_cast<const char*>(page.header), page.header_len);
        out.append(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    while (ogg_stream_flush(&stream, &page) != 0) takePage();

    // Takes out every block the encoder has ready, turns it into packets and stores the pages that
    // are full. It must run after each vorbis_analysis_wrote; packets that do not fill a page wait
    // in the stream.
    auto drain = [&]() {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) takePage();
            }
        }
    };
    const size_t frames = interleaved.size() / 2;
    // Feeding small pieces keeps the encoder's buffer small: 2500 frames go in as 1024, 1024 and
    // 452.
    for (size_t start = 0; start < frames; start += 1024) {
        int n = static_cast<int>(std::min<size_t>(1024, frames - start));
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        for (int i = 0; i < n; i++) {
            buffer[0][i] = interleaved[(start + i) * 2];
            buffer[1][i] = interleaved[(start + i) * 2 + 1];
        }
        vorbis_analysis_wrote(&dsp, n);
        drain();
    }
    // Writing zero frames marks the end of the sound. The encoder then releases what it held back
    // for overlapping blocks and flags the last packet, so one more drain and a flush of the
    // part-filled page are needed.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) takePage();

    ogg_stream_clear(&stream);
    // The block goes before the analysis state it was set up from, and the info goes last because
    // that state refers to it.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// A failed open or write leaves the stream in a failed state, so one test at the end covers all
// steps. It comes after close, when buffered bytes reach the file and a full disk can still show.
// The old contents are gone even on failure.
bool writeWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return !file.fail();
}

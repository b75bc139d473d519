// The game's generated media, read back by independent tools: ffmpeg decodes
// the FLC files, libpng reads the pictures, sox and ffprobe read the sounds and
// the music. Also: the generator gives the same bytes on every run.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/music.h"
#include "engine/audio/sound_effects.h"
#include "engine/audio/sound_library.h"
#include "engine/core/engine_state.h"
#include "engine/graphics/flc.h"
#include "test_support.h"

namespace {

// Its presence on disk is also the switch: REQUIRE_GENERATOR skips a test when nothing lies at
// this path.
const std::string generator = std::string(VOKRI_BUILD_DIR) + "/tools/vokri_media";
// Holds the raw rgb24 reference frames (tiles.rgb, title.rgb) that the ffmpeg output is compared
// with.
const std::string review = std::string(VOKRI_BUILD_DIR) + "/media";

// Paths relative to the game folder. The mixer test picks its sounds and music from this list by
// file ending and the same-bytes test compares every entry, so a new media file has to be added
// here to be covered by either.
const std::vector<std::string> mediaFiles = {
    "data/tiles.flc", "data/title.flc", "data/space.png", "data/vush.wav", "data/hit.wav",
    "data/beep.wav", "data/bummer.wav", "data/tru.wav", "data/ball.wav", "data/zeum.wav",
    "data/life.wav", "data/chpoint.wav", "music/Quorvane/0014-gm_hero.ogg",
    "music/Quorvane/0016-sidfever.ogg", "vokri.png",
};

std::string shipped(const std::string& relative)
{
    return std::string(VOKRI_GAME_DIR) + "/" + relative;
}

// The shipped media are checked wherever the build has them; the generator's
// own runs and review files only where it ran (a build may copy its media
// from another build's game folder).
#define REQUIRE_MEDIA()                                                                          \
    do {                                                                                         \
        if (!std::filesystem::exists(shipped("data/tiles.flc"))) GTEST_SKIP() << "media are off"; \
    } while (0)
// GTEST_SKIP returns from the function it stands in, so this belongs in the test body itself;
// inside a helper it would leave just the helper and the test would run on.
#define REQUIRE_GENERATOR()                                                                      \
    do {                                                                                         \
        if (!std::filesystem::exists(generator)) GTEST_SKIP() << "media generation is off";     \
    } while (0)

// A non-zero exit is recorded as a failure together with the program's error output, but the
// caller still gets the result and carries on. Output may therefore be short or empty, which is
// why the tests check a video's size before they index into it.
RunResult run(const std::vector<std::string>& argv)
{
    RunResult r = runProgram(argv, {}, 240);
    EXPECT_EQ(r.exitCode, 0) << argv[0] << ": " << r.err;
    return r;
}

// Returns the frames back to back with no header or padding, three bytes a pixel, so frame n of a
// w x h video starts at byte n * w * h * 3. For the 32 x 32 tiles that is 3072 bytes a frame.
std::string decodeVideo(const std::string& path)
{
    return run({"/usr/bin/ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"}).out;
}

// "width,height,frames" of the first video stream, as ffprobe counts them.
std::string probeVideo(const std::string& path)
{
    // With -count_frames ffprobe decodes the stream and counts what comes out, so the ring frame
    // is included, which the FLC header's own count leaves out.
    RunResult r = run({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                       "stream=width,height,nb_read_frames", "-of", "csv=p=0", path});
    // Keeps the first line without its line end; if there is no line end, find_first_of gives npos
    // and substr returns the whole text.
    return r.out.substr(0, r.out.find_first_of("\r\n"));
}

struct Rgb {
    int r, g, b;
};

// One decoded frame of w x h rgb24 pixels.
struct Frame {
    int w = 0, h = 0;
    // Borrowed from the string that decodeVideo returned. That string must outlive the Frame and
    // stay unchanged, so keep the video in a local variable and never pass frameOf a temporary.
    const unsigned char* p = nullptr;
    Rgb at(int x, int y) const
    {
        const unsigned char* q = p + (static_cast<size_t>(y) * w + x) * 3;
        return {q[0], q[1], q[2]};
    }
    // Index 0 is the clear colour, black; the art never uses pure black.
    bool clear(int x, int y) const
    {
        Rgb c = at(x, y);
        return c.r == 0 && c.g == 0 && c.b == 0;
    }
    int clearCount() const
    {
        int n = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) n += clear(x, y);
        return n;
    }
};

// n counts delivered frames from 0. Nothing is checked against the video's length, so callers
// assert the size first. The cast comes before the multiplications so that the offset is computed
// in size_t and not in int.
Frame frameOf(const std::string& video, int w, int h, int n)
{
    return {w, h, reinterpret_cast<const unsigned char*>(video.data()) + static_cast<size_t>(n) * w * h * 3};
}

}  // namespace

TEST(Media, FlcFilesDecodeWithFfmpegToTheirFramesAndRingFrame)
{
    // The reference frames come from the review folder, so having the shipped media alone is not
    // enough for this test.
    REQUIRE_GENERATOR();
    struct {
        const char* file;
        const char* reference;
        int w, h, frames;   // frames as delivered: the header's count plus the ring frame
    } cases[] = {
        {"data/tiles.flc", "tiles.rgb", 32, 32, 57},
        {"data/title.flc", "title.rgb", 320, 200, 5},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(probeVideo(shipped(c.file)), std::to_string(c.w) + "," + std::to_string(c.h) + "," + std::to_string(c.frames));
        std::string video = decodeVideo(shipped(c.file));
        // 57 * 3072 = 175104 bytes for the tiles and 5 * 192000 = 960000 for the title. It must be
        // an ASSERT: with a video shorter than one frame, the subtraction in the ring-frame check
        // below would wrap around and substr would throw.
        ASSERT_EQ(video.size(), static_cast<size_t>(c.frames) * c.w * c.h * 3);
        // The generator's own frames, as a player must show them.
        EXPECT_TRUE(video == readFile(review + "/" + c.reference));
        // The ring frame turns the last frame back into the first.
        size_t frameBytes = static_cast<size_t>(c.w) * c.h * 3;
        EXPECT_EQ(video.substr(0, frameBytes), video.substr(video.size() - frameBytes));
    }
}

TEST(Media, EngineDecoderShowsTheSamePicturesAsFfmpeg)
{
    REQUIRE_MEDIA();
    for (const char* file : {"data/tiles.flc", "data/title.flc"}) {
        SCOPED_TRACE(file);
        std::string video = decodeVideo(shipped(file));
        // The decoder keeps the open file as global state; the calls below take no handle and
        // speak of the file opened here.
        FLCOPEN(shipped(file));
        ASSERT_TRUE(flcIsOpen());
        int w = flcHeader().width, h = flcHeader().height;
        size_t frameBytes = static_cast<size_t>(w) * h * 3;
        size_t frames = 0, differing = 0;
        // The decoder signals the end with a null frame. The counter goes up after the body, so
        // inside the loop it is the index of the current frame and afterwards it is the total.
        for (Image* frame = FLCRENDERNEXTFRAME(); frame; frame = FLCRENDERNEXTFRAME(), frames++) {
            // Stops a decoder that delivers too many frames before the reference is read past its
            // end. For the tiles, frame 56 gives 57 * 3072 = 175104 < 175105 and passes, and a
            // 58th frame fails.
            ASSERT_LT((frames + 1) * frameBytes, video.size() + 1);
            Frame reference = frameOf(video, w, h, static_cast<int>(frames));
            for (int y = 0; y < h; y++) {
                for (int x = 0; x < w; x++) {
                    uint32_t pixel = frame->row(y)[x];
                    Rgb expected = reference.at(x, y);
                    // The engine's pixel has red in bits 16 to 23, green in 8 to 15 and blue in 0
                    // to 7; the top byte is not compared. Differences are added up and checked
                    // once per file, so a wrong palette gives one failure and not thousands.
                    differing += expected.r != static_cast<int>((pixel >> 16) & 255) ||
                                 expected.g != static_cast<int>((pixel >> 8) & 255) ||
                                 expected.b != static_cast<int>(pixel & 255);
                }
            }
        }
        // The other half of the length check: the assertion in the loop catches extra frames, this
        // one a decoder that stops early.
        EXPECT_EQ(frames * frameBytes, video.size());
        EXPECT_EQ(differing, 0u);
    }
}

TEST(Media, TileSheetCellsHoldTheirArt)
{
    REQUIRE_MEDIA();
    std::string video = decodeVideo(shipped("data/tiles.flc"));
    // 56 frames and the ring frame. The highest cell used below, 54, is frame 55, so this size
    // covers every cell() call.
    ASSERT_EQ(video.size(), 57u * 32 * 32 * 3);
    // The sheet loader skips the first delivered frame: cell n is frame n + 1 (from 0).
    auto cell = [&](int n) { return frameOf(video, 32, 32, n + 1); };

    const int faces[] = {0, 1, 2, 3, 4, 7, 10, 11, 12, 13, 15};
    const int sprites[] = {17, 18, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30, 31, 32, 33, 36, 39, 40, 41, 42, 43, 44, 45, 46, 47,
                           48, 49, 50, 51, 52, 53, 54};
    const int empty[] = {5, 6, 8, 9, 14, 16, 19, 24, 37, 38};
    for (int n : faces) EXPECT_EQ(cell(n).clearCount(), 0) << "face cell " << n << " must be solid";
    for (int n : sprites) {
        int clear = cell(n).clearCount();
        EXPECT_GT(clear, 0) << "cell " << n;
        // At least 61 of the 1024 pixels must be drawn.
        EXPECT_LT(clear, 32 * 32 - 60) << "cell " << n << " is nearly empty";
    }
    for (int n : empty) EXPECT_EQ(cell(n).clearCount(), 32 * 32) << "cell " << n;

    // Spikes: the solid base lies opposite the points (up, down, left, right).
    struct {
        int n;
        int baseX, baseY, stepX, stepY;   // a full line of the base, walked 32 pixels
        int tipX, tipY;                    // a corner at the points' end, clear
    } spikes[] = {{20, 0, 31, 1, 0, 0, 0}, {21, 0, 0, 1, 0, 0, 31}, {22, 31, 0, 0, 1, 0, 0}, {23, 0, 0, 0, 1, 31, 0}};
    for (auto& s : spikes) {
        Frame f = cell(s.n);
        // Cell 20, for example, walks its base from (0, 31) to (31, 31), the bottom row, and needs
        // (0, 0) clear, so its points look up. Cell 22 walks down the column x = 31 and points
        // left.
        for (int i = 0; i < 32; i++) EXPECT_FALSE(f.clear(s.baseX + i * s.stepX, s.baseY + i * s.stepY)) << "spikes " << s.n;
        EXPECT_TRUE(f.clear(s.tipX, s.tipY)) << "spikes " << s.n;
    }

    // The ball's rolling frames differ from its resting frame and from each other.
    EXPECT_NE(std::string(reinterpret_cast<const char*>(cell(25).p), 3072), std::string(reinterpret_cast<const char*>(cell(26).p), 3072));
    // 3072 is the byte count of one cell. The explicit length is needed because pixels contain
    // zero bytes, at which a string built from the pointer alone would end.
    EXPECT_NE(std::string(reinterpret_cast<const char*>(cell(26).p), 3072), std::string(reinterpret_cast<const char*>(cell(27).p), 3072));

    // What the game tints is light and nearly grey, so that the tint shows true.
    for (int n : {18, 39, 40, 41, 44}) {
        Frame f = cell(n);
        double value = 0, chroma = 0;
        int opaque = 0;
        for (int y = 0; y < 32; y++) {
            for (int x = 0; x < 32; x++) {
                // Clear pixels are black and would pull both averages towards 0, so they count
                // neither in the sums nor in the divisor.
                if (f.clear(x, y)) continue;
                Rgb c = f.at(x, y);
                int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
                // Brightness is the strongest channel and colourfulness the gap between the
                // strongest and the weakest. A pixel of (200, 190, 186) adds 0.78 to the first and
                // 14 / 255 = 0.055 to the second.
                value += hi / 255.0;
                chroma += (hi - lo) / 255.0;
                opaque++;
            }
        }
        // A cell with no drawn pixel divides 0.0 by 0, and the resulting NaN fails both
        // comparisons, so an empty cell cannot pass here.
        EXPECT_GT(value / opaque, 0.55) << "cell " << n;
        EXPECT_LT(chroma / opaque, 0.06) << "cell " << n;
    }
}

TEST(Media, ColourShapesDifferPairwise)
{
    REQUIRE_MEDIA();
    std::string video = decodeVideo(shipped("data/tiles.flc"));
    ASSERT_EQ(video.size(), 57u * 32 * 32 * 3);
    // Cells 48 to 54, one shape a colour: a white figure in a dark rim.
    std::vector<std::vector<bool>> figure, drawn;
    for (int n = 48; n <= 54; n++) {
        Frame f = frameOf(video, 32, 32, n + 1);
        std::vector<bool> white(32 * 32), opaque(32 * 32);
        int whites = 0;
        for (int y = 0; y < 32; y++) {
            for (int x = 0; x < 32; x++) {
                const Rgb c = f.at(x, y);
                // The two masks differ by the rim: its dark pixels are drawn but not white, so
                // they count for the whole shape and not for the figure.
                opaque[y * 32 + x] = !f.clear(x, y);
                white[y * 32 + x] = c.r > 200 && c.g > 200 && c.b > 200;
                whites += white[y * 32 + x];
            }
        }
        // More than 128 of the 1024 pixels.
        EXPECT_GT(whites, 32 * 32 / 8) << "cell " << n << ": the figure is bold enough for a small view";
        figure.push_back(white);
        drawn.push_back(opaque);
    }
    // Every two differ in at least a sixth of the cell's pixels, both in the
    // white figure and in the whole shape with its rim.
    std::string table;
    for (size_t a = 0; a < figure.size(); a++) {
        // Starting at a + 1 takes each pair once and never compares a shape with itself; seven
        // shapes make 21 pairs. Index 0 is cell 48.
        for (size_t b = a + 1; b < figure.size(); b++) {
            int differentFigure = 0, differentShape = 0;
            for (int i = 0; i < 32 * 32; i++) {
                // Counts pixels that are white in exactly one of the two figures. Two figures of
                // 200 white pixels that share 120 differ in 80 + 80 = 160, which is too few.
                differentFigure += figure[a][i] != figure[b][i];
                differentShape += drawn[a][i] != drawn[b][i];
            }
            table += " " + std::to_string(48 + a) + "/" + std::to_string(48 + b) + ":" +
                     std::to_string(differentFigure);
            // Integer division makes the limit 170 pixels.
            EXPECT_GE(differentFigure, 32 * 32 / 6) << "cells " << 48 + a << " and " << 48 + b;
            EXPECT_GE(differentShape, 32 * 32 / 6) << "cells " << 48 + a << " and " << 48 + b;
        }
    }
    // Printed when the test passes too, so that the margin over 170 can be read after a change to
    // the art. The table lists the white figures' differences, not those of the whole shapes.
    std::printf("figure pixels that differ, of 1024:%s\n", table.c_str());
}

TEST(Media, TitlePicturesLeaveTheSkyClear)
{
    REQUIRE_MEDIA();
    std::string video = decodeVideo(shipped("data/title.flc"));
    ASSERT_EQ(video.size(), 5u * 320 * 200 * 3);
    // The sheet holds frames 0, 1, 2 after the skipped first frame. The ending
    // draws frame 0 over frames 2 and 1, so all three need clear sky, and each
    // needs a picture in it.
    for (int n = 0; n < 3; n++) {
        Frame f = frameOf(video, 320, 200, n + 1);
        int clear = f.clearCount();
        // Between 12800 and 51200 of the 64000 pixels must be clear: enough sky to see through,
        // and enough picture left over it.
        EXPECT_GT(clear, 320 * 200 / 5) << "frame " << n;
        EXPECT_LT(clear, 320 * 200 * 4 / 5) << "frame " << n;
        for (int x = 0; x < 320; x++) EXPECT_TRUE(f.clear(x, 0)) << "frame " << n << " top row, x " << x;
    }
    // A frame is 320 * 200 * 3 = 192000 bytes, and the sheet's frame 0 starts at 1 * 192000
    // because of the skipped first frame. This compares frame 0 with 1, the next line frame 1 with
    // 2.
    EXPECT_NE(video.substr(1 * 192000, 192000), video.substr(2 * 192000, 192000));
    EXPECT_NE(video.substr(2 * 192000, 192000), video.substr(3 * 192000, 192000));
}

namespace {

// Width 0 means that the picture could not be read. The tests assert on it before they touch the
// pixels.
struct Rgba {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

Rgba readPng(const std::string& path)
{
    Rgba picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    // Has to stand between the two libpng calls: the first fills in the file's own format, and
    // both the buffer size on the next line and the conversion in the second call go by this
    // field. RGBA makes it four bytes a pixel whatever the file stores.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A file that breaks off in its pixel data fails here. The size is copied into the result
    // after this point, so a half-read picture still comes back with width 0.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels = std::move(pixels);
    return picture;
}

bool powerOfTwo(int n)
{
    // n & (n - 1) removes the lowest set bit, which leaves 0 when there was just one: 64 & 63 is
    // 0, but 96 & 95 is 64. The first condition is needed because 0 would pass the mask.
    return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace

TEST(Media, SpaceSkyIsAnOpaqueSeamlessPowerOfTwoPicture)
{
    REQUIRE_MEDIA();
    Rgba sky = readPng(shipped("data/space.png"));
    ASSERT_GT(sky.width, 0) << "libpng could not read space.png";
    EXPECT_TRUE(powerOfTwo(sky.width) && powerOfTwo(sky.height)) << sky.width << " x " << sky.height;
    auto at = [&](int x, int y, int ch) { return static_cast<int>(sky.pixels[(static_cast<size_t>(y) * sky.width + x) * 4 + ch]); };
    double brightness = 0;
    int brightest = 0;
    for (int y = 0; y < sky.height; y++) {
        for (int x = 0; x < sky.width; x++) {
            ASSERT_EQ(at(x, y, 3), 255) << "the sky is drawn without blending and must be opaque";
            // Brightness is the strongest channel, so a pure blue star counts as much as a white
            // one.
            int v = std::max({at(x, y, 0), at(x, y, 1), at(x, y, 2)});
            brightness += v;
            brightest = std::max(brightest, v);
        }
    }
    // Turns the sum into a mean from 0 to 1. The two limits below keep the sky dark but not blank,
    // while the brightest pixel, still on the 0 to 255 scale, shows that there are stars.
    brightness /= 255.0 * sky.width * sky.height;
    EXPECT_LT(brightness, 0.3) << "too bright behind the map";
    EXPECT_GT(brightness, 0.02);
    EXPECT_GT(brightest, 200) << "no stars";

    // Drawn repeated: the step across each wrapped edge is no bigger than the
    // ordinary step between neighbouring columns (rows).
    auto stepAcross = [&](bool columns, int a, int b) {
        double sum = 0;
        int n = columns ? sky.height : sky.width;
        for (int i = 0; i < n; i++) {
            // For columns, a and b are x positions and i runs down the picture; for rows the roles
            // are swapped. The result is the mean over the edge of the three channels' differences
            // added together.
            for (int ch = 0; ch < 3; ch++) sum += std::abs(columns ? at(a, i, ch) - at(b, i, ch) : at(i, a, ch) - at(i, b, ch));
        }
        return sum / n;
    };
    double inner = 0;
    for (int x = 0; x + 1 < sky.width; x++) inner += stepAcross(true, x, x + 1);
    inner /= sky.width - 1;
    // The wrapped step may reach up to 2.5 times the mean inner step, since single steps scatter
    // around that mean. With an inner mean of 4, a seam of 9 passes and one of 10 fails.
    EXPECT_LT(stepAcross(true, sky.width - 1, 0), 2.5 * inner);
    inner = 0;
    for (int y = 0; y + 1 < sky.height; y++) inner += stepAcross(false, y, y + 1);
    inner /= sky.height - 1;
    EXPECT_LT(stepAcross(false, sky.height - 1, 0), 2.5 * inner);
}

TEST(Media, WindowIconIsASquarePictureWithClearCorners)
{
    REQUIRE_MEDIA();
    Rgba icon = readPng(shipped("vokri.png"));
    ASSERT_GT(icon.width, 0) << "libpng could not read vokri.png";
    EXPECT_EQ(icon.width, icon.height);
    EXPECT_GE(icon.width, 64);
    // Byte 3 is the alpha of the top-left pixel.
    EXPECT_EQ(icon.pixels[3], 0);
    // For a 64 x 64 icon this is (32 * 64 + 32) * 4 = 8320, the first byte of the middle pixel;
    // its alpha is three bytes on.
    size_t middle = (static_cast<size_t>(icon.height / 2) * icon.width + icon.width / 2) * 4;
    EXPECT_EQ(icon.pixels[middle + 3], 255);
}

namespace {

// A line missing from sox's output leaves its field at 0. A peak of 0 dB fails the headroom
// checks, so unreadable output does not pass as good values.
struct AudioStats {
    double peakDb = 0, rmsDb = 0, dc = 0;
};

// sox's own measurements of a file, first channel.
AudioStats soxStats(const std::string& path)
{
    // sox writes the stats report to its error stream, hence r.err below. Keeping one channel
    // leaves one value on each line; a stereo file would otherwise get several columns, and the
    // last would be taken.
    RunResult r = run({"/usr/bin/sox", path, "-n", "remix", "1", "stats"});
    AudioStats s;
    std::istringstream lines(r.err);
    std::string line;
    // Reads what follows the last blank, so "Pk lev dB   -3.02" gives -3.02.
    auto number = [](const std::string& l) { return std::strtod(l.substr(l.find_last_of(' ') + 1).c_str(), nullptr); };
    while (std::getline(lines, line)) {
        // rfind with position 0 can match at the start of the line and nowhere else, so it works
        // as a starts-with test.
        if (line.rfind("DC offset", 0) == 0) s.dc = number(line);
        if (line.rfind("Pk lev dB", 0) == 0) s.peakDb = number(line);
        if (line.rfind("RMS lev dB", 0) == 0) s.rmsDb = number(line);
    }
    return s;
}

// The option picks one property: -r the sample rate, -c the channels, -b the bits per sample, -D
// the length in seconds. The answer stays text, and callers convert it where they need a number.
std::string soxi(const std::string& option, const std::string& path)
{
    RunResult r = run({"/usr/bin/soxi", option, path});
    return r.out.substr(0, r.out.find_first_of("\r\n"));
}

}  // namespace

TEST(Media, SoundEffectsAreShortCleanMonoClips)
{
    REQUIRE_MEDIA();
    for (const char* name : {"vush", "hit", "beep", "bummer", "tru", "ball", "zeum", "life", "chpoint"}) {
        std::string path = shipped(std::string("data/") + name + ".wav");
        SCOPED_TRACE(path);
        EXPECT_EQ(soxi("-r", path), "44100");
        EXPECT_EQ(soxi("-c", path), "1");
        EXPECT_EQ(soxi("-b", path), "16");
        double seconds = std::strtod(soxi("-D", path).c_str(), nullptr);
        EXPECT_GE(seconds, 0.05);
        EXPECT_LE(seconds, 1.5);
        AudioStats s = soxStats(path);
        // Levels are in dB below full scale, where 0 is the loudest. The peak must lie between
        // about a quarter (-12 dB) and 0.89 (-1 dB) of full scale.
        EXPECT_GT(s.peakDb, -12) << "too quiet";
        EXPECT_LT(s.peakDb, -1) << "no headroom";
        EXPECT_GT(s.rmsDb, -30) << "nearly silent";
        EXPECT_LT(std::fabs(s.dc), 0.001);
        // Starts and ends at silence, so playing or cutting it does not click.
        std::string bytes = readFile(path);
        ASSERT_GT(bytes.size(), 48u);
        // Byte 44 is the first sample when the data follows a plain 44-byte WAV header; an extra
        // chunk before the data would move it. The expected value is built with a length because a
        // literal of zero bytes would become an empty string.
        EXPECT_EQ(bytes.substr(44, 2), std::string(2, '\0'));
        EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string(2, '\0'));
    }
}

TEST(Media, MusicTracksAreStereoVorbisLoopsOfOverAMinute)
{
    REQUIRE_MEDIA();
    std::string temp = makeTempDir();
    for (const char* name : {"0014-gm_hero", "0016-sidfever"}) {
        std::string path = shipped(std::string("music/Quorvane/") + name + ".ogg");
        SCOPED_TRACE(path);
        RunResult probe = run({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                               "stream=codec_name,sample_rate,channels", "-of", "csv=p=0", path});
        EXPECT_EQ(probe.out.substr(0, probe.out.find_first_of("\r\n")), "vorbis,44100,2");
        double seconds = std::strtod(soxi("-D", path).c_str(), nullptr);
        EXPECT_GE(seconds, 60.0);
        // Measures the first channel; the loop below looks at both.
        AudioStats s = soxStats(path);
        EXPECT_GT(s.rmsDb, -24) << "too quiet";
        EXPECT_LT(s.peakDb, -0.5) << "no headroom";
        EXPECT_LT(std::fabs(s.dc), 0.001);

        // Decoded, the last sample runs into the first like any two neighbours.
        std::string raw = temp + "/" + name + ".raw";
        run({"/usr/bin/sox", path, "-t", "raw", "-e", "signed", "-b", "16", "-c", "2", raw});
        std::string pcm = readFile(raw);
        // Two channels of two bytes make four bytes a frame.
        size_t frames = pcm.size() / 4;
        // More than 2646000 frames. This also keeps frames - 1 and the index into the sorted steps
        // valid further down.
        ASSERT_GT(frames, 60u * 44100);
        auto sample = [&](size_t frame, int channel) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(pcm.data()) + frame * 4 + channel * 2;
            // Puts the low byte first, then goes through int16_t to get the sign back: the bytes
            // FE FF make 65534, which becomes -2.
            return static_cast<int>(static_cast<int16_t>(p[0] | (p[1] << 8)));
        };
        for (int channel = 0; channel < 2; channel++) {
            std::vector<int> steps;
            int clipped = 0;
            for (size_t i = 0; i + 1 < frames; i++) {
                steps.push_back(std::abs(sample(i + 1, channel) - sample(i, channel)));
                // Both ends of the 16-bit range count as clipped, 32767 and -32768, because the
                // absolute value is taken as an int.
                clipped += std::abs(sample(i, channel)) >= 32767;
            }
            std::sort(steps.begin(), steps.end());
            int seam = std::abs(sample(0, channel) - sample(frames - 1, channel));
            // The jump from the last sample to the first may be no larger than the 99th percentile
            // of the track's own steps. The limit thus follows the music: a loud, busy track may
            // have a larger seam than a quiet one. The steps must be sorted for this index to mean
            // that.
            EXPECT_LE(seam, steps[steps.size() * 99 / 100]) << "channel " << channel;
            EXPECT_EQ(clipped, 0) << "channel " << channel;
        }
    }
    removeTree(temp);
}

TEST(Media, GamesMixerLoadsEveryEffectAndTrack)
{
    REQUIRE_MEDIA();
    std::string temp = makeTempDir();
    // The disk driver writes the sound to a file, so no sound card is needed. SDL reads both
    // variables when audio starts, so they must be set before ZENT_INITAUDIO.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (temp + "/output.raw").c_str(), 1);
    commandArgs = {"vokri"};
    ZENT_VOLUME(10, 10);
    ZENT_SDLDYLOAD();
    ZENT_INITAUDIO();
    ASSERT_EQ(sfxEnabled, 1) << "the mixer did not start";
    for (const std::string& file : mediaFiles) {
        if (file.ends_with(".wav")) {
            // ZENT_LOADSOUND stores the slot number in this variable. Starting from 0 makes a load
            // that leaves it alone fail the next check, before it is used as an index.
            int32_t sound = 0;
            ZENT_LOADSOUND(sound, shipped(file));
            ASSERT_GT(sound, 0) << file;
            EXPECT_NE(sounds[sound], nullptr) << file;
        } else if (file.ends_with(".ogg")) {
            ZENT_LOADMUSIC(shipped(file));
            EXPECT_NE(music, nullptr) << file;
        }
    }
    // Taken down in the reverse order of the set-up: the loaded sounds and music first, then the
    // device, and last the libraries.
    ZENT_DELETESOUND(-1);
    ZENT_DELETEMUSIC();
    closeAudio();
    unloadSoundLibraries();
    removeTree(temp);
}

TEST(Media, GeneratorWritesTheSameBytesEveryRun)
{
    REQUIRE_GENERATOR();
    // Two separate folders, so that the second run cannot find or reuse anything the first one
    // wrote.
    std::string first = makeTempDir(), second = makeTempDir();
    run({generator, first + "/game", first + "/review"});
    run({generator, second + "/game", second + "/review"});
    for (const std::string& file : mediaFiles) {
        std::string built = readFile(shipped(file));
        // Two empty files would compare as equal, so the build's copy must have content before the
        // comparisons mean anything.
        ASSERT_FALSE(built.empty()) << file;
        // Comparing inside EXPECT_TRUE keeps whole binary files out of the failure message; the
        // file's name is enough to find the difference.
        EXPECT_TRUE(readFile(first + "/game/" + file) == built) << file << " differs from the build's";
        EXPECT_TRUE(readFile(second + "/game/" + file) == built) << file << " differs between runs";
    }
    removeTree(first);
    removeTree(second);
}

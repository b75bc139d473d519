// The colours' shapes as a player who sees some colours alike meets them: a
// level view with the seven orbs and the seven dormant blocks drawn on the
// engine's own window at the game's smallest size (320 x 200), put through
// the simulations of protanopia, deuteranopia and tritanopia of Machado,
// Oliveira and Fernandes (2009, severity 1.0). The colour distance of every
// pair is printed as figures; where two colours come near, their shapes must
// differ. The pictures are left in the build folder as colour_shapes_*.png.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/startup.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/sprites.h"
#include "engine/platform/window.h"
#include "game/assist.h"
#include "game/game_state.h"
#include "game/hud.h"
#include "game/level_colours.h"
#include "game/level_loop.h"
#include "game/level_map.h"
#include "game/map_drawing.h"
#include "game/media.h"
#include "game/messages.h"
#include "game/pickups.h"
#include "png_writer.h"
#include "test_support.h"
#include "engine_window.h"
#include "reference_picture.h"

namespace {

constexpr int screenWidth = 320, screenHeight = 200;
const char* const colourNames[7] = {"red", "orange", "yellow", "green", "blue", "dark blue", "purple"};
const char orbLetters[] = "ROYGBDP";
const char blockLetters[] = "roygbdp";

using Picture = std::vector<uint32_t>;   // 0xRRGGBB, top row first

Picture readScreen() { return readWindowColours(screenWidth, screenHeight); }

// The seven orbs in a row, the seven dormant blocks two rows below.
const char* const levelRows[] = {
    "#######################",
    "#                     #",
    "#                     #",
    "#       ROYGBDP       #",
    "#                     #",
    "#       roygbdp       #",
    "#                     #",
    "#x                    #",
    "#######################",
};

// A picture left for review, three times enlarged, opaque.
void savePicture(const std::string& name, const Picture& picture)
{
    constexpr int zoom = 3;
    std::vector<uint32_t> big(screenWidth * zoom * screenHeight * zoom);
    for (int y = 0; y < screenHeight * zoom; y++) {
        for (int x = 0; x < screenWidth * zoom; x++) {
            big[y * screenWidth * zoom + x] = 0xFF000000u | picture[(y / zoom) * screenWidth + x / zoom];
        }
    }
    writePng(VOKRI_BUILD_DIR "/colour_shapes_" + name + ".png", screenWidth * zoom, screenHeight * zoom, big);
}

// The map's cells around the camera, without the ball, HUD or sky.
Picture drawView()
{
    ZENT_CLS(0, 0, 0, 255);
    ZENT_CAMERA(0, 0, 0, 0, 0, 0, 0);
    DRAWMAP(11 * cellSize, 4 * cellSize + 16);
    return readScreen();
}

struct Box {
    int left = screenWidth, top = screenHeight, right = -1, bottom = -1;
    bool empty() const { return right < left; }
};

// Where one cell is drawn: the pixels that change when only it is there.
Box cellBox(int32_t column, int32_t row, const Picture& bare)
{
    const TILE kept = levelMap[column][row];
    for (int32_t c = 1; c <= 23; c++) {
        for (int32_t r = 1; r <= 9; r++) {
            if (c != column || r != row) levelMap[c][r].texture = 0;
        }
    }
    levelMap[column][row] = kept;
    const Picture alone = drawView();
    Box box;
    for (int y = 0; y < screenHeight; y++) {
        for (int x = 0; x < screenWidth; x++) {
            if (alone[y * screenWidth + x] == bare[y * screenWidth + x]) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

using Matrix = std::array<double, 9>;
// Machado, Oliveira and Fernandes (2009), severity 1.0, on linear RGB.
const Matrix protanopia = {0.152286, 1.052583, -0.204868, 0.114503, 0.786281, 0.099216, -0.003882, -0.048116, 1.051998};
const Matrix deuteranopia = {0.367322, 0.860646, -0.227968, 0.280085, 0.672501, 0.047413, -0.011820, 0.042940, 0.968881};
const Matrix tritanopia = {1.255528, -0.076749, -0.178779, -0.078411, 0.930809, 0.147602, 0.004733, 0.691367, 0.303900};

double toLinear(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double toDisplay(double v)
{
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

uint32_t simulate(uint32_t rgb, const Matrix& m)
{
    const double in[3] = {toLinear(((rgb >> 16) & 255) / 255.0), toLinear(((rgb >> 8) & 255) / 255.0),
                          toLinear((rgb & 255) / 255.0)};
    uint32_t out = 0;
    for (int i = 0; i < 3; i++) {
        const double v = m[i * 3] * in[0] + m[i * 3 + 1] * in[1] + m[i * 3 + 2] * in[2];
        out = out << 8 | static_cast<uint32_t>(std::lround(toDisplay(v) * 255));
    }
    return out;
}

Picture simulate(const Picture& picture, const Matrix& m)
{
    Picture out(picture.size());
    for (size_t i = 0; i < picture.size(); i++) out[i] = simulate(picture[i], m);
    return out;
}

struct Lab {
    double l = 0, a = 0, b = 0;
};
Lab toLab(double r, double g, double b)   // linear RGB
{
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The mean colour of a cell's lit pixels, as Lab.
Lab meanColour(const Picture& picture, const Box& box)
{
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = box.top; y <= box.bottom; y++) {
        for (int x = box.left; x <= box.right; x++) {
            const uint32_t p = picture[y * screenWidth + x];
            if ((p & 0xFFFFFFu) == 0) continue;
            r += toLinear(((p >> 16) & 255) / 255.0);
            g += toLinear(((p >> 8) & 255) / 255.0);
            b += toLinear((p & 255) / 255.0);
            n++;
        }
    }
    return n == 0 ? Lab{} : toLab(r / n, g / n, b / n);
}

double distance(const Lab& p, const Lab& q)
{
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

// The light figure in a cell, laid out from its box's middle: what a player
// sees as shape whatever the colour round it.
std::vector<bool> figure(const Picture& picture, const Box& box, int half)
{
    std::vector<bool> mask((2 * half + 1) * (2 * half + 1));
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    for (int dy = -half; dy <= half; dy++) {
        for (int dx = -half; dx <= half; dx++) {
            const int x = cx + dx, y = cy + dy;
            if (x < 0 || y < 0 || x >= screenWidth || y >= screenHeight) continue;
            const uint32_t p = picture[y * screenWidth + x];
            const bool light = ((p >> 16) & 255) > 190 && ((p >> 8) & 255) > 190 && (p & 255) > 190;
            mask[(dy + half) * (2 * half + 1) + dx + half] = light;
        }
    }
    return mask;
}

// The share of the two figures' pixels where they differ (0 when neither
// has one).
double shapeDifference(const std::vector<bool>& p, const std::vector<bool>& q)
{
    int differ = 0, either = 0;
    for (size_t i = 0; i < p.size(); i++) {
        differ += p[i] != q[i];
        either += p[i] || q[i];
    }
    return either == 0 ? 0 : static_cast<double>(differ) / either;
}

// A colour difference below this is near: the two look alike (CIE76; 2.3
// is barely seen, 10 plainly, and the simulated reds and greens fall far
// below 20).
constexpr double nearColour = 20;

class ColourShapes : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!startDrawingEngine("test_colour_shapes", screenWidth, screenHeight)) {
            GTEST_SKIP() << "no display for the engine's window";
        }
        engine.debugFps = 0;
        engine.textureFilter = 0;
        loadMedia(VOKRI_GAME_DIR);
        ASSERT_NE(tilesTexture, 0);
        folder = makeTempDir();
        std::string text;
        for (const char* row : levelRows) text += std::string(row) + "\n";
        writeFile(folder + "/1.map", text);
        skyColor = 0xFF000000u;
        levelFrames = 0;
        createSpriteTable();
    }
    void TearDown() override
    {
        assist = ASSISTOPTIONS{};
        removeTree(folder);
    }
    void load() { LOADMAP(folder + "/1.map", levelMap, player, enemies); }

    std::string folder;
};

TEST_F(ColourShapes, NearColoursDifferInShapeForEveryKindOfColourBlindness)
{
    // Where every orb and block is drawn, one at a time.
    load();
    for (int32_t c = 1; c <= 23; c++) {
        for (int32_t r = 1; r <= 9; r++) {
            if (colourSymbolFrame(levelMap[c][r].symbol) == -1) levelMap[c][r].texture = 0;
        }
    }
    const TILE saved[2][7] = {
        {levelMap[9][4], levelMap[10][4], levelMap[11][4], levelMap[12][4], levelMap[13][4], levelMap[14][4],
         levelMap[15][4]},
        {levelMap[9][6], levelMap[10][6], levelMap[11][6], levelMap[12][6], levelMap[13][6], levelMap[14][6],
         levelMap[15][6]},
    };
    for (int32_t c = 1; c <= 23; c++) {
        for (int32_t r = 1; r <= 9; r++) levelMap[c][r].texture = 0;
    }
    const Picture bare = drawView();
    Box boxes[2][7];
    for (int kind = 0; kind < 2; kind++) {
        for (int i = 0; i < 7; i++) {
            levelMap[9 + i][kind == 0 ? 4 : 6] = saved[kind][i];
            boxes[kind][i] = cellBox(9 + i, kind == 0 ? 4 : 6, bare);
            ASSERT_FALSE(boxes[kind][i].empty()) << orbLetters[i];
        }
    }

    load();
    assist.colorSymbols = 0;
    const Picture plain = drawView();
    assist.colorSymbols = 1;
    const Picture shaped = drawView();
    savePicture("off", plain);
    savePicture("on", shaped);

    struct Simulation {
        const char* name;
        const Matrix* matrix;
    } simulations[] = {{"protanopia", &protanopia}, {"deuteranopia", &deuteranopia}, {"tritanopia", &tritanopia}};
    int nearPairs = 0;
    for (const Simulation& s : simulations) {
        const Picture seenPlain = simulate(plain, *s.matrix);
        const Picture seenShaped = simulate(shaped, *s.matrix);
        savePicture(s.name, seenShaped);
        for (int kind = 0; kind < 2; kind++) {
            const char* kindName = kind == 0 ? "orbs" : "blocks";
            std::printf("%s, %s: colour distance (CIE76) with symbols off; shape difference off / on\n", s.name,
                        kindName);
            for (int i = 0; i < 7; i++) {
                for (int j = i + 1; j < 7; j++) {
                    const Box& p = boxes[kind][i];
                    const Box& q = boxes[kind][j];
                    const double apart = distance(meanColour(seenPlain, p), meanColour(seenPlain, q));
                    const int half = std::min({p.right - p.left, p.bottom - p.top, q.right - q.left,
                                               q.bottom - q.top}) / 2;
                    const double shapeOff = shapeDifference(figure(seenPlain, p, half), figure(seenPlain, q, half));
                    const double shapeOn = shapeDifference(figure(seenShaped, p, half), figure(seenShaped, q, half));
                    const bool near = apart < nearColour;
                    std::printf("  %-9s / %-9s %6.1f%s  %.2f / %.2f\n", colourNames[i], colourNames[j], apart,
                                near ? " near" : "     ", shapeOff, shapeOn);
                    if (!near) continue;
                    nearPairs++;
                    EXPECT_GE(shapeOn, 1.0 / 6) << s.name << ", " << kindName << ": " << colourNames[i] << " and "
                                                << colourNames[j] << " look alike and must differ in shape";
                }
            }
        }
    }
    // The simulations must find the pairs the shapes are for: red, orange,
    // yellow and green come near for the commonest kinds.
    EXPECT_GT(nearPairs, 3);
}

TEST_F(ColourShapes, HudLettersAndTheReleaseMessageCarryTheShapes)
{
    load();
    player = PLAYER{};
    player.lives = 3;
    player.x = 11 * cellSize;
    player.y = player.groundY = 7 * cellSize + 15;
    player.camX = 11 * cellSize;
    player.camY = 4 * cellSize + 16;
    player.collected = "ROYGBDP";
    hudBlend = 1;
    currentLevel = 1;
    lifeItemColor = 0xFFFF1F1Fu;
    skyColor = 0xFF000000u;
    auto frameWith = [&](int32_t symbols) {
        assist.colorSymbols = symbols;
        messageBox = MESSAGEBOX{};
        setMessage("GREEN" + std::string(12, ' '), std::string(5, ' ') + " is released", 0xFF00FF00u, 200);
        messageBox.messageSymbol = 'G';
        // The message at its full size.
        messageBox.messageAlpha = 255;
        drawLevelFrame();
        return readScreen();
    };
    const Picture plain = frameWith(0);
    const Picture shaped = frameWith(1);
    savePicture("hud", shaped);

    // The shapes add light figures under the ITEMS letters and before the
    // message.
    auto changedIn = [&](int top, int bottom, int left, int right) {
        int changed = 0;
        for (int y = top; y < bottom; y++) {
            for (int x = left; x < right; x++) changed += plain[y * screenWidth + x] != shaped[y * screenWidth + x];
        }
        return changed;
    };
    // The HUD row: units -100..-70 of the 200-unit screen.
    const int hudRows = screenHeight * 30 / 200;
    EXPECT_GT(changedIn(0, hudRows, screenWidth / 2 - 30, screenWidth / 2 + 30), 40) << "shapes under the letters";
    // The message line, left of its middle, where the name begins.
    EXPECT_GT(changedIn(screenHeight / 2 - 15, screenHeight / 2 + 20, 0, screenWidth / 2), 30) << "shape before GREEN";
}

}  // namespace

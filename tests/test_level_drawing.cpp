// The level drawn on the engine's own window (640 x 400, two pixels per
// engine unit, brought up in this process as the game does): the faces of
// the boxes seen from the camera, the black sky before any colour and the
// tinted one after, the ball's sprites, the first level the game shipped
// with (kept as the fixture tests/fixtures/classic1.map) compared with the
// committed picture tests/reference/level1.png, and that level played to its
// door with the sky taking the colours of the orb and the key (the pictures
// are left in the build folder as level1_*.png), and the contrast of the
// pop-ups and the HUD against every sky, wall and block they can stand on
// (readable_*.png).
//
// VOKRI_UPDATE_REFERENCE=1 writes the picture instead of comparing with it.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <cstdint>
#include <string>
#include <vector>

#include "draw_support.h"
#include "engine/core/random.h"
#include "engine/core/startup.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/screen_capture.h"
#include "engine/core/frame_pacing.h"
#include "engine/screens/fades.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/text.h"
#include "engine/platform/window.h"
#include "engine/graphics/quads.h"
#include "game/game_state.h"
#include "game/level_colours.h"
#include "game/level_loop.h"
#include "game/level_play.h"
#include "game/run_overlay.h"
#include "game/hud.h"
#include "game/level_map.h"
#include "game/map_drawing.h"
#include "game/message_panel.h"
#include "game/messages.h"
#include "game/media.h"
#include "game/pickups.h"
#include "game/player.h"
#include "busy_view.h"
#include "png_writer.h"
#include "reference_picture.h"
#include "replay.h"
#include "engine_window.h"

namespace {

constexpr int screenWidth = 640, screenHeight = 400;
const std::string referencePath = std::string(VOKRI_SOURCE_DIR) + "/tests/reference/level1.png";

// The back buffer, top row first, as 0xRRGGBB.
std::vector<uint32_t> readScreen() { return readWindowColours(screenWidth, screenHeight); }

// Pixels of a colour inside the columns [left, right) of the screen.
int countColour(const std::vector<uint32_t>& pixels, uint32_t rgb, int left, int right)
{
    int count = 0;
    for (int y = 0; y < screenHeight; y++) {
        for (int x = left; x < right; x++) count += pixels[y * screenWidth + x] == rgb;
    }
    return count;
}

class LevelDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!startDrawingEngine("test_level_drawing", screenWidth, screenHeight)) {
            GTEST_SKIP() << "no display for the engine's window";
        }
        engine.debugFps = 0;
        engine.textureFilter = 0;
        for (int32_t c = 1; c <= 40; c++) {
            for (int32_t r = 1; r <= 40; r++) levelMap[c][r] = TILE{};
        }
        skyColor = 0xFF000000u;
        starColor = 0x7F000000u;
        shadowColor = 0xFF000000u;
        levelFrames = 0;
        createSpriteTable();
    }

    // The classic level 1 from its start with the game's media, as a new
    // game begins it.
    static void startLevel1()
    {
        loadMedia(VOKRI_GAME_DIR);
        seedGameRandom(1);
        player = PLAYER{};
        currentLevel = 1;
        prepareLevel(VOKRI_SOURCE_DIR "/tests/fixtures/classic1.map");
    }
};

TEST_F(LevelDrawing, BoxesShowTheFacesTurnedToTheCamera)
{
    // One plain colour a face, so that the screen tells which were drawn.
    const uint32_t colours[] = {0, 0xFF0000u, 0x00FF00u, 0xFFFF00u, 0xFF00FFu, 0x0000FFu};
    // NOTE: a sheet of power-of-two sides, which every driver takes as it is.
    const int32_t sheet = makeSheet(8, 8, 8, 1, [&](int32_t x, int32_t) { return 0xFF000000u | colours[x / 8 % 6]; });
    enum { top = 1, bottom = 2, left = 3, right = 4, front = 5 };
    TILE box;
    box.solid = 1;
    box.texture = sheet;
    box.faceTop = top;
    box.faceBottom = bottom;
    box.faceLeft = left;
    box.faceRight = right;
    box.faceFront = front;
    box.symbol = '#';
    // The camera on cell (10, 10); one box two rows below it, one up and
    // to the right.
    levelMap[10][12] = box;
    levelMap[14][8] = box;

    ZENT_CLS(0, 0, 0, 255);
    ZENT_CAMERA(0, 0, 0, 0, 0, 0, 0);
    DRAWMAP(320, 320);
    const std::vector<uint32_t> shown = readScreen();
    const int middle = screenWidth / 2;

    // Below the camera: its front and its top, not its bottom nor its sides.
    EXPECT_GT(countColour(shown, colours[front], middle - 60, middle + 60), 1000);
    EXPECT_GT(countColour(shown, colours[top], middle - 60, middle + 60), 50);
    for (int face : {bottom, left, right}) EXPECT_EQ(countColour(shown, colours[face], 0, middle + 60), 0) << face;

    // Above and to the right: front, bottom and left side.
    EXPECT_GT(countColour(shown, colours[front], middle + 100, screenWidth), 1000);
    EXPECT_GT(countColour(shown, colours[bottom], middle + 100, screenWidth), 50);
    EXPECT_GT(countColour(shown, colours[left], middle + 100, screenWidth), 50);
    for (int face : {top, right}) EXPECT_EQ(countColour(shown, colours[face], middle + 100, screenWidth), 0) << face;

    // A dormant colour block is not solid: every face of it is drawn.
    levelMap[10][12].solid = 0;
    levelMap[14][8] = TILE{};
    ZENT_CLS(0, 0, 0, 255);
    DRAWMAP(320, 320);
    const std::vector<uint32_t> dormant = readScreen();
    EXPECT_GT(countColour(dormant, colours[top], 0, screenWidth), 50);
    EXPECT_GT(countColour(dormant, colours[front], 0, screenWidth), 1000);
}

TEST_F(LevelDrawing, SkyIsBlackUntilAColourIsCollected)
{
    const int32_t savedSpace = spaceTexture;
    spaceTexture = makeSolid(16, 16, 0xFFFFFFFFu);
    skyScroll = 0.25;

    ZENT_CLS(255, 255, 255, 255);
    drawBackground(100, 200, 0);
    std::vector<uint32_t> shown = readScreen();
    EXPECT_EQ(countColour(shown, 0, 0, screenWidth), screenWidth * screenHeight);
    EXPECT_EQ(skyScroll, 0.25);

    skyColor = 0xFFFF0000u;
    starColor = 0x7F330000u;
    ZENT_CLS(0, 0, 0, 255);
    drawBackground(100, 200, 0);
    shown = readScreen();
    // The sky layer's red under the faint stars, over the whole screen.
    const uint32_t centre = shown[(screenHeight / 2) * screenWidth + screenWidth / 2];
    EXPECT_GE(centre >> 16, 0xF0u);
    EXPECT_LE(centre & 0xFFFFu, 0x4040u);
    int dark = 0;
    for (uint32_t pixel : shown) dark += (pixel >> 16) < 0x80;
    EXPECT_EQ(dark, 0);
    EXPECT_DOUBLE_EQ(skyScroll, 0.250125);
    drawBackground(100, 200, -1);   // the ball on its way back turns the sky backwards
    EXPECT_DOUBLE_EQ(skyScroll, 0.242125);

    ZENT_DELETETEXTURE(spaceTexture);
    spaceTexture = savedSpace;
}

// Writes a frame read by busy::readFrame (RGB, bottom row first) as a PNG.
void writeFrame(const std::string& path, const std::vector<uint8_t>& rgb)
{
    std::vector<uint32_t> words(size_t(screenWidth) * screenHeight);
    for (int y = 0; y < screenHeight; y++) {
        for (int x = 0; x < screenWidth; x++) {
            const uint8_t* p = &rgb[(size_t(screenHeight - 1 - y) * screenWidth + x) * 3];
            words[size_t(y) * screenWidth + x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    }
    writePng(path, screenWidth, screenHeight, words);
}

TEST_F(LevelDrawing, BackdropInOnePassMatchesTheExactLayers)
{
    // The pictures filtered, as the game has them.
    engine.textureFilter = 1;
    loadMedia(VOKRI_GAME_DIR);
    const busy::View view = busy::busiestView(busy::shippedLevels(VOKRI_GAME_DIR));
    ASSERT_FALSE(view.level.empty());
    struct Case {
        std::string name, level;
        bool atBusyView;
        int tilt;
    } cases[] = {
        {"level1", std::string(VOKRI_GAME_DIR) + "/data/1.map", false, 0},
        {"busy_view", view.level, true, 0},
        // The view turned with the ball's tilt, the backdrop behind it not.
        {"busy_view_tilted", view.level, true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        busy::prepareColouredLevel(c.level);
        if (c.atBusyView) {
            player.camX = view.x;
            player.camY = view.y;
        }
        player.tilt = c.tilt;
        engine.exactBackdrop = 1;
        busy::drawStillFrame(0.3);
        const std::vector<uint8_t> exact = busy::readFrame(screenWidth, screenHeight);
        engine.exactBackdrop = 0;
        busy::drawStillFrame(0.3);
        const std::vector<uint8_t> layered = busy::readFrame(screenWidth, screenHeight);
        // Left beside each other in the build folder, to be looked at.
        writeFrame("backdrop_" + c.name + "_exact.png", exact);
        writeFrame("backdrop_" + c.name + "_one_pass.png", layered);
        const double psnr = busy::psnr(exact, layered);
        RecordProperty(c.name + "_psnr", std::to_string(psnr));
        EXPECT_GE(psnr, 40) << "dB";
        // The sky is really there: no black screen compared with itself.
        int lit = 0;
        for (size_t i = 0; i < exact.size(); i += 3) lit += exact[i] + exact[i + 1] + exact[i + 2] > 60;
        EXPECT_GT(lit, screenWidth * screenHeight / 4);
    }

    // And the one pass really draws here (with the driver's combiners):
    // a star layer of pure white over a black sky turns the screen white.
    QuadLayer sky, stars;
    const float skyCorners[4][3] = {{-1100, -1000, 1200}, {1100, -1000, 1200}, {1100, 1000, 1200}, {-1100, 1000, 1200}};
    const float starCorners[4][3] = {{-700, -600, 600}, {700, -600, 600}, {700, 600, 600}, {-700, 600, 600}};
    std::memcpy(sky.corners, skyCorners, sizeof skyCorners);
    std::memcpy(stars.corners, starCorners, sizeof starCorners);
    sky.texture = makeSolid(16, 16, 0xFF000000u);
    stars.texture = makeSolid(16, 16, 0xFFFFFFFFu);
    ZENT_CLS(255, 0, 0, 255);
    ZENT_CAMERA(0, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(drawLayeredQuads(sky, stars));
    const std::vector<uint32_t> shown = readScreen();
    EXPECT_EQ(countColour(shown, 0xFFFFFFu, 0, screenWidth), screenWidth * screenHeight);

    // The pictures as the other tests have them, and none of the sparks of
    // the colours taken.
    engine.textureFilter = 0;
    loadMedia(VOKRI_GAME_DIR);
    ZENT_CLEARPARTICLES();
}

TEST_F(LevelDrawing, BallAndItsShadowAreQueued)
{
    PLAYER ball;
    ball.x = 300;
    ball.y = 200;
    ball.groundY = 250;
    ball.roll = 40;
    ball.heading = -1;
    ball.animFrame = 2;
    shadowColor = 0x7F000000u;
    DRAWPLAYER(ball);
    ASSERT_EQ(spriteCount, 2);
    const SPRITE& shadow = sprites[1];
    EXPECT_EQ(shadow.x, 300);
    EXPECT_FLOAT_EQ(shadow.y, 249.9f);
    EXPECT_EQ(shadow.z, 96);
    EXPECT_EQ(shadow.frame, 27);
    EXPECT_EQ(shadow.angle, -45);
    EXPECT_FLOAT_EQ(shadow.stretchY, 0.1f);
    EXPECT_EQ(shadow.mirrorX, 1);
    EXPECT_EQ(shadow.facing, 4);
    EXPECT_EQ(shadow.color, 0x7F000000u);
    const SPRITE& body = sprites[2];
    EXPECT_EQ(body.y, 200);
    EXPECT_EQ(body.z, 98);
    EXPECT_EQ(body.angle, 40);
    EXPECT_EQ(body.offsetY, -15);
    EXPECT_EQ(body.mirrorX, 1);
    EXPECT_EQ(body.facing, -1);
    EXPECT_EQ(body.color, 0xFFFFFFFFu);
    EXPECT_EQ(body.depthTest, 1);

    createSpriteTable();
    ball.noShadow = 1;
    ball.heading = 1;
    DRAWPLAYER(ball);
    ASSERT_EQ(spriteCount, 1);
    EXPECT_EQ(sprites[1].z, 98);
    EXPECT_EQ(sprites[1].mirrorX, 0);

    createSpriteTable();
    ball.animFrame = -1;   // blinking: hidden this frame
    DRAWPLAYER(ball);
    EXPECT_EQ(spriteCount, 0);
    createSpriteTable();
}

TEST_F(LevelDrawing, Level1MatchesTheReferencePicture)
{
    startLevel1();
    ASSERT_NE(tilesTexture, 0);
    // Right along the floor towards the ladder, leaning into the run and
    // taking the dots on the way, and the first rungs of the climb.
    LevelInput run;
    run.axisX = 1;
    for (int i = 0; i < 68; i++) updateLevelFrame(run);
    LevelInput climb;
    climb.axisY = -1;
    for (int i = 0; i < 30; i++) updateLevelFrame(climb);
    skyScroll = 0;
    drawLevelFrame();
    const std::vector<uint32_t> drawn = readScreen();

    if (updatingReference(drawn, screenWidth, screenHeight, referencePath)) GTEST_SKIP() << "wrote " << referencePath;
    expectLikeReference(drawn, screenWidth, screenHeight, referencePath,
                        std::string(VOKRI_BUILD_DIR) + "/level1_failed.png");
}

// The ghost of the best run: a translucent ball where the run's ball was at
// this frame, over the level and under nothing of the HUD, on the committed
// picture tests/reference/ghost.png.
TEST_F(LevelDrawing, GhostOfTheBestRunMatchesTheReferencePicture)
{
    const std::string ghostReference = std::string(VOKRI_SOURCE_DIR) + "/tests/reference/ghost.png";
    startLevel1();
    ASSERT_NE(tilesTexture, 0);
    LevelPlay run;
    std::string error;
    ASSERT_TRUE(readLevelPlay(VOKRI_SOURCE_DIR "/tests/fixtures/classic1.play", run, error)) << error;
    const std::vector<GhostPoint> ghost =
        followRun(VOKRI_SOURCE_DIR "/tests/fixtures/classic1.map", RunHeader{}, run);
    // The start and every frame to the door, at frame 572.
    ASSERT_EQ(ghost.size(), 573u);

    // The ball rolls a little way while the best run is already far ahead:
    // both are in view, apart.
    startLevel1();
    LevelInput slow;
    slow.axisX = 0.3f;
    for (int i = 0; i < 40; i++) updateLevelFrame(slow);
    runOverlay.ghost = ghost;
    skyScroll = 0;
    drawLevelFrame();
    const std::vector<uint32_t> drawn = readScreen();
    runOverlay = RUNOVERLAY{};

    if (updatingReference(drawn, screenWidth, screenHeight, ghostReference)) GTEST_SKIP() << "wrote " << ghostReference;
    expectLikeReference(drawn, screenWidth, screenHeight, ghostReference,
                        std::string(VOKRI_BUILD_DIR) + "/ghost_failed.png");
}

// A frame of the level on a cleared screen, as after the frame sync.
void drawClearedFrame()
{
    ZENT_CLS(0, 0, 0, 255);
    drawLevelFrame();
}

// How much of a drawn picture the sky makes: the pixels that change when the
// same frame is drawn again under the level-start sky, and their average
// colour.
struct SkyShare {
    int pixels = 0;
    double red = 0, green = 0, blue = 0;
};

SkyShare skyShare()
{
    const double scroll = skyScroll;
    ZENT_CLEARPARTICLES();
    drawClearedFrame();
    const std::vector<uint32_t> lit = readScreen();
    const uint32_t sky = skyColor, stars = starColor;
    skyColor = 0xFF000000u;
    starColor = 0x7F000000u;
    skyScroll = scroll;
    drawClearedFrame();
    const std::vector<uint32_t> bare = readScreen();
    skyColor = sky;
    starColor = stars;
    SkyShare share;
    for (size_t i = 0; i < lit.size(); i++) {
        if (lit[i] == bare[i]) continue;
        share.pixels++;
        share.red += lit[i] >> 16 & 0xFF;
        share.green += lit[i] >> 8 & 0xFF;
        share.blue += lit[i] & 0xFF;
    }
    if (share.pixels > 0) {
        share.red /= share.pixels;
        share.green /= share.pixels;
        share.blue /= share.pixels;
    }
    return share;
}

TEST_F(LevelDrawing, Level1PlayedToTheDoorPaintsTheSky)
{
    startLevel1();
    ASSERT_NE(tilesTexture, 0);
    ZENT_CLEARPARTICLES();
    const std::vector<LevelInput> recording = readClassicReplay(1);

    // Pictures a little after the start, after the red orb and after the
    // key, each drawn with its particles for the eye and then measured.
    int32_t orbFrame = 0, keyFrame = 0;
    std::vector<SkyShare> shares;
    auto capture = [&](const char* name) {
        drawClearedFrame();
        writePicture(std::string(VOKRI_BUILD_DIR) + "/level1_" + name + ".png", screenWidth, screenHeight,
                     readScreen());
        shares.push_back(skyShare());
    };
    for (const LevelInput& input : recording) {
        updateLevelFrame(input);
        drawClearedFrame();   // particles and the sky's drift go on as in play
        if (levelFrames == 60) capture("start");
        if (!orbFrame && player.collected.find('R') != std::string::npos) orbFrame = levelFrames;
        if (!keyFrame && player.collected.find('K') != std::string::npos) keyFrame = levelFrames;
        if (orbFrame && levelFrames == orbFrame + 12) capture("red_orb");
        if (keyFrame && levelFrames == keyFrame + 12) capture("key");
        if (exitReached) break;
    }
    ASSERT_EQ(shares.size(), 3u) << "orb " << orbFrame << ", key " << keyFrame;
    EXPECT_TRUE(exitReached);
    const int screen = screenWidth * screenHeight;

    // Black before any colour: the sky adds nothing.
    EXPECT_EQ(shares[0].pixels, 0);
    // The red orb gives the sky a faint red.
    EXPECT_GT(shares[1].pixels, screen / 10);
    EXPECT_GT(shares[1].red, shares[1].green + 5);
    EXPECT_GT(shares[1].red, shares[1].blue + 5);
    // The key lights it white: brighter than the red sky in every channel.
    EXPECT_GT(shares[2].pixels, screen / 10);
    EXPECT_GT(shares[2].green, shares[1].green + 40);
    EXPECT_GT(shares[2].blue, shares[1].blue + 40);
    EXPECT_NEAR(shares[2].red, shares[2].green, 30);
    ZENT_CLEARPARTICLES();
}

// Pixels in the box [left, right) x [top, bottom) of the screen for which
// `match` holds.
template <typename Match>
int countWhere(const std::vector<uint32_t>& pixels, int left, int top, int right, int bottom, Match match)
{
    int count = 0;
    for (int y = top; y < bottom; y++) {
        for (int x = left; x < right; x++) count += match(pixels[y * screenWidth + x]);
    }
    return count;
}

TEST_F(LevelDrawing, HudShowsTheFiguresOfThePlay)
{
    startLevel1();
    ASSERT_NE(tilesTexture, 0);
    player.score = 12345;
    player.collected = "RGK";
    player.dots = 7;
    player.lives = 3;
    levelFrames = 3600;
    skyScroll = 0;
    drawClearedFrame();
    const std::vector<uint32_t> shown = readScreen();
    writePicture(std::string(VOKRI_BUILD_DIR) + "/hud.png", screenWidth, screenHeight, shown);

    // The ITEMS box's second row: the red letter in the first slot, the
    // green one in the second, the key in white in the third.
    auto red = [](uint32_t rgb) { return (rgb >> 16 & 0xFF) > 180 && (rgb >> 8 & 0xFF) < 80 && (rgb & 0xFF) < 80; };
    auto green = [](uint32_t rgb) { return (rgb >> 8 & 0xFF) > 180 && (rgb >> 16 & 0xFF) < 80 && (rgb & 0xFF) < 80; };
    auto lit = [](uint32_t rgb) { return rgb != 0; };
    EXPECT_GT(countWhere(shown, 283, 20, 293, 40, red), 8);
    EXPECT_EQ(countWhere(shown, 293, 20, 320, 40, red), 0);
    EXPECT_GT(countWhere(shown, 292, 20, 301, 40, green), 8);
    EXPECT_EQ(countWhere(shown, 240, 0, 400, 20, red), 0);   // the titles stay white
    // The time of 3600 frames and the counters beside the icons.
    EXPECT_GT(countWhere(shown, 400, 20, 480, 40, lit), 50);
    const int lifeCounter = countWhere(shown, 550, 20, 590, 40, lit);
    EXPECT_GT(lifeCounter, 20);

    // Just after the last life is lost the counter is not drawn; the icon is.
    player.lives = -1;
    drawClearedFrame();
    const std::vector<uint32_t> lost = readScreen();
    EXPECT_EQ(countWhere(lost, 558, 20, 590, 40, lit), 0);
    EXPECT_LT(countWhere(lost, 550, 20, 590, 40, lit), lifeCounter - 15);
    EXPECT_GT(countWhere(lost, 525, 18, 550, 42, lit), 50);

    // A released colour's pop-up at full size: the name in its colour, the
    // rest of the line in white, in the middle of the screen.
    setMessage("RED" + std::string(12, ' '), "   " + std::string(" is released"), CHAR2COLOR('R'), 200);
    for (int i = 0; i < 13; i++) drawClearedFrame();
    const std::vector<uint32_t> popUp = readScreen();
    writePicture(std::string(VOKRI_BUILD_DIR) + "/hud_popup.png", screenWidth, screenHeight, popUp);
    auto white = [](uint32_t rgb) { return (rgb >> 16 & 0xFF) > 230 && (rgb >> 8 & 0xFF) > 230 && (rgb & 0xFF) > 230; };
    EXPECT_GT(countWhere(popUp, 200, 170, 320, 210, red), 100);
    EXPECT_GT(countWhere(popUp, 300, 170, 460, 210, white), 200);
    messageBox = MESSAGEBOX{};
}

// The relative luminance of a pixel (sRGB), 0 for black to 1 for white.
double luminance(uint32_t rgb)
{
    auto linear = [](uint32_t channel) {
        const double c = (channel & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

// Which pixels of the screen are letters: 1 for a letter, 0 for the rest.
using LetterMask = std::vector<char>;

// The letters of a text where the font puts them: the text alone, printed
// plainly in green on black at that place and size.
LetterMask lettersOfPrint(const std::string& text, float x, float y, float scale)
{
    ZENT_CLS(0, 0, 0, 255);
    ZENT_CAMERA(0, 0, 0, 0, 0, 0, 0);
    ZENT_PRINT(x, y, 0, text, scale, scale, 1, 1, 0xFF00FF00u, -1, 0, 0);
    const std::vector<uint32_t> printed = readScreen();
    LetterMask letters(printed.size(), 0);
    for (size_t i = 0; i < printed.size(); i++) letters[i] = (printed[i] >> 8 & 0xFF) > 0xC0;
    return letters;
}

// The letters of a colour that a drawing added to a frame, inside a box:
// the pixels it changed to (nearly) that colour.
LetterMask lettersOfColour(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& bare, uint32_t colour,
                           int left, int top, int right, int bottom)
{
    LetterMask letters(shown.size(), 0);
    for (int y = top; y < bottom; y++) {
        for (int x = left; x < right; x++) {
            const size_t i = static_cast<size_t>(y * screenWidth + x);
            bool near = shown[i] != bare[i];
            for (int shift : {0, 8, 16}) {
                near = near && std::abs(int(shown[i] >> shift & 0xFF) - int(colour >> shift & 0xFF)) <= 24;
            }
            letters[i] = near;
        }
    }
    return letters;
}

// How a text reads in a captured frame: the contrast ratio, (lighter + 0.05)
// / (darker + 0.05), of the average luminance of its letters' pixels and that
// of every other pixel within `reach` of a letter: what borders the letters.
struct TextContrast {
    int letterPixels = 0;
    double ratio = 0;
};

TextContrast textContrast(const std::vector<uint32_t>& shown, const LetterMask& letters, int reach)
{
    TextContrast result;
    double letterLight = 0, borderLight = 0;
    int borderPixels = 0;
    for (int y = 0; y < screenHeight; y++) {
        for (int x = 0; x < screenWidth; x++) {
            const size_t i = static_cast<size_t>(y * screenWidth + x);
            if (letters[i]) {
                result.letterPixels++;
                letterLight += luminance(shown[i]);
                continue;
            }
            bool borders = false;
            for (int dy = -reach; dy <= reach && !borders; dy++) {
                for (int dx = -reach; dx <= reach && !borders; dx++) {
                    const int nx = x + dx, ny = y + dy;
                    borders = nx >= 0 && ny >= 0 && nx < screenWidth && ny < screenHeight &&
                              letters[static_cast<size_t>(ny * screenWidth + nx)];
                }
            }
            if (!borders) continue;
            borderPixels++;
            borderLight += luminance(shown[i]);
        }
    }
    if (result.letterPixels == 0 || borderPixels == 0) return result;
    const double a = letterLight / result.letterPixels, b = borderLight / borderPixels;
    result.ratio = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
    return result;
}

// Where the text of play can stand: the skies a level goes through and the
// wall and blocks of a map (columns 1-30 back wall, 31-60 blocks, open
// beyond).
struct Backdrop {
    const char* name;
    const char* collected;   // the letters taken in this order; they colour the sky
    double camX, camY;
};
constexpr double overWall = 15 * 32, overBlocks = 45 * 32, overSky = 200 * 32;
const Backdrop backdrops[] = {
    {"black sky", "", overSky, 6 * 32},
    {"dark-blue sky", "D", overSky, 6 * 32},
    {"red and dark-blue sky", "RD", overSky, 6 * 32},
    {"sky of every colour", "ROYGBPD", overSky, 6 * 32},
    {"white sky", "RKD", overSky, 6 * 32},
    {"back wall", "D", overWall, 6 * 32},
    {"blocks", "D", overBlocks, 6 * 32},
    {"blocks under a white sky", "RK", overBlocks, 6 * 32},
};

class TextReadability : public LevelDrawing {
protected:
    void SetUp() override
    {
        LevelDrawing::SetUp();
        if (IsSkipped()) return;
        loadMedia(VOKRI_GAME_DIR);
        const std::string path = std::string(VOKRI_BUILD_DIR) + "/readability.map";
        std::string text;
        for (int row = 1; row <= 12; row++) text += std::string(30, '\'') + std::string(30, '#') + "\n";
        std::ofstream(path) << text;
        seedGameRandom(1);
        player = PLAYER{};
        prepareLevel(path);
        ZENT_CLEARPARTICLES();
    }

    // Takes the letters one by one as play does, which colours the sky, and
    // puts the camera over the backdrop.
    static void setBackdrop(const Backdrop& backdrop)
    {
        skyColor = 0xFF000000u;
        starColor = 0x7F000000u;
        player.collected.clear();
        for (const char* letter = backdrop.collected; *letter; letter++) {
            player.collected += *letter;
            updateLevelColours(player);
        }
        player.camX = backdrop.camX;
        player.camY = backdrop.camY;
        player.x = -1000;   // the ball out of the picture
        skyScroll = 0.3;
    }

    // The frame without the HUD and the pop-up, then with `text` drawn over it.
    template <typename Text>
    static void capture(Text text, std::vector<uint32_t>& bare, std::vector<uint32_t>& shown)
    {
        auto scene = [] {
            ZENT_CLS(0, 0, 0, 255);
            const double scroll = skyScroll;
            drawBackground(player.camX, player.camY, 0);
            skyScroll = scroll;
            ZENT_CAMERA(0, 0, 0, 0, 0, 0, 0);
            DRAWMAP(player.camX, player.camY);
        };
        scene();
        bare = readScreen();
        scene();
        text();
        shown = readScreen();
    }
};

TEST_F(TextReadability, PopUpsReadOnEverySkyAndBlock)
{
    // Each message at full size; the letters of its coloured layer, then of
    // its white one.
    struct Message {
        const char* text;
        const char* shade;
        uint32_t colour;
    };
    const Message messages[] = {
        {"DARK BLUE            ", "          is released", CHAR2COLOR('d')},
        {"Checkpoint", "          ", 0xFF7F7F7Fu},
    };
    for (const Message& message : messages) {
        const LetterMask layers[] = {lettersOfPrint(message.text, 0, -5, 0.75f),
                                     lettersOfPrint(message.shade, 0, -5, 0.75f)};
        for (const Backdrop& backdrop : backdrops) {
            setBackdrop(backdrop);
            std::vector<uint32_t> bare, shown;
            capture(
                [&] {
                    setMessage(message.text, message.shade, message.colour, 200);
                    messageBox.messageAlpha = 255;
                    drawPopUp();
                },
                bare, shown);
            if (message.colour == CHAR2COLOR('d')) {
                writePicture(std::string(VOKRI_BUILD_DIR) + "/readable_" + backdrop.name + ".png", screenWidth,
                             screenHeight, shown);
            }
            for (const LetterMask& letters : layers) {
                const TextContrast contrast = textContrast(shown, letters, 2);
                if (contrast.letterPixels == 0) continue;   // a layer of spaces
                const std::string what = std::string(&letters == layers ? message.text : message.shade) +
                                         " over the " + backdrop.name;
                EXPECT_GE(contrast.ratio, 3.0) << what;
            }
        }
    }
    messageBox = MESSAGEBOX{};
}

TEST_F(TextReadability, HudReadsOnEverySkyAndBlock)
{
    for (const Backdrop& backdrop : backdrops) {
        setBackdrop(backdrop);
        player.score = 12345;
        player.lives = 3;
        levelFrames = 3600;
        hudBlend = player.collected.empty() ? 0 : 1;
        std::vector<uint32_t> bare, shown;
        capture([] { drawHud(player); }, bare, shown);
        // The titles and figures in white; the dark-blue letter in its slot.
        const TextContrast figures = textContrast(shown, lettersOfColour(shown, bare, 0xFFFFFFu, 0, 0, 500, 40), 2);
        EXPECT_GT(figures.letterPixels, 300) << backdrop.name;
        EXPECT_GE(figures.ratio, 3.0) << "the HUD's figures over the " << backdrop.name;
        const size_t slot = player.collected.find('D');
        if (slot == std::string::npos) continue;
        const TextContrast letter =
            textContrast(shown, lettersOfPrint(hudItemSlot('D', static_cast<int32_t>(slot) + 1), 0, -99, 0.5f), 2);
        EXPECT_GT(letter.letterPixels, 10) << backdrop.name;
        EXPECT_GE(letter.ratio, 3.0) << "the dark-blue letter over the " << backdrop.name;
    }
}

TEST_F(LevelDrawing, PictureOnShowIsCapturedForTheMenus)
{
    // What a menu or the pause screen keeps as its backdrop is the picture
    // on the screen, also where the driver cannot read the front buffer.
    ZENT_CLS(255, 0, 0, 255);
    ZENT_SYNC(1);
    ZENT_STOREFRAMEBUFFER(1);
    ZENT_CLS(0, 0, 255, 255);
    ZENT_RESTOREFRAMEBUFFER();
    const std::vector<uint32_t> shown = readScreen();
    EXPECT_EQ(shown[(screenHeight / 2) * screenWidth + screenWidth / 2], 0xFF0000u);
    EXPECT_EQ(shown[10 * screenWidth + 10], 0xFF0000u);
}

TEST_F(LevelDrawing, LevelStartPanelReturnsOnceFadedIn)
{
    startLevel1();
    // Nothing pressed: the panel without a wait ends when its fade-in does.
    MESSAGE("LEVEL 1 START", 0, player);
    EXPECT_EQ(ZENT_FADEIN_COMPLETE(), 1);
    drawMessagePanel("LEVEL 1 START", player);
    const std::vector<uint32_t> shown = readScreen();
    writePicture(std::string(VOKRI_BUILD_DIR) + "/level_start_panel.png", screenWidth, screenHeight, shown);
    auto lit = [](uint32_t rgb) { return rgb != 0; };
    EXPECT_GT(countWhere(shown, 200, 170, 440, 200, lit), 200);              // the text
    EXPECT_GT(countWhere(shown, 0, 0, screenWidth, 40, lit), 500);           // the HUD
    EXPECT_EQ(countWhere(shown, 0, 220, screenWidth, screenHeight, lit), 0);  // black below
}

// The HUD at the largest counts: every number stays in its own column and on
// the screen (the score's column ends before the items' box begins).
TEST_F(LevelDrawing, HudAtTheLargestCountsStaysInItsColumns)
{
    startLevel1();
    player.score = INT64_MAX;
    player.lives = INT32_MAX;
    player.dots = INT32_MAX;
    const int32_t savedLevel = currentLevel;
    currentLevel = INT32_MAX;
    drawMessagePanel("", player);
    currentLevel = savedLevel;
    const std::vector<uint32_t> shown = readScreen();
    writePicture(std::string(VOKRI_BUILD_DIR) + "/hud_largest_counts.png", screenWidth, screenHeight, shown);
    auto lit = [](uint32_t rgb) { return rgb != 0; };
    EXPECT_EQ(countWhere(shown, screenWidth - 8, 0, screenWidth, 40, lit), 0);   // nothing runs off the right
    EXPECT_EQ(countWhere(shown, 0, 0, 8, 40, lit), 0);                           // nor off the left
    EXPECT_EQ(countWhere(shown, 244, 22, 270, 40, lit), 0);   // a gap between the score and the items' "["
    EXPECT_GT(countWhere(shown, 150, 22, 244, 40, lit), 50);  // the score itself
}

// A reason far longer than a line of the panel is wrapped: nothing of it
// runs off either side of the screen, and it goes on in lines below.
TEST_F(LevelDrawing, LongPanelTextStaysOnTheScreen)
{
    startLevel1();
    drawMessagePanel(saveFailureMessage("No space left on device, and more words than one line of the panel can hold"),
                     player);
    const std::vector<uint32_t> shown = readScreen();
    writePicture(std::string(VOKRI_BUILD_DIR) + "/long_panel_text.png", screenWidth, screenHeight, shown);
    auto lit = [](uint32_t rgb) { return rgb != 0; };
    EXPECT_EQ(countWhere(shown, 0, 60, 4, screenHeight, lit), 0);
    EXPECT_EQ(countWhere(shown, screenWidth - 4, 60, screenWidth, screenHeight, lit), 0);
    EXPECT_GT(countWhere(shown, 0, 250, screenWidth, 320, lit), 100);   // the lines below the first
}

}  // namespace

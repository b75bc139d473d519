// review.cpp -- pictures for people who judge the art: the contact sheet of
// the tile cells (each enlarged and numbered, the tinted cells shown in the
// seven colours) and the title and ending as the game composes them.
#include <algorithm>
#include <cmath>

#include "media.h"
#include "scene.h"

namespace {

// Builds two pictures for judging the art by eye. makeContactSheet passes each cell through the
// palette and back, so the sheet shows the reduced colours, then lays the cells out enlarged and
// numbered, with a second block of tinted ones. makeTitlePreview composes four panels: the title,
// the ending and two views of a small built-in level drawn with the scene renderer. Cells and
// frames are picked by fixed index, so the callers' vectors must be long enough and keep their
// order.
const char* const digitRows[10][5] = {
    {"111", "101", "101", "101", "111"}, {"010", "110", "010", "010", "111"}, {"111", "001", "111", "100", "111"},
    {"111", "001", "111", "001", "111"}, {"101", "101", "111", "001", "001"}, {"111", "100", "111", "001", "111"},
    {"111", "100", "111", "101", "111"}, {"111", "001", "010", "010", "010"}, {"111", "101", "111", "101", "111"},
    {"111", "101", "111", "001", "111"},
};

// Needs a number of 0 or more, since each character of its text indexes digitRows directly. A
// digit is 3 by 5 blocks of scale pixels; parts outside the picture are dropped by setPixel.
void drawNumber(Picture& picture, int number, int x, int y, int scale, Colour colour)
{
    std::string text = std::to_string(number);
    for (char ch : text) {
        int d = ch - '0';
        for (int row = 0; row < 5; row++) {
            for (int col = 0; col < 3; col++) {
                if (digitRows[d][row][col] != '1') continue;
                for (int j = 0; j < scale; j++) {
                    for (int i = 0; i < scale; i++) setPixel(picture, x + col * scale + i, y + row * scale + j, colour);
                }
            }
        }
        // Three columns of digit and one of space, so at scale 3 digits start 12 pixels apart.
        x += 4 * scale;
    }
}

// Squares of 8 pixels counted from the area's own corner, so every cell gets the same pattern
// wherever it stands. Transparent parts of a cell show up against it.
void checker(Picture& picture, int x0, int y0, int w, int h)
{
    for (int y = y0; y < y0 + h; y++) {
        for (int x = x0; x < x0 + w; x++) {
            bool odd = (((x - x0) / 8) + ((y - y0) / 8)) % 2;
            setPixel(picture, x, y, odd ? rgb(0x15151c) : rgb(0x0b0b10));
        }
    }
}

const uint32_t gameColours[7] = {0xFF0000, 0xFF7F00, 0xFFFF00, 0x00FF00, 0x009FFF, 0x0000DF, 0xFF00FF};

// Works on a copy, so one shown cell can be tinted again and again from its original colours.
Picture tinted(const Picture& cell, Colour by)
{
    Picture out = cell;
    for (Colour& c : out.pixels) c = tint(c, by);
    return out;
}

}  // namespace

// Needs at least 45 cells, because the tinted rows reach up to index 44.
Picture makeContactSheet(const std::vector<Picture>& cells, const Palette& palette)
{
    const int zoom = 4, cellBox = tileSize * zoom, gap = 8, label = 20, columns = 8;
    // Rounds up so that a part-filled last row still gets its space: 50 cells give 7 rows.
    const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
    const int tintZoom = 2, tintBox = tileSize * tintZoom;
    const int tintedRows = 7;   // dormant block, walker, ring, ground front, top and side, extra life
    int width = columns * (cellBox + gap) + gap;
    int height = rows * (cellBox + gap + label) + gap + tintedRows * (tintBox + gap) + gap + label;
    Picture sheet = makePicture(width, height, rgb(0x2a2a34));

    std::vector<Picture> shown;
    // The round trip through the index also makes every pixel either clear or opaque, as the alpha
    // threshold in indexPicture decides.
    for (const Picture& cell : cells) shown.push_back(pictureFromIndexed(indexPicture(cell, palette), palette));

    for (size_t n = 0; n < shown.size(); n++) {
        int x = gap + static_cast<int>(n % columns) * (cellBox + gap);
        int y = gap + static_cast<int>(n / columns) * (cellBox + gap + label);
        drawNumber(sheet, static_cast<int>(n), x, y, 3, rgb(0xe0e0e0));
        checker(sheet, x, y + label, cellBox, cellBox);
        drawOver(sheet, enlarge(shown[n], zoom), x, y + label);
    }

    // The cells the game tints, in the seven colours (ground as released colour
    // blocks, the extra life white and red).
    int top = gap + rows * (cellBox + gap + label) + label;
    const int tintedCells[tintedRows] = {18, 39, 41, 11, 1, 7, 44};
    for (int r = 0; r < tintedRows; r++) {
        int y = top + r * (tintBox + gap);
        // Digits at scale 3 are 15 pixels high, so moving up 7 from the middle centres the number
        // beside its row.
        drawNumber(sheet, tintedCells[r], gap, y + tintBox / 2 - 7, 3, rgb(0xe0e0e0));
        // One column more than there are colours: the eighth shows the cell in white, which is to
        // say untinted.
        for (int k = 0; k < 8; k++) {
            int x = gap + 48 + k * (tintBox + gap);
            Colour by = k < 7 ? rgb(gameColours[k]) : rgb(0xffffff);
            if (tintedCells[r] == 44) by = k % 2 ? rgb(0xff1f1f) : rgb(0xffffff);
            checker(sheet, x, y, tintBox, tintBox);
            drawOver(sheet, enlarge(tinted(shown[tintedCells[r]], by), tintZoom), x, y);
        }
    }
    return sheet;
}

// ---------------------------------------------------------------------------
// The title and the ending as the game composes them, and two views of a
// level (before any colour and with colours collected).

namespace {

constexpr float previewUnit = 2;   // picture pixels per virtual screen unit
constexpr float degrees = 3.14159265f / 180;

// A picture centred at (x, y) on the 320 x 200 virtual screen (origin in the
// middle), zoomed, then turned by `angle` degrees clockwise.
void drawTurned(Picture& canvas, const Picture& picture, float x, float y, float zoomX, float zoomY, float angle,
                Colour colour, int blend)
{
    // Works backwards: each canvas pixel is turned by the opposite angle and divided by the zoom
    // to find its source pixel, so enlarging or turning leaves no holes.
    float ca = std::cos(-angle * degrees), sa = std::sin(-angle * degrees);
    for (int py = 0; py < canvas.height; py++) {
        for (int px = 0; px < canvas.width; px++) {
            // From pixel centre to virtual units relative to the picture's centre: canvas pixel
            // 320 gives 320.5 / 2 - 160 = 0.25 when x is 0.
            float dx = (px + 0.5f) / previewUnit - 160 - x, dy = (py + 0.5f) / previewUnit - 100 - y;
            float rx = dx * ca - dy * sa, ry = dx * sa + dy * ca;
            float u = rx / zoomX + picture.width / 2.0f, v = ry / zoomY + picture.height / 2.0f;
            // Must come before the casts below, which would round values between -1 and 0 up to a
            // valid pixel 0.
            if (u < 0 || v < 0 || u >= picture.width || v >= picture.height) continue;
            Colour t = tint(pixelAt(picture, static_cast<int>(u), static_cast<int>(v)), colour);
            if (t.a <= 0.01f) continue;
            Colour& out = pixelAt(canvas, px, py);
            // Mode 0 overwrites and ignores partial alpha, 3 adds light scaled by alpha and stops
            // at 1, and any other value blends normally.
            if (blend == 0) {
                out = {t.r, t.g, t.b, 1};
            } else if (blend == 3) {
                out = {std::min(1.0f, out.r + t.r * t.a), std::min(1.0f, out.g + t.g * t.a), std::min(1.0f, out.b + t.b * t.a), 1};
            } else {
                blendPixel(canvas, px, py, t);
            }
        }
    }
}

// Where a line of the game's text will stand: a faint bar of its size.
void textBar(Picture& canvas, float y, int characters, float scale)
{
    float w = characters * 8 * scale, h = 8 * scale;
    for (int py = static_cast<int>((y + 100 - h / 2) * previewUnit); py < (y + 100 + h / 2) * previewUnit; py++) {
        for (int px = static_cast<int>((160 - w / 2) * previewUnit); px < (160 + w / 2) * previewUnit; px++)
            blendPixel(canvas, px, py, rgb(0xffffff, 0.35f));
    }
}

Picture titleScreen(const std::vector<Picture>& frames)
{
    // 320 by 200 virtual units at previewUnit 2; the size must change along with that constant.
    Picture canvas = makePicture(640, 400, rgb(0x000000));
    drawTurned(canvas, frames[0], 0, 0, 0.75f, 0.75f, -3, rgb(0xffffff), 0);
    textBar(canvas, -90, 9, 1.75f);
    textBar(canvas, -60, 5, 0.5f);
    textBar(canvas, 48, 8, 1.0f);
    textBar(canvas, 58, 4, 1.0f);
    textBar(canvas, 85, 30, 0.25f);
    return canvas;
}

// Uses frames 0 to 2. The order of the calls is the stacking order: the gradient, then frame 2
// twice, frame 1 and frame 0, with the text bars on top.
Picture endingScreen(const std::vector<Picture>& frames)
{
    Picture canvas = makePicture(640, 400);
    const Colour tl = rgb(0xcbffff), tr = rgb(0x007fff), bl = rgb(0x007fff), br = rgb(0x006767);
    for (int y = 0; y < canvas.height; y++) {
        for (int x = 0; x < canvas.width; x++) {
            float u = (x + 0.5f) / canvas.width, v = (y + 0.5f) / canvas.height;
            // Mixes the top and bottom corner pairs across by u, then those two results down by v.
            pixelAt(canvas, x, y) = mix(mix(tl, tr, u), mix(bl, br, u), v);
        }
    }
    drawTurned(canvas, frames[2], 0, -16, 0.9f, 0.55f, -3, rgb(0xffffff, 0xFA / 255.0f), 1);
    // A second pass one degree further round, added at 31 / 255 strength, so it brightens each
    // channel by at most about 0.12.
    drawTurned(canvas, frames[2], 0, -16, 0.9f, 0.55f, -4, rgb(0xffffff, 0x1F / 255.0f), 3);
    drawTurned(canvas, frames[1], 0, -20, 0.95f, 0.6f, -3, rgb(0xffffff), 1);
    drawTurned(canvas, frames[0], 0, 24, 0.75f, 0.75f, -3, rgb(0xffffff), 1);
    textBar(canvas, -90, 15, 1.25f);
    textBar(canvas, -60, 17, 0.5f);
    textBar(canvas, 60, 45, 0.5f);
    return canvas;
}

// A level seen through the game's camera: the sky layer tinted by `sky`
// (nothing when black), then the map.
Picture levelView(const std::vector<Picture>& cells, const Picture& space, Colour sky, bool released)
{
    Scene scene = makeScene(320, 200, 2, 160, 100, 1);
    if (sky.r + sky.g + sky.b > 0) {
        // The sky quad: 2 x 4 repeats across 2200 x 2000 units at depth ~1200.
        float f = sceneCameraDistance / (sceneCameraDistance + 1200);
        for (int y = 0; y < scene.colour.height; y++) {
            for (int x = 0; x < scene.colour.width; x++) {
                // Halved because the scene is drawn at twice its size. The left edge gives wx of
                // about -955 and so u of about 0.13.
                float wx = (x / 2.0f - 160) / f, wy = (y / 2.0f - 100) / f;
                float u = (wx + 1100) / 1100, v = (wy + 1000) / 500;
                // Keeping only the fraction of u and v is what repeats the texture.
                int tx = static_cast<int>((u - std::floor(u)) * space.width), ty = static_cast<int>((v - std::floor(v)) * space.height);
                pixelAt(scene.colour, x, y) = tint(pixelAt(space, tx, ty), sky);
                pixelAt(scene.colour, x, y).a = 1;
            }
        }
    }
    const std::vector<std::string> level = {
        "'''''''''''''''",
        "'''''''''''''''",
        "  .. =     H   ",
        "####=##  ggg  M",
        " x  =   ##### #",
        "####=#  # e   #",
        "%%%%%%###H#####",
    };
    // Only the copy is changed. The sprite loop further down still reads level, where the original
    // letters mark what to draw.
    std::vector<std::string> rows = level;
    for (std::string& r : rows) {
        for (char& ch : r) {
            // Once released, these blocks go through drawSceneMap as ordinary ground; before that,
            // the last loop draws them as tinted boxes.
            if (ch == 'g' && released) ch = '#';
        }
    }
    // Puts column 7 at the centre of the view and row 3 at 10 units above it.
    const float cameraX = 7 * 32, cameraY = 3 * 32 + 10;
    // The background cells.
    for (int r = 0; r < static_cast<int>(rows.size()); r++) {
        for (int c = 0; c < static_cast<int>(rows[r].size()); c++) {
            if (rows[r][c] != '\'') continue;
            BlockFaces faces;
            // Only the back face is set; the others stay at -1 and are not drawn.
            faces.back = 15;
            drawSceneBlock(scene, cells, c * 32 - cameraX, r * 32 - cameraY, faces, rgb(0xffffff));
        }
    }
    drawSceneMap(scene, cells, rows, cameraX, cameraY, 3);
    for (int r = 0; r < static_cast<int>(rows.size()); r++) {
        for (int c = 0; c < static_cast<int>(rows[r].size()); c++) {
            float x = c * 32 - cameraX, y = r * 32 - cameraY;
            char ch = level[r][c];
            if (ch == '.') drawSceneSprite(scene, cells[47], x, y - 5, 101, 24, 0, rgb(0xffffff), SceneBlend::normal, false);
            if (ch == 'e') drawSceneSprite(scene, cells[39], x, y, 98, 32, 0, released ? rgb(0x00ff00) : rgb(0xffffff), SceneBlend::normal, false);
            if (ch == 'x') drawSceneSprite(scene, cells[25], x, y, 98, 32, 0, rgb(0xffffff), SceneBlend::normal, false);
            if (ch == 'g' && !released) {
                BlockFaces faces;
                // Five faces share cell 18; the back is left out.
                faces.top = faces.bottom = faces.left = faces.right = faces.front = 18;
                drawSceneBlock(scene, cells, x, y, faces, rgb(0x00ff00));
            }
        }
    }
    // Averages the doubled scene down to 320 by 200, and the enlarging at the end restores 640 by
    // 400 with visible square pixels, so the panel matches the title and ending in size.
    Picture view = shrink(scene.colour, 2);
    for (Colour& c : view.pixels) {
        // Lays what is still partly clear over black in proportion to its alpha: a channel of 0.8
        // at alpha 0.25 becomes 0.2.
        if (c.a < 1) c = mix(rgb(0x000000), {c.r, c.g, c.b, 1}, c.a);
    }
    return enlarge(view, 2);
}

}  // namespace

// Needs three frames and at least 48 cells, since levelView reads cell 47.
Picture makeTitlePreview(const std::vector<Picture>& frames, const Picture& sky, const std::vector<Picture>& cells)
{
    // Two by two panels of 640 by 400 with a border of 6 and a gap of 8: 6 + 640 + 8 + 640 + 6 =
    // 1300 across and 6 + 400 + 8 + 400 + 6 = 820 down. The offsets below follow from the same
    // sums.
    Picture preview = makePicture(1300, 820, rgb(0x2a2a34));
    drawOver(preview, titleScreen(frames), 6, 6);
    drawOver(preview, endingScreen(frames), 654, 6);
    // A black sky colour makes levelView skip the sky layer altogether; the second view has both
    // the sky and the released blocks.
    drawOver(preview, levelView(cells, sky, rgb(0x000000), false), 6, 414);
    drawOver(preview, levelView(cells, sky, rgb(0x66cc33), true), 654, 414);
    return preview;
}

// picture.cpp -- vokri-level picture: an overview of a whole level, one flat
// cell per character drawn from the game's own tile sheet, the enemies and
// the items marked, the start and the doors ringed, and with a play the
// ball's path over it.
//
// Depends on the engine's FLC decoder (data/tiles.flc in the program's
// folder), the PNG writer, the level loader and the play replay. No window.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <sstream>

#include "engine/core/file_utils.h"
#include "engine/core/numbers.h"
#include "engine/graphics/flc.h"
#include "engine/platform/png_encoder.h"
#include "engine/platform/system.h"
#include "game/game_state.h"
#include "game/level_map.h"
#include "game/media.h"
#include "level_picture.h"

namespace {

// Tile sheet frames the overview uses besides the cells' own.
constexpr int32_t frameBall = 25;
constexpr int32_t frameWalker = 39;
constexpr int32_t frameExitDoor = 43;
// The highest of the frame numbers named here. TileFrames::load() checks the sheet's length
// against it alone, so a constant with a higher number has to take its place in that check.
constexpr int32_t frameSpikeBall = 45;

// Compared with the alpha bits masked off, so a pixel of this colour counts as clear whatever its
// alpha.
constexpr uint32_t maskColour = 0x00FF00FFu;   // RGB of the pixels the sheet leaves out

// The biggest picture made: the cells shrink to fit it.
constexpr int64_t maxPicturePixels = int64_t(64) << 20;
// This limit matters for long, narrow levels. A square picture meets the pixel limit first, at
// 8192 by 8192.
constexpr int32_t maxPictureSide = 16000;

// A picture in memory, one ARGB value a pixel with alpha in the top byte, row after row without
// gaps. The shapes all paint through blend(), which clips, so they may hang over an edge.
class Canvas {
public:
    Canvas(int32_t width, int32_t height, uint32_t background)
        : width(width), height(height), pixels(static_cast<size_t>(width) * static_cast<size_t>(height), background)
    {
    }

    // Lays a colour over a pixel by its alpha.
    void blend(int32_t x, int32_t y, uint32_t colour)
    {
        // The shapes rely on this test: rings around cells at the border reach outside the
        // picture.
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint32_t& pixel = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        const uint32_t alpha = colour >> 24;
        auto channel = [&](int shift) {
            // Adding 127 before the division rounds to the nearest value. White at alpha 160 over
            // a channel of 10 gives (255 * 160 + 10 * 95 + 127) / 255 = 164.
            const uint32_t over = colour >> shift & 0xFFu, under = pixel >> shift & 0xFFu;
            return ((over * alpha + under * (255 - alpha) + 127) / 255) << shift;
        };
        // The result is stored opaque whatever the alpha of the colour laid over it.
        pixel = 0xFF000000u | channel(16) | channel(8) | channel(0);
    }

    // A pixel is painted when its centre, half a pixel in from its corner, lies within the radius.
    // With the centre at 8 and a radius of 2, the middle rows fill pixels 6 to 9.
    void disc(double cx, double cy, double radius, uint32_t colour)
    {
        for (int32_t y = static_cast<int32_t>(cy - radius); y <= static_cast<int32_t>(cy + radius) + 1; y++) {
            for (int32_t x = static_cast<int32_t>(cx - radius); x <= static_cast<int32_t>(cx + radius) + 1; x++) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                if (dx * dx + dy * dy <= radius * radius) blend(x, y, colour);
            }
        }
    }

    // The thickness is split evenly to both sides of the radius: radius 12 and thickness 2 paint
    // the pixel centres between 11 and 13 from the middle.
    void ring(double cx, double cy, double radius, double thickness, uint32_t colour)
    {
        const double outer = radius + thickness / 2, inner = radius - thickness / 2;
        for (int32_t y = static_cast<int32_t>(cy - outer); y <= static_cast<int32_t>(cy + outer) + 1; y++) {
            for (int32_t x = static_cast<int32_t>(cx - outer); x <= static_cast<int32_t>(cx + outer) + 1; x++) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d2 = dx * dx + dy * dy;
                if (d2 <= outer * outer && d2 >= inner * inner) blend(x, y, colour);
            }
        }
    }

    void line(double x0, double y0, double x1, double y1, double thickness, uint32_t colour)
    {
        // Rounding up keeps neighbouring discs at most a pixel apart, so the line has no gaps;
        // from (0, 0) to (3, 4) it takes 5 steps and 6 discs. The minimum of 1 avoids dividing by
        // zero when both ends are the same point. As the discs overlap, a translucent colour
        // builds up along the line.
        const int32_t steps = std::max(1, static_cast<int32_t>(std::ceil(std::hypot(x1 - x0, y1 - y0))));
        for (int32_t i = 0; i <= steps; i++) {
            const double t = static_cast<double>(i) / steps;
            disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, thickness / 2, colour);
        }
    }

    // The outline is one pixel wide and lies inside the square. The corners are blended twice,
    // which shows only with a translucent colour.
    void box(int32_t x, int32_t y, int32_t size, uint32_t colour)
    {
        for (int32_t i = 0; i < size; i++) {
            blend(x + i, y, colour);
            blend(x + i, y + size - 1, colour);
            blend(x, y + i, colour);
            blend(x + size - 1, y + i, colour);
        }
    }

    int32_t width, height;
    std::vector<uint32_t> pixels;
};

// The frames of the tile sheet, each shrunk to a cell of the overview.
class TileFrames {
public:
    // Has to succeed before draw() can show anything. The frames are kept only at the given cell
    // size, so another size needs another load. On failure the reason is in error.
    bool load(const std::string& path, int32_t cell, std::string& error)
    {
        // As the engine's sheet loader reads it: palette entry 0 is clear,
        // and cell 0 of the sheet is the animation's second frame.
        flcOpenglLayout = 0;
        flcTransparentZero = 1;
        FLCOPEN(path);
        if (!flcIsOpen()) {
            error = "cannot open the tile sheet " + path;
            return false;
        }
        // Set before the first frame is read, because shrink() takes the size of its result from
        // here.
        size = cell;
        bool first = true;
        while (const Image* frame = FLCRENDERNEXTFRAME()) {
            // With the first frame dropped, index 0 holds the second one, so frameBall, 25, is the
            // animation's 27th frame.
            if (first) {
                first = false;
                continue;
            }
            frames.push_back(shrink(*frame));
            // Ends the loop even if the decoder goes on delivering frames.
            if (frames.size() > 4096) break;
        }
        // Closed before the count is checked, so that the failure below does not leave the
        // animation open.
        flcClose();
        // Guarantees only the frames named at the top, at least 46 of them. Frame numbers that
        // come from the level's cells are checked in draw().
        if (frames.size() <= frameSpikeBall) {
            error = "the tile sheet " + path + " has too few frames";
            return false;
        }
        return true;
    }

    // Draws a frame into the cell whose top left corner is at (x, y), tinted.
    void draw(Canvas& canvas, int32_t frame, int32_t x, int32_t y, uint32_t tint) const
    {
        // A negative number or one past the sheet draws nothing, so callers may pass a cell's face
        // without testing it first.
        if (frame < 0 || static_cast<size_t>(frame) >= frames.size()) return;
        const std::vector<uint32_t>& pixels = frames[static_cast<size_t>(frame)];
        for (int32_t j = 0; j < size; j++) {
            for (int32_t i = 0; i < size; i++) {
                const uint32_t p = pixels[static_cast<size_t>(j * size + i)];
                // Tint and pixel are multiplied channel by channel, alpha included: 200 under a
                // tint of 128 becomes 100, and a tint of 255 changes nothing.
                const uint32_t alpha = (p >> 24) * (tint >> 24) / 255;
                if (alpha == 0) continue;
                auto channel = [&](int shift) { return (p >> shift & 0xFFu) * (tint >> shift & 0xFFu) / 255 << shift; };
                canvas.blend(x + i, y + j, alpha << 24 | channel(16) | channel(8) | channel(0));
            }
        }
    }

private:
    int32_t size = 16;
    std::vector<std::vector<uint32_t>> frames;

    // A box filter from the frame's size down to the cell's, the mask
    // colour counted as clear.
    std::vector<uint32_t> shrink(const Image& frame) const
    {
        // Starts out all zero, which is fully clear; result pixels skipped below stay that way.
        std::vector<uint32_t> cell(static_cast<size_t>(size * size));
        for (int32_t j = 0; j < size; j++) {
            for (int32_t i = 0; i < size; i++) {
                // The source columns that fall into result column i: from 64 pixels to 16, column
                // 3 takes 12 to 15. When the frame is smaller than the cell the range could come
                // out empty, so it is widened to one pixel.
                const int32_t x0 = i * frame.width / size, x1 = std::max(x0 + 1, (i + 1) * frame.width / size);
                const int32_t y0 = j * frame.height / size, y1 = std::max(y0 + 1, (j + 1) * frame.height / size);
                uint64_t r = 0, g = 0, b = 0, a = 0, count = 0;
                for (int32_t y = y0; y < y1; y++) {
                    for (int32_t x = x0; x < x1; x++) {
                        const uint32_t p = frame.row(y)[x];
                        // Counted before the mask test, so that left-out pixels still thin the
                        // alpha of the result.
                        count++;
                        if ((p & 0x00FFFFFFu) == maskColour) continue;
                        const uint32_t alpha = p >> 24;
                        // Colours are weighted by alpha, so clear pixels do not darken the edges.
                        // Two opaque pixels of red 200 beside two masked ones give red 102000 /
                        // 510 = 200 and alpha 510 / 4 = 127.
                        r += (p >> 16 & 0xFFu) * alpha;
                        g += (p >> 8 & 0xFFu) * alpha;
                        b += (p & 0xFFu) * alpha;
                        a += alpha;
                    }
                }
                // No visible pixel in the box; the divisions by a below would fail.
                if (a == 0) continue;
                cell[static_cast<size_t>(j * size + i)] = static_cast<uint32_t>(a / count) << 24 |
                                                          static_cast<uint32_t>(r / a) << 16 |
                                                          static_cast<uint32_t>(g / a) << 8 | static_cast<uint32_t>(b / a);
            }
        }
        return cell;
    }
};

// The columns and rows the level's text fills.
void levelExtent(int32_t& columns, int32_t& rows)
{
    // An empty level still counts as one cell, so the canvas has a size above zero.
    columns = 1;
    rows = 1;
    for (int32_t row = 1; row <= std::clamp(mapHeight, 1, mapSize); row++) {
        // Scanned from the right, so the first symbol met is the row's last and the scan can stop
        // there. A space counts as text; only zero and line ends do not.
        for (int32_t column = mapSize; column >= 1; column--) {
            const char symbol = levelMap[column][row].symbol;
            if (symbol != 0 && symbol != '\n' && symbol != '\r') {
                columns = std::max(columns, column);
                rows = row;
                break;
            }
        }
    }
}

}  // namespace

// Loads the level into the game's global state and paints in layers: cells, checkpoints, enemies,
// starts, doors, then the path. The item and enemy counts are added to the report, so it has to
// come in fresh.
bool drawLevelPicture(const std::string& mapPath, const LevelPlay* play, const std::string& pngPath,
                      PictureReport& report, std::string& error)
{
    // NOTE: which cells the game draws is read from their texture; without a
    // window no sheet is loaded, so the tile sheet gets a stand-in number
    // while the level loads.
    const int32_t loadedTiles = tilesTexture;
    if (tilesTexture == 0) tilesTexture = 1;
    startLevelPlay(mapPath);
    // The tests below read each cell's own texture field, so the global can go back at once.
    tilesTexture = loadedTiles;

    int32_t columns = 1, rows = 1;
    levelExtent(columns, rows);
    int32_t cell = 16;
    // The products are taken in 64 bits. A text of 1200 by 100 cells gets cells of 13 pixels, as
    // 14 would make it 16800 wide. The size does not go below 2.
    while (cell > 2 && (static_cast<int64_t>(columns) * cell > maxPictureSide ||
                        static_cast<int64_t>(rows) * cell > maxPictureSide ||
                        int64_t(columns) * rows * cell * cell > maxPicturePixels)) {
        cell--;
    }
    TileFrames tiles;
    if (!tiles.load(platformExecutableDir() + "/data/tiles.flc", cell, error)) return false;

    Canvas canvas(columns * cell, rows * cell, 0xFF0A0A14u);
    // Map columns and rows count from 1, pixels from 0.
    auto left = [&](int32_t column) { return (column - 1) * cell; };
    auto top = [&](int32_t row) { return (row - 1) * cell; };
    // Column c has its centre at c * cellSize in the world. Column 3 with cells of 16 pixels lands
    // at 2.5 * 16 = 40, the middle of pixels 32 to 47.
    auto centreX = [&](double x) { return (x / cellSize - 0.5) * cell; };
    auto centreY = [&](double y) { return (y / cellSize - 0.5) * cell; };
    const double ringThickness = std::max(1.5, cell / 8.0);

    // Gathered now and marked after the cell pass: the wide rings reach into neighbouring cells,
    // which would otherwise be painted over them.
    std::vector<std::pair<int32_t, int32_t>> starts, doors, checkpoints;
    for (int32_t column = 1; column <= columns; column++) {
        for (int32_t row = 1; row <= rows; row++) {
            const TILE& tile = levelMap[column][row];
            const int32_t x = left(column), y = top(row);
            if (tile.symbol == 'x') starts.push_back({column, row});
            if (tile.symbol == '+') checkpoints.push_back({column, row});
            // The back face first, untinted: an item inside a wall is drawn over it.
            if (tile.texture != 0) tiles.draw(canvas, tile.faceBack, x, y, 0xFFFFFFFFu);
            if (tile.symbol == 'k') {
                doors.push_back({column, row});
                tiles.draw(canvas, frameExitDoor, x, y, 0xFFFFFFFFu);
                continue;
            }
            // Starts, checkpoints and doors are already noted above, so they are marked even in a
            // cell without a texture.
            if (tile.texture == 0) continue;
            // Only one of the three is drawn, the front face before the item and the item before
            // the sprite. Frame 0 is a valid frame; a negative number means none.
            if (tile.faceFront >= 0) {
                tiles.draw(canvas, tile.faceFront, x, y, tile.color);
            } else if (tile.itemFrame >= 0) {
                tiles.draw(canvas, tile.itemFrame, x, y, tile.color);
            } else if (tile.spriteFrame >= 0) {
                tiles.draw(canvas, tile.spriteFrame, x, y, tile.color);
            }
            // Dots are drawn but neither ringed nor counted.
            if (tile.item && tile.symbol != '.') {
                report.items++;
                canvas.ring(x + cell / 2.0, y + cell / 2.0, cell * 0.5, 1, 0xA0FFFFFFu);
            }
        }
    }
    for (auto [column, row] : checkpoints) {
        report.items++;
        canvas.ring(left(column) + cell / 2.0, top(row) + cell / 2.0, cell * 0.3, ringThickness, 0xFFFFFFFFu);
    }
    for (int32_t i = 1; i <= std::clamp(enemyCount, 0, maxEnemies); i++) {
        const ENEMY& enemy = enemies[i];
        const int32_t column = mapCellIndex(enemy.x), row = mapCellIndex(enemy.y - 16);
        // Clipping would hide such an enemy anyway; the test keeps it out of the count too.
        if (column > columns || row > rows) continue;
        tiles.draw(canvas, enemy.kind == 1 ? frameWalker : frameSpikeBall, left(column), top(row), 0xFFFFFFFFu);
        canvas.box(left(column), top(row), cell, 0xFFFF3030u);
        report.enemies++;
    }
    // The last start is the one the game uses; earlier ones are ringed thinner.
    for (size_t i = 0; i < starts.size(); i++) {
        const auto [column, row] = starts[i];
        tiles.draw(canvas, frameBall, left(column), top(row), 0xFFFFFFFFu);
        canvas.ring(left(column) + cell / 2.0, top(row) + cell / 2.0, cell * 0.75,
                    i + 1 == starts.size() ? ringThickness : 1, 0xFF30FF60u);
    }
    for (auto [column, row] : doors) {
        canvas.ring(left(column) + cell / 2.0, top(row) + cell / 2.0, cell * 0.75, ringThickness, 0xFFFFD020u);
    }

    if (play) {
        std::vector<BallPoint> path;
        // The map and the enemies have been drawn by now, so the picture shows the level as it
        // starts, whatever the replay changes.
        report.replay = replayPlay(mapPath, *play, &path);
        report.played = true;
        double lastX = player.startX, lastY = player.startY;
        if (!starts.empty()) {
            // The path begins in the column of the last start, at the height of its first point.
            lastX = starts.back().first * cellSize;
            lastY = path.empty() ? lastY : path.front().y;
        }
        const double thickness = std::max(1.5, cell / 6.0);
        for (const BallPoint& point : path) {
            // The ball's centre, 15 units above its foot point; a jump across
            // the wrapped world is not drawn as a line.
            if (std::fabs(point.x - lastX) < 64 && std::fabs(point.y - lastY) < 64) {
                canvas.line(centreX(lastX), centreY(lastY - 15), centreX(point.x), centreY(point.y - 15), thickness,
                            0xE000E0FFu);
            }
            // Moved on even where no line was drawn, so after a jump the path continues from the
            // far side.
            lastX = point.x;
            lastY = point.y;
        }
        // The same colours as the rings of the doors and the boxes of the enemies.
        const uint32_t end = report.replay.doorReached ? 0xFFFFD020u : 0xFFFF3030u;
        canvas.disc(centreX(lastX), centreY(lastY - 15), std::max(2.0, cell / 3.0), end);
    }

    report.columns = columns;
    report.rows = rows;
    report.cell = cell;
    report.width = canvas.width;
    report.height = canvas.height;
    std::string bytes;
    if (!pngEncode(canvas.width, canvas.height, canvas.pixels.data(), canvas.width, bytes)) {
        error = "cannot encode the picture for " + pngPath;
        return false;
    }
    if (!writeFileAtomically(pngPath, bytes)) {
        error = "cannot write " + pngPath + ": " + fileErrorText(errno);
        return false;
    }
    return true;
}

int runPicture(const ToolArguments& arguments, std::ostream& out, std::ostream& err)
{
    const char* const usage = "usage: vokri-level picture FILE -o PNG [PLAY]\n";
    std::string mapPath, pngPath, playPath;
    for (size_t i = 0; i < arguments.size(); i++) {
        // An -o without a value after it falls through to the next test and ends in the usage
        // text. If -o is repeated, the last one counts.
        if ((arguments[i] == "-o" || arguments[i] == "--output") && i + 1 < arguments.size()) {
            pngPath = arguments[++i];
        } else if (arguments[i].empty() || arguments[i][0] == '-' || !playPath.empty()) {
            err << usage;
            return exitUsage;
        } else if (mapPath.empty()) {
            mapPath = arguments[i];
        } else {
            // The first plain argument is the level, the second the play; a third is refused
            // above.
            playPath = arguments[i];
        }
    }
    if (mapPath.empty() || pngPath.empty()) {
        err << usage;
        return exitUsage;
    }
    if (!levelReadableForTool(mapPath, err)) return exitUsage;
    std::string error;
    LevelPlay play;
    if (!playPath.empty() && !readPlayForTool(playPath, play, err)) return exitUsage;
    PictureReport report;
    if (!drawLevelPicture(mapPath, playPath.empty() ? nullptr : &play, pngPath, report, error)) {
        err << "vokri-level picture: " << error << "\n";
        return exitUsage;
    }
    out << pngPath << ": " << report.width << " x " << report.height << " pixels, " << report.columns << " x "
        << report.rows << " cells of " << report.cell << " pixels, " << report.enemies << " enemies, " << report.items
        << " items marked\n";
    if (report.played) out << mapPath << ": " << describeReplay(report.replay) << "\n";
    // Success means the picture was written; a play that misses the door does not change the exit
    // code.
    return exitSuccess;
}

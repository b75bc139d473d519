// busy_view.h -- the busiest view of the given levels, for the drawing
// benchmarks and the tests that compare the drawing of that view: in every
// level file every colour is taken through the game's own colour release
// (the sky and stars drawn, every dormant block solid), and the view with the
// most enemies near the camera (the most filled cells on a tie) is chosen.
// Needs the game's media loaded: cells without a texture are not drawn.
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/sprites.h"
#include "game/enemies.h"
#include "game/game_state.h"
#include "game/level_loop.h"
#include "game/level_map.h"
#include "game/map_drawing.h"
#include "game/pickups.h"
#include "game/player.h"

namespace busy {

// The level loop's reach for drawing enemies around the camera.
constexpr double drawReachX = 500, drawReachY = 300;

struct View {
    std::string level;
    double x = 0, y = 0;
    int32_t enemies = -1, cells = -1;
};

inline int32_t enemiesNear(double x, double y)
{
    int32_t count = 0;
    for (int32_t i = 1; i <= std::clamp(enemyCount, 0, maxEnemies); i++) {
        if (std::fabs(x - enemies[i].x) < drawReachX && std::fabs(y - enemies[i].y) < drawReachY) count++;
    }
    return count;
}

inline int32_t cellsInView(double x, double y)
{
    int32_t count = 0;
    for (int32_t dy = 6; dy >= -6; dy--) {
        for (int32_t dx = -11; dx <= 11; dx++) {
            const ViewCell cell = viewCell(x, y, dx, dy);
            if (levelMap[cell.column][cell.row].texture != 0) count++;
        }
    }
    return count;
}

// The level with every colour taken, as the debug key F3 takes them.
inline void prepareColouredLevel(const std::string& path)
{
    seedGameRandom(1);
    currentLevel = 1;
    prepareLevel(path);
    debugTakeAllColours(player);
}

// Candidate cameras: each enemy's place and the cells between them.
inline View busiestView(const std::vector<std::string>& levels)
{
    View best;
    for (const std::string& path : levels) {
        prepareColouredLevel(path);
        std::vector<std::pair<double, double>> candidates;
        for (int32_t i = 1; i <= std::clamp(enemyCount, 0, maxEnemies); i++) {
            candidates.emplace_back(enemies[i].x, enemies[i].y - 60);
            for (int32_t j = 1; j < i; j++) {
                candidates.emplace_back((enemies[i].x + enemies[j].x) / 2, (enemies[i].y + enemies[j].y) / 2 - 60);
            }
        }
        candidates.emplace_back(player.x, player.y - 60);
        for (auto [x, y] : candidates) {
            View view{path, x, y, enemiesNear(x, y), cellsInView(x, y)};
            if (view.enemies > best.enemies || (view.enemies == best.enemies && view.cells > best.cells)) best = view;
        }
    }
    return best;
}

inline std::vector<std::string> shippedLevels(const std::string& gameDir)
{
    std::vector<std::string> levels;
    for (int32_t n = 1;; n++) {
        const std::string path = gameDir + "/data/" + std::to_string(n) + ".map";
        if (!std::filesystem::exists(path)) break;
        levels.push_back(path);
    }
    return levels;
}

// The level's frame as drawLevelFrame draws it, without the particles (which
// move as they are drawn) and the HUD: the same picture however often it is drawn, for
// comparing two ways of drawing it. The background's phase is set to `scroll`
// first.
inline void drawStillFrame(double scroll)
{
    PLAYER& p = player;
    skyScroll = scroll;
    ZENT_CLS(0, 0, 0, 255);
    ZENT_CAMERA(0, 0, 0, 0, 0, 0, 0);
    drawLevelBackground(p.camX, p.camY, p.state, p.tilt);
    ZENT_CAMERA(0, 0, static_cast<float>(p.tilt), static_cast<float>(-3 * p.tilt), 0, 0, 0);
    DRAWMAP(p.camX, p.camY);
    DRAWPLAYER(p);
    for (int32_t i = 1; i <= std::clamp(enemyCount, 0, maxEnemies); i++) {
        if (std::fabs(p.camX - enemies[i].x) < drawReachX && std::fabs(p.camY - enemies[i].y) < drawReachY) {
            DRAWENEMY(enemies[i]);
        }
    }
    ZENT_DRAWSPRITES(static_cast<float>(p.camX), static_cast<float>(p.camY));
    ZENT_CAMERA(0, 0, 0, 0, 0, 0, 0);
}

// The back buffer's RGB bytes, rows from the bottom up.
inline std::vector<uint8_t> readFrame(int width, int height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    flushQuadBatch();
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Peak signal-to-noise ratio of two pictures of 8-bit channels, in dB; 99
// for equal pictures.
inline double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); i++) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    if (sum == 0) return 99;
    return std::min(99.0, 10 * std::log10(255.0 * 255.0 / (sum / double(a.size()))));
}

}  // namespace busy

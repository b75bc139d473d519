// level_picture.h -- the overview picture behind vokri-level picture.
#pragma once

#include <cstdint>
#include <string>

#include "level_tool.h"

struct PictureReport {
    int32_t columns = 0, rows = 0;   // cells drawn
    int32_t cell = 0;                // pixels a cell
    int32_t width = 0, height = 0;   // pixels
    int32_t enemies = 0, items = 0;  // marked
    bool played = false;
    ReplayResult replay;             // with a play
};

// Draws the level at `mapPath` (with the ball's path of `play`, when given)
// into a PNG file. The tile sheet is data/tiles.flc in the program's folder.
bool drawLevelPicture(const std::string& mapPath, const LevelPlay* play, const std::string& pngPath,
                      PictureReport& report, std::string& error);

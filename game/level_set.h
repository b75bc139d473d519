// level_set.h -- which levels a game plays: the campaign in the game
// folder's data/, or a custom level pack's folder with a save of its own.
//
// Set by the custom levels screen before a pack's game and set back after
// it; the level files, their name and hint files and the save file are
// looked up through here.
#pragma once

#include <string>

struct LevelSet {
    std::string folder;     // the pack's folder of 1.map, 2.map...; empty: the campaign
    std::string savePath;   // the pack's own save; empty: the game's
    std::string name;       // the pack's name, for its ending
};
extern LevelSet levelSet;

// The folder the levels are read from, without a trailing "/".
std::string levelSetFolder();

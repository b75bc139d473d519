// level_packs.h -- custom level packs: folders of 1.map, 2.map... with an
// optional name file, in "packs" of the player's data folder; the list the
// title's "Custom levels" shows, and a pack's game.
//
// Depends on the player's folders, the level toolkit's check and replay, and
// the game's level set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/pack_info.h"

struct LevelPack {
    std::string folder;       // without a trailing "/"
    std::string name;         // from the name file, else the folder's own name
    std::string author;
    int32_t levels = 0;       // 1.map, 2.map... up to the first one missing
    int32_t failingLevel = 0; // the first level that fails the check; 0 none
    std::string firstError;   // its first error
    bool proven = false;      // every level has a play (N.play) that reaches its door
    bool playable() const { return levels > 0 && failingLevel == 0; }
};

// The folder of the packs: "packs" in the player's data folder.
std::string packsFolder();
// The packs in a folder, by folder name. Replays each level's play.
std::vector<LevelPack> listPacks(const std::string& folder);
// The menu line of a pack.
std::string packMenuLine(const LevelPack& pack);

// The title's "Custom levels": the list, and the game of the pack chosen.
void runCustomLevels();

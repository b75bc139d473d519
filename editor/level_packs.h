// level_packs.h -- custom level packs: folders of 1.map, 2.map... with an
// optional name file, in "packs" of the player's data folder; the list the
// title's "Custom levels" shows, and a pack's game.
//
// Depends on the player's folders, the level toolkit's check and replay, and
// the game's level set. The list's check runs on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/pack_info.h"

struct LevelPack {
    std::string folder;       // without a trailing "/"
    std::string name;         // from the name file, else the folder's own name
    std::string author;
    int32_t levels = 0;       // 1.map, 2.map... up to the first one missing
    bool checked = false;     // the fields below are known
    int32_t failingLevel = 0; // the first level that fails the check; 0 none
    std::string firstError;   // its first error
    bool proven = false;      // every level has a play (N.play) that reaches its door
    bool playable() const { return checked && levels > 0 && failingLevel == 0; }
};

// The folder of the packs: "packs" in the player's data folder.
std::string packsFolder();
// The packs in a folder, by folder name, with their names and level counts
// but not checked: quick enough for a screen to show at once.
std::vector<LevelPack> readPacks(const std::string& folder);
// Checks each level of a pack and replays its play. It runs the game's
// rules on the game's level state: one thread at a time, and none while a
// level is played. A level whose map and play are as they were when last
// checked is not replayed again. Gives false, with the pack unchecked, when
// `cancel` turned true on the way.
bool checkPack(LevelPack& pack, const std::atomic<bool>* cancel = nullptr);
// The packs in a folder, checked.
std::vector<LevelPack> listPacks(const std::string& folder);
// The menu line of a pack.
std::string packMenuLine(const LevelPack& pack);

// The check of a list of packs on a thread of its own, one pack after the
// other, while the screen shows the list. The scan works on its own copy;
// the screen takes the list as far as it is known. Destroying the scan
// stops it and waits for its thread.
class PackScan {
public:
    explicit PackScan(std::vector<LevelPack> packs);
    ~PackScan();
    PackScan(const PackScan&) = delete;
    PackScan& operator=(const PackScan&) = delete;

    // The list with every pack checked so far, when it changed since the
    // last call; false otherwise.
    bool take(std::vector<LevelPack>& packs);
    // Ends the scan and waits for its thread; the packs not yet checked stay so.
    void stop();
    bool finished();

private:
    std::mutex mutex;
    std::vector<LevelPack> packs;
    bool changed = true, done = false;
    std::atomic<bool> cancel{false};
    std::thread thread;

    void run();
};

// The title's "Custom levels": the list, and the game of the pack chosen.
void runCustomLevels();

// level_snapshot.h -- the state of a level in play, kept and put back, so that
// the solver can try many inputs from one moment of a play.
//
// What the level frame update can change: the player's record, the enemy
// records in use, the level's flags and colours, the game random source and
// the map cells that can change in play (items, checkpoints and the start,
// dormant colour blocks, exit doors). Nothing of the rules is copied here: a
// snapshot is the game's own records as the game left them.
//
// Snapshots share what they have in common: enemies are kept in blocks and
// the changeable cells in blocks, and a block equal to the parent's is the
// parent's block. The cells change only with a pickup, so most snapshots
// share their whole cell list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/enemy.h"
#include "game/level_map.h"
#include "game/player.h"

constexpr int32_t enemyBlockSize = 8;
constexpr int32_t cellBlockSize = 16;

struct EnemyBlock {
    ENEMY records[enemyBlockSize];
};
struct CellBlock {
    TILE cells[cellBlockSize];
};
using CellBlocks = std::vector<std::shared_ptr<const CellBlock>>;

struct LevelSnapshot {
    PLAYER player;
    int32_t levelFrames = 0, gameOver = 0, exitReached = 0, hudBlend = 0;
    uint32_t lifeItemColor = 0, shadowColor = 0, skyColor = 0, starColor = 0;
    uint64_t randomState = 0;
    std::vector<std::shared_ptr<const EnemyBlock>> enemyBlocks;
    std::shared_ptr<const CellBlocks> cellBlocks;
};

// The changeable part of the level that is loaded now.
class LevelState {
public:
    // Finds the cells that can change; call once after the level is loaded.
    void attach();
    // The state as it is now. With a parent, blocks equal to the parent's are
    // shared with it.
    LevelSnapshot capture(const LevelSnapshot* parent);
    // Puts a snapshot back into the game's records.
    void restore(const LevelSnapshot& snapshot);

    size_t changeableCells() const { return cells.size(); }
    // Bytes a snapshot costs at most besides the blocks it shares.
    size_t snapshotBytes() const;

private:
    struct CellPlace {
        int16_t column, row;
    };
    std::vector<CellPlace> cells;
    int32_t enemiesInUse = 0;
    // The cell blocks whose content the live map holds, and the player as he
    // was then: a pickup since then may have changed the live cells.
    std::shared_ptr<const CellBlocks> liveCells;
    PLAYER livePlayer;
    bool cellsChanged = true;

    CellBlock readCellBlock(size_t block) const;
};

// level_snapshot.cpp -- capturing and restoring the changeable state of the
// loaded level.
//
// Depends on the game's records (player, enemies, flags, colours, map) and
// the game random source.
#include "level_snapshot.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/core/random.h"
#include "engine/graphics/particles.h"
#include "game/game_state.h"
#include "game/level_colours.h"

namespace {

// Characters whose cells a pickup can rewrite: items, the start and the
// checkpoints, dormant colour blocks and exit doors.
constexpr std::string_view changeableCharacters = ".m+xROYGBDPKroygbdpk";

// Padding counts in this comparison: records with equal fields but different padding come out
// unequal, which costs a shared block but never shares a wrong one.
bool sameBytes(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

// The player's fields that change whenever a pickup rewrites a cell.
bool samePickups(const PLAYER& a, const PLAYER& b)
{
    // Both capture and restore rely on this to decide whether the map cells must be looked at. A
    // cell rewritten in play while all six fields stay equal would be missed, so a new kind of
    // pickup has to change one of them.
    return a.score == b.score && a.dots == b.dots && a.lives == b.lives && a.startX == b.startX &&
           a.startY == b.startY && a.collected == b.collected;
}

}  // namespace

// The order in which cells are found here gives each its block and slot, so a snapshot fits only
// the attach it was taken under.
void LevelState::attach()
{
    cells.clear();
    const int32_t columns = std::clamp(mapWidth, 1, mapSize);
    const int32_t rows = std::clamp(mapHeight, 1, mapSize);
    for (int32_t column = 1; column <= columns; column++) {
        for (int32_t row = 1; row <= rows; row++) {
            const char symbol = levelMap[column][row].symbol;
            if (symbol != 0 && changeableCharacters.find(symbol) != std::string_view::npos) {
                cells.push_back({static_cast<int16_t>(column), static_cast<int16_t>(row)});
            }
        }
    }
    // Capture and restore copy this many enemy records whatever enemyCount becomes later in play.
    enemiesInUse = std::clamp(enemyCount, 0, maxEnemies);
    // With no known live cells, the first restore or capture cannot skip any on the strength of an
    // earlier level.
    liveCells.reset();
    cellsChanged = true;
}

size_t LevelState::snapshotBytes() const
{
    // Rounded up to whole blocks: 9 enemies give (9 + 7) / 8 = 2 blocks, none give 0.
    const size_t enemyBlocks = static_cast<size_t>((enemiesInUse + enemyBlockSize - 1) / enemyBlockSize);
    return sizeof(LevelSnapshot) + enemyBlocks * (sizeof(std::shared_ptr<EnemyBlock>) + sizeof(EnemyBlock) / 2);
}

CellBlock LevelState::readCellBlock(size_t block) const
{
    CellBlock content;
    // Capture compares whole blocks byte by byte, so the slots past the last cell must hold the
    // same bytes on every read.
    std::memset(static_cast<void*>(&content), 0, sizeof content);
    const size_t first = block * cellBlockSize;
    // With 20 cells, block 1 runs from index 16 to 20 and fills only its slots 0 to 3.
    const size_t end = std::min(cells.size(), first + cellBlockSize);
    for (size_t i = first; i < end; i++) {
        std::memcpy(static_cast<void*>(&content.cells[i - first]), &levelMap[cells[i].column][cells[i].row],
                    sizeof(TILE));
    }
    return content;
}

// A parent must come from the same attach, because its blocks are looked up by the same numbers
// without a check. Without a parent every block is copied afresh.
LevelSnapshot LevelState::capture(const LevelSnapshot* parent)
{
    LevelSnapshot snapshot;
    snapshot.player = player;
    snapshot.levelFrames = levelFrames;
    snapshot.gameOver = gameOver;
    snapshot.exitReached = exitReached;
    snapshot.hudBlend = hudBlend;
    snapshot.lifeItemColor = lifeItemColor;
    snapshot.shadowColor = shadowColor;
    snapshot.skyColor = skyColor;
    snapshot.starColor = starColor;
    snapshot.randomState = gameRandomState();

    const size_t enemyBlocks = static_cast<size_t>((enemiesInUse + enemyBlockSize - 1) / enemyBlockSize);
    snapshot.enemyBlocks.resize(enemyBlocks);
    for (size_t b = 0; b < enemyBlocks; b++) {
        // Enemy records are numbered from 1, so block 1 begins at enemies[9].
        const ENEMY* live = &enemies[1 + b * enemyBlockSize];
        // The last block may be partly filled: with 10 enemies, block 1 compares and copies 2
        // records.
        const size_t count = std::min<size_t>(enemyBlockSize, static_cast<size_t>(enemiesInUse) - b * enemyBlockSize);
        if (parent && sameBytes(parent->enemyBlocks[b]->records, live, count * sizeof(ENEMY))) {
            snapshot.enemyBlocks[b] = parent->enemyBlocks[b];
            continue;
        }
        auto block = std::make_shared<EnemyBlock>();
        std::memcpy(static_cast<void*>(block->records), live, count * sizeof(ENEMY));
        snapshot.enemyBlocks[b] = std::move(block);
    }

    // No pickup since the parent means no changed cell, so the whole list is shared without
    // reading the map. Otherwise each block is read and only those that differ are stored anew.
    if (parent && samePickups(parent->player, player)) {
        snapshot.cellBlocks = parent->cellBlocks;
    } else {
        const size_t cellBlocks = (cells.size() + cellBlockSize - 1) / cellBlockSize;
        auto blocks = std::make_shared<CellBlocks>(cellBlocks);
        for (size_t b = 0; b < cellBlocks; b++) {
            const CellBlock content = readCellBlock(b);
            if (parent && sameBytes(parent->cellBlocks->at(b).get(), &content, sizeof content)) {
                (*blocks)[b] = parent->cellBlocks->at(b);
            } else {
                (*blocks)[b] = std::make_shared<CellBlock>(content);
            }
        }
        snapshot.cellBlocks = std::move(blocks);
    }
    // The live map now holds exactly these blocks, which lets a following restore skip the ones it
    // shares with them.
    liveCells = snapshot.cellBlocks;
    livePlayer = player;
    cellsChanged = false;
    return snapshot;
}

void LevelState::restore(const LevelSnapshot& snapshot)
{
    // This has to run before the player is overwritten below, as it compares the player just
    // played with the one the live cells were known for. The flag then stays set until the cells
    // are written or captured again.
    if (!samePickups(livePlayer, player)) cellsChanged = true;
    // Sparks and rings are only drawn, and nothing here draws them: left to
    // pile up, they fill the table, whose every new one then looks through
    // all of it for a free place.
    ZENT_CLEARPARTICLES();
    player = snapshot.player;
    levelFrames = snapshot.levelFrames;
    gameOver = snapshot.gameOver;
    exitReached = snapshot.exitReached;
    hudBlend = snapshot.hudBlend;
    lifeItemColor = snapshot.lifeItemColor;
    shadowColor = snapshot.shadowColor;
    skyColor = snapshot.skyColor;
    starColor = snapshot.starColor;
    seedGameRandom(snapshot.randomState);
    // The snapshot holds exactly this many records, so the count is put back to match them.
    enemyCount = enemiesInUse;
    for (size_t b = 0; b < snapshot.enemyBlocks.size(); b++) {
        const size_t count = std::min<size_t>(enemyBlockSize, static_cast<size_t>(enemiesInUse) - b * enemyBlockSize);
        std::memcpy(static_cast<void*>(&enemies[1 + b * enemyBlockSize]), snapshot.enemyBlocks[b]->records,
                    count * sizeof(ENEMY));
    }
    const CellBlocks& blocks = *snapshot.cellBlocks;
    // Block pointers say what the map holds only while no pickup has intervened; otherwise every
    // block is written back.
    const bool sameBlocks = !cellsChanged && liveCells && liveCells->size() == blocks.size();
    // Set ahead of the early return, so that the next pickup check starts from the restored player
    // on either way out.
    livePlayer = player;
    if (sameBlocks && liveCells == snapshot.cellBlocks) return;
    for (size_t b = 0; b < blocks.size(); b++) {
        // Blocks the live map already holds are left alone.
        if (sameBlocks && (*liveCells)[b] == blocks[b]) continue;
        const size_t first = b * cellBlockSize;
        const size_t end = std::min(cells.size(), first + cellBlockSize);
        for (size_t i = first; i < end; i++) {
            std::memcpy(static_cast<void*>(&levelMap[cells[i].column][cells[i].row]), &blocks[b]->cells[i - first],
                        sizeof(TILE));
        }
    }
    // Sharing the list, not copying it, is what makes the pointer test above succeed when the same
    // snapshot, or one sharing its cells, is restored again.
    liveCells = snapshot.cellBlocks;
    cellsChanged = false;
}

// level_map.h -- the level map: its tile records, the level file loader, the
// face-merging pass and the queries every game routine asks of the map.
//
// A level file is plain 8-bit text, one character per cell and one line per
// row, read by ZENT_LOADSTRING. The map is one fixed grid indexed
// [column][row]; only 1..mapSize are ever addressed. World positions are
// cellSize units a cell, x to the right and y downwards, and wrap around with
// a period of mapSize cells in both directions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/enemy.h"
#include "game/player.h"

constexpr int32_t mapSize = 1000;    // rows and columns that a level can hold
constexpr int32_t cellSize = 32;     // world units a cell
constexpr double worldSize = 32000;  // mapSize * cellSize: the period of world positions

// One map cell. A "frame" is a cell of the tile sprite sheet; -1 draws nothing.
struct TILE {
    int32_t solid = 0;              // 1 = blocks the player
    int32_t ladder = 0;             // 1 = the player can climb here
    int32_t texture = 0;            // texture the cell is drawn with; 0 = not drawn at all
    uint32_t color = 0xFFFFFFFFu;   // tint, ARGB
    int32_t blend = 1;              // blend mode of the cell's quads
    int32_t faceTop = -1;
    int32_t faceBottom = -1;
    int32_t faceLeft = -1;
    int32_t faceRight = -1;
    int32_t faceBack = -1;
    int32_t faceFront = -1;         // >= 0: enemies treat the cell as a wall
    int32_t itemFrame = -1;         // the free-standing item quad (dots, orbs, key, door, ladder)
    int32_t spriteFrame = -1;       // a camera-facing sprite (the spike ball)
    int32_t depth = 64;             // depth of the cell's box along the viewing axis
    int32_t grounded = 0;           // 1 = an item standing on a block; it gets a shadow
    int32_t spikeTop = 0;
    int32_t spikeBottom = 0;
    int32_t spikeLeft = 0;
    int32_t spikeRight = 0;
    int32_t item = 0;               // 1 = picked up or triggered by touching it
    // The map character that made the cell; 0 when no character did (past the
    // end of the text or of its line). Kept in the record itself: the loader
    // resets a million cells on every load.
    char symbol = 0;
};
static_assert(sizeof(TILE) <= 84, "the map's memory budget is 84 bytes a cell");

// Cells from the start of one column of the map to the next: 1001 cells and
// room up to a whole number of memory pages (21 pages of 4 KB for 84-byte
// cells), so that the cells below a level's last row fill whole pages that
// need not be held in memory while they hold the defaults.
constexpr int32_t mapColumnStride = 1024;
static_assert(mapColumnStride * sizeof(TILE) % 4096 == 0, "a column of the map fills whole pages");

// The grid [column][row], both 0..mapSize.
struct TileMap {
    TILE columns[mapSize + 1][mapColumnStride];
    TILE* operator[](int32_t column) { return columns[column]; }
    const TILE* operator[](int32_t column) const { return columns[column]; }
};

// The level map: one fixed allocation that lives until the program ends.
// Every cell holds the record's defaults when the program starts. Only the
// pages of cells a level has written are held in memory: a load turns the
// cells below each column's last written row back into defaults by handing
// their pages back.
extern TileMap& levelMap;
// Whether the map hands back the memory of default cells below a level (true
// where the system allows it; otherwise every page of the map is held).
bool mapHandsBackDefaultPages();
// 1 for a file without a line break, otherwise 1000.
extern int32_t mapWidth;
// 1 plus the number of line breaks read, at most 1000.
extern int32_t mapHeight;
// Enemies stored by the last load.
extern int32_t enemyCount;

// Reads the level file at `path` into `map` (which is levelMap: the start is
// placed with GETGROUND, which looks at levelMap), fills enemies 1..enemyCount
// and puts the ball and the camera on the level's start. A file without an
// "x" keeps the player's previous startX and startY. A missing file loads as
// an empty level.
void LOADMAP(const std::string& path, TileMap& map, PLAYER& player, ENEMY (&enemies)[maxEnemies + 1]);
// The cells each character makes before the loader looks at its neighbours
// (no merged faces, no random looks), with the tile sheet as loaded now:
// what a flat picture of a level draws. Not to be called while another
// thread loads a level.
void characterCells(TILE (&cells)[256]);
// Hides the faces of neighbouring boxes that touch, sets the depth of
// background cells from the cell below and marks items standing on a block.
// Run by LOADMAP, and again whenever cells of the loaded map become blocks.
void OPTIMIZEMAP(TileMap& map);

// A copy of the cell of levelMap at world position (x, y).
TILE GETTILE(double x, double y);
// The y of the first standing position at or below (x, y): one unit above the
// top of the first solid cell met. In a column that is solid all the way
// round the map there is none; the answer is then one unit above the top of
// the cell where the search began.
int32_t GETGROUND(double x, double y);

// ARGB colour of a colour letter (either case); 0xFFFFFFFF for anything else.
uint32_t CHAR2COLOR(std::string_view letter);
uint32_t CHAR2COLOR(char letter);
// "RED", "ORANGE", ... "PURPLE", "KEY" for "k"; "?" for anything else.
std::string CHAR2NAME(std::string_view letter);
// The tile sheet frame of a colour letter's shape (either case): seven
// frames from firstSymbolFrame in the colours' order; -1 for anything else.
constexpr int32_t firstSymbolFrame = 48;
int32_t colourSymbolFrame(char letter);

// The map column of a world x, or the map row of a world y, in 1..mapSize.
int32_t mapCellIndex(double position);
// A cell index brought into 1..mapSize by steps of mapSize.
int32_t wrapMapIndex(int64_t index);
// A world coordinate brought into range by steps of worldSize: subtracted
// while above worldSize, added while below 1. The result lies in
// [1, worldSize + 1).
double wrapWorldPosition(double position);

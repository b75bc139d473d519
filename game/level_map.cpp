// level_map.cpp -- the level loader, the face-merging pass and the map queries.
//
// Depends on ZENT_LOADSTRING for the file, the game's random source for the
// rare block variants, the tile sheet's texture and the extra-life tint.
#include "game/level_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/config_file.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/random.h"
#include "engine/platform/pattern_memory.h"
#include "game/level_colours.h"
#include "game/media.h"

namespace {

// Whether levelMap lies in pattern memory, whose default pages are shared
// until written and can be handed back.
bool mapInPatternMemory = false;

TileMap& createMap()
{
    static_assert(sizeof(TileMap) == sizeof(TILE) * mapColumnStride * (mapSize + 1), "columns without gaps");
    const std::vector<TILE> column(mapColumnStride);
    if (mapColumnStride * sizeof(TILE) % patternMemoryPage() == 0) {
        if (void* region = patternMemoryCreate(column.data(), sizeof(TILE) * mapColumnStride, mapSize + 1)) {
            mapInPatternMemory = true;
            return *static_cast<TileMap*>(region);
        }
    }
    // NOTE: allocated rather than declared as an array: the non-zero
    // defaults of a million records would otherwise be stored in the
    // program file. Every page is held from here on.
    return *new TileMap;
}

}  // namespace

// NOTE: made when the program starts and never freed.
TileMap& levelMap = createMap();

bool mapHandsBackDefaultPages() { return mapInPatternMemory; }
int32_t mapWidth = 0;
int32_t mapHeight = 0;
int32_t enemyCount = 0;

namespace {

// The seven colours, as the lower-case letters of their dormant blocks.
constexpr char colourLetters[] = {'r', 'o', 'y', 'g', 'b', 'd', 'p'};

constexpr int32_t frameGroundTop = 1;
constexpr int32_t frameGroundFront = 11;
constexpr int32_t frameTopUnderStart = 2;
constexpr int32_t frameTopUnderCheckpoint = 3;

// The rare looks of ground blocks, drawn while the text is read.
enum : uint8_t {
    frontVariant12 = 1,
    frontVariant10 = 2,
    topVariant4 = 4,
    topVariant0 = 8,
};
// What reading a character does besides making its cell.
enum : uint8_t {
    drawsFront = 1,    // its front face is the usual ground front: two draws
    drawsTop = 2,      // its top face is the usual ground top: two draws
    startsLevel = 4,   // "x"
    addsEnemy = 8,     // "e", "s", "S"
    endsLine = 16,     // CR, LF
};

struct CellCode {
    char ch;            // the cell's character, 0 for none
    uint8_t variants;   // frontVariant12 | ... as drawn for the cell
};

// NOTE: the text has to be read row by row (that is the order of the line
// ends and of the random draws) while the map is stored column by column.
// The loader reads the characters into this small grid, stored like the map,
// then writes the map in the order of its memory: written row by row, every
// cell of the 84 MB table would fall on a page of its own.
CellCode cellCodes[mapSize + 1][mapSize + 1];   // [column][row]
// Rows 1..textRows of cellCodes hold what the text gave; the rows after them
// are empty cells.
int32_t textRows = 0;

// The reset cell of each character as the character table makes it, its
// symbol included.
TILE cellTemplates[256];
uint8_t characterRoles[256];
// Characters whose cells the face merging can change.
bool mergedCharacters[256];
// The top face a character marks on the cell below it: the start and the
// checkpoints; 0 for the others.
uint8_t marksBelow[256];

char lowerLetter(char letter)
{
    return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
}

char upperLetter(char letter)
{
    return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

constexpr bool isColourBlockLetter(char ch)
{
    return std::find(std::begin(colourLetters), std::end(colourLetters), ch) != std::end(colourLetters);
}

// Symbols whose cells the face-merging pass looks at by symbol: background
// cells and dormant colour blocks.
constexpr std::array<bool, 256> mergedBySymbol = [] {
    std::array<bool, 256> table{};
    for (int i = 0; i < 256; i++) table[i] = i == '\'' || isColourBlockLetter(static_cast<char>(i));
    return table;
}();

// The character table. Built on every load: the tiles texture and the
// extra-life tint are taken as they are when the level loads.
void buildCellTemplates()
{
    const TILE reset;
    for (int i = 0; i < 256; i++) {
        cellTemplates[i] = reset;
        cellTemplates[i].symbol = static_cast<char>(i);
    }
    auto drawn = [](char ch) -> TILE& {
        TILE& cell = cellTemplates[static_cast<uint8_t>(ch)];
        cell.texture = tilesTexture;
        return cell;
    };

    cellTemplates[static_cast<uint8_t>('+')].item = 1;
    for (char ch : {'#', '%', 'H'}) {
        TILE& cell = drawn(ch);
        cell.faceTop = frameGroundTop;
        cell.faceBottom = cell.faceLeft = cell.faceRight = 7;
        cell.faceFront = frameGroundFront;
        cell.solid = 1;
    }
    drawn('%').depth = 128;
    drawn('H').faceFront = 13;
    drawn('\'').faceBack = 15;
    {
        TILE& dot = drawn('.');
        dot.itemFrame = 47;
        dot.item = 1;
    }
    {
        TILE& ladder = drawn('=');
        ladder.itemFrame = 17;
        ladder.ladder = 1;
    }
    struct Spikes {
        char ch;
        int32_t frame;
        int32_t TILE::*side;
    };
    for (const Spikes& spikes : {Spikes{'M', 20, &TILE::spikeTop}, Spikes{'W', 21, &TILE::spikeBottom},
                                 Spikes{'3', 22, &TILE::spikeLeft}, Spikes{'E', 23, &TILE::spikeRight}}) {
        TILE& cell = drawn(spikes.ch);
        cell.faceBack = cell.faceFront = cell.itemFrame = spikes.frame;
        cell.*spikes.side = 1;
        cell.solid = 1;
        cell.depth = 43;
    }
    {
        TILE& ball = drawn('*');
        ball.spriteFrame = 45;
        ball.spikeTop = ball.spikeBottom = ball.spikeLeft = ball.spikeRight = 1;
        ball.depth = 43;
    }
    {
        TILE& life = drawn('m');
        life.itemFrame = 44;
        life.color = lifeItemColor;
        life.item = 1;
    }
    for (char letter : colourLetters) {
        TILE& orb = drawn(upperLetter(letter));
        orb.itemFrame = 41;
        orb.item = 1;
        orb.color = (CHAR2COLOR(letter) & 0x00FFFFFFu) | 0x7F000000u;
        TILE& block = drawn(letter);
        block.faceTop = block.faceBottom = block.faceLeft = block.faceRight = block.faceFront = 18;
        block.color = CHAR2COLOR(letter);
    }
    {
        TILE& key = drawn('K');
        key.itemFrame = 42;
        key.color = 0xFFFFFFFFu;
        key.item = 1;
    }
    drawn('k');   // the hidden exit door: texture only, until the key opens it

    for (int i = 0; i < 256; i++) {
        characterRoles[i] = static_cast<uint8_t>((cellTemplates[i].faceFront == frameGroundFront ? drawsFront : 0) |
                                                 (cellTemplates[i].faceTop == frameGroundTop ? drawsTop : 0));
    }
    for (int i = 0; i < 256; i++) {
        const TILE& cell = cellTemplates[i];
        mergedCharacters[i] = cell.solid || cell.item || mergedBySymbol[i];
    }
    marksBelow[static_cast<uint8_t>('x')] = frameTopUnderStart;
    marksBelow[static_cast<uint8_t>('+')] = frameTopUnderCheckpoint;
    characterRoles[static_cast<uint8_t>('x')] |= startsLevel;
    for (char ch : {'e', 's', 'S'}) characterRoles[static_cast<uint8_t>(ch)] |= addsEnemy;
    for (char ch : {'\r', '\n'}) characterRoles[static_cast<uint8_t>(ch)] |= endsLine;
}

// The random looks of one block, in the order of the draws: two for its front
// face, then two for its top face. A top face that marks the start or a
// checkpoint (the character above is "x" or "+") takes no draw.
uint8_t drawVariants(uint8_t role, char above)
{
    uint8_t variants = 0;
    if (role & drawsFront) {
        if (gameRandom() < 0.05) variants |= frontVariant12;
        if (gameRandom() < 0.05) variants |= frontVariant10;
    }
    if ((role & drawsTop) && above != 'x' && above != '+') {
        if (gameRandom() < 0.05) variants |= topVariant4;
        if (gameRandom() < 0.05) variants |= topVariant0;
    }
    return variants;
}

void addEnemy(ENEMY (&enemies)[maxEnemies + 1], int32_t& enemyNumber, char ch, int32_t column, int32_t row)
{
    if (++enemyNumber > maxEnemies) return;   // further enemy characters are empty cells only
    enemyCount++;
    ENEMY& enemy = enemies[enemyNumber];
    enemy.kind = ch == 'e' ? 1 : ch == 's' ? 2 : 3;
    enemy.x = column * cellSize;
    enemy.y = row * cellSize + 16;
    // NOTE: bouncers keep the speeds and angle their record had; walkers start afresh.
    if (enemy.kind == 1) {
        enemy.groundY = enemy.y;
        enemy.spawnX = roundToInt(enemy.x);
        enemy.spawnY = roundToInt(enemy.y);
        enemy.vx = 0;
        enemy.vy = 0;
        enemy.dir = 0;
        enemy.angle = 0;
        enemy.color = 0xFFFFFFFFu;
    }
}

// Reads the text into cellCodes row by row, 1000 cells a row at most, and
// does what characters do besides making their cell: line ends, the start,
// the enemies and the draws of the block variants.
void readCells(const std::string& text, PLAYER& player, ENEMY (&enemies)[maxEnemies + 1])
{
    const char* const characters = text.data();
    const size_t length = text.size();
    size_t p = 0;
    int32_t enemyNumber = 0;
    int32_t row = 1;
    for (; row <= mapSize && p < length; row++) {
        const size_t rowEnd = std::min(length, p + mapSize);
        int32_t column = 0;
        while (p < rowEnd) {
            const char ch = characters[p++];
            column++;
            CellCode& code = cellCodes[column][row];
            code = {ch, 0};
            const uint8_t role = characterRoles[static_cast<uint8_t>(ch)];
            if (role == 0) continue;
            if (role & (drawsFront | drawsTop)) {
                code.variants = drawVariants(role, row > 1 ? cellCodes[column][row - 1].ch : 0);
            }
            if (role & startsLevel) {
                player.startX = column * cellSize;
                player.startY = row * cellSize + 16;
            }
            if (role & addsEnemy) addEnemy(enemies, enemyNumber, ch, column, row);
            if (role & endsLine) {
                // A lone CR is taken as CR LF: the next character is skipped whatever it is.
                if (ch == '\r') p++;
                mapWidth = mapSize;
                // NOTE: a 1000th row that ends in a line break would make a
                // 1001st row, outside the map; the count stops at the last row.
                mapHeight = std::min(mapHeight + 1, mapSize);
                break;
            }
        }
        // NOTE: the cells after a line end are reset like those past the end
        // of the text, so that nothing of the previous level stays in them.
        for (column++; column <= mapSize; column++) cellCodes[column][row] = {0, 0};
    }
    textRows = row - 1;
    if (enemyNumber > maxEnemies) {
        logLine("Level : " + std::to_string(enemyNumber) + " enemies in the level, more than " +
                std::to_string(maxEnemies) + ": the enemies after the " + std::to_string(maxEnemies) +
                "th are left out");
    }
}

// Cells of the text that are drawn over the back wall, [column][row] with a
// margin of one cell all round: 1 an item, 2 a gap between items.
std::vector<uint8_t> walledCells;
int32_t walledRows = 0;

uint8_t& walledCell(int32_t column, int32_t row)
{
    return walledCells[static_cast<size_t>(column) * static_cast<size_t>(walledRows + 2) + static_cast<size_t>(row)];
}

// Gives a cell the back wall, as a wall cell in its place would have it;
// `below` is the cell under it once merged, whose depth it takes, or null
// where the merging does not reach.
void putWallBehind(TILE& cell, const TILE* below)
{
    const TILE& wall = cellTemplates[static_cast<uint8_t>('\'')];
    cell.texture = wall.texture;
    cell.faceBack = wall.faceBack;
    if (below) cell.depth = below->depth;
}

// What the back-wall pass makes of a character.
enum class WallRole : uint8_t {
    open,    // anything else: ends a row of items as an opening
    blank,   // draws nothing and is no item: a gap between items
    shown,   // shows something in front (an item, a ladder, the door, a spike ball, the ball or an
             // enemy where it starts) and nothing behind it
    solid,   // a block: closes a row of items
    wall,    // the back wall itself
};

WallRole wallRole(char ch)
{
    if (ch == '\'') return WallRole::wall;
    const TILE& cell = cellTemplates[static_cast<uint8_t>(ch)];
    if (cell.solid) return WallRole::solid;
    if (cell.faceBack != -1 || cell.faceFront != -1 || cell.faceTop != -1) return WallRole::open;
    if (cell.item || cell.itemFrame != -1 || cell.spriteFrame != -1 || ch == 'k') return WallRole::shown;
    // The ball and the enemies stand in their start cells; the cell itself
    // draws nothing, so inside a wall it would leave a hole around them.
    if (characterRoles[static_cast<uint8_t>(ch)] & (startsLevel | addsEnemy)) return WallRole::shown;
    return cell.texture == 0 ? WallRole::blank : WallRole::open;
}

// How a row of cells ends as seen from each cell, looking one way along it:
// open, closed by a block, or closed by the back wall. The look passes over
// items and over a single gap between two items (dots are laid every other
// cell); a gap anywhere else is an opening.
enum : uint8_t { endsOpen = 0, endsAtBlock = 1, endsAtWall = 2 };

template <typename At>
void lineEnds(int32_t length, At at, std::vector<uint8_t>& ends)
{
    ends.assign(static_cast<size_t>(length) + 1, endsOpen);
    auto closing = [](WallRole role) -> uint8_t {
        return role == WallRole::wall ? endsAtWall : role == WallRole::solid ? endsAtBlock : endsOpen;
    };
    for (int32_t i = 2; i <= length; i++) {
        const WallRole before = at(i - 1);
        if (before == WallRole::shown) {
            ends[i] = ends[i - 1];
        } else if (before == WallRole::blank && i >= 3) {
            ends[i] = at(i - 2) == WallRole::shown ? ends[i - 1] : uint8_t{endsOpen};
        } else {
            ends[i] = closing(before);
        }
    }
}

bool enclosed(uint8_t oneWay, uint8_t otherWay)
{
    return oneWay != endsOpen && otherWay != endsOpen && (oneWay == endsAtWall || otherWay == endsAtWall);
}

// Finds the cells of the text that take the back wall behind them: the items
// and start cells that lie inside a wall, and the single gaps between them in
// a row. Without it each would leave a hole in the wall. An item is inside a
// wall when the wall, or a block and the wall, close the row of items it
// belongs to on both sides; a start cell counts as an item here.
// NOTE: rows only: a ladder standing in a room from a wall down to the floor
// is closed above and below, and is not inside the wall.
// Fills walledCells for rows 1..textRows.
void findWalledCells()
{
    const int32_t rows = textRows;
    const int32_t columns = mapSize;
    walledRows = rows;
    walledCells.assign(static_cast<size_t>(columns + 2) * static_cast<size_t>(rows + 2), 0);
    if (rows < 1) return;
    std::vector<WallRole> roles(static_cast<size_t>(columns + 2) * static_cast<size_t>(rows + 2), WallRole::open);
    auto role = [&](int32_t column, int32_t row) -> WallRole& {
        return roles[static_cast<size_t>(column) * static_cast<size_t>(rows + 2) + static_cast<size_t>(row)];
    };
    bool anyShown = false;
    for (int32_t column = 1; column <= columns; column++) {
        for (int32_t row = 1; row <= rows; row++) {
            role(column, row) = wallRole(cellCodes[column][row].ch);
            anyShown = anyShown || role(column, row) == WallRole::shown;
        }
    }
    if (!anyShown) return;

    auto isWalled = [](int32_t column, int32_t row) -> uint8_t& { return walledCell(column, row); };
    std::vector<uint8_t> fromLeft, fromRight;
    for (int32_t row = 1; row <= rows; row++) {
        lineEnds(columns, [&](int32_t i) { return role(i, row); }, fromLeft);
        lineEnds(columns, [&](int32_t i) { return role(columns + 1 - i, row); }, fromRight);
        for (int32_t column = 1; column <= columns; column++) {
            if (role(column, row) == WallRole::shown && enclosed(fromLeft[column], fromRight[columns + 1 - column])) {
                isWalled(column, row) = 1;
            }
        }
    }
    // A gap in a row takes the wall when walled items lie on both sides of it.
    for (int32_t column = 1; column <= columns; column++) {
        for (int32_t row = 1; row <= rows; row++) {
            if (role(column, row) == WallRole::blank && isWalled(column - 1, row) == 1 &&
                isWalled(column + 1, row) == 1) {
                isWalled(column, row) = 2;
            }
        }
    }
}

// Hides the faces between two touching boxes: at equal depth both, otherwise
// the face of the shallower box, which the deeper one covers.
void hideTouchingFaces(int32_t depth, int32_t neighbourDepth, int32_t& face, int32_t& neighbourFace)
{
    if (depth >= neighbourDepth) neighbourFace = -1;
    if (depth <= neighbourDepth) face = -1;
}

// The face-merging step of one cell with its left neighbour and the cell below.
// NOTE: a step reads and writes only these three cells, and the only value
// handed from step to step is the depth of background cells, passed upwards.
// Columns left to right, each from the bottom up, therefore give the same map
// as rows from the bottom up, each left to right, and they follow the map's
// storage.
inline void mergeCell(TILE& cell, TILE& leftCell, TILE& below, int32_t row)
{
    const bool bySymbol = mergedBySymbol[static_cast<uint8_t>(cell.symbol)];
    if (!cell.solid && !cell.item && !bySymbol) return;
    if (bySymbol) {
        if (cell.symbol == '\'') {
            cell.depth = below.depth;
        } else {
            if (leftCell.symbol == cell.symbol) cell.faceLeft = -1;
            if (below.symbol == cell.symbol) cell.faceBottom = -1;
        }
    }
    if (row < mapSize && cell.item != 0 && below.faceTop != -1) cell.grounded = 1;
    if (cell.solid) {
        if (leftCell.solid && leftCell.faceFront > -1) {
            hideTouchingFaces(cell.depth, leftCell.depth, cell.faceLeft, leftCell.faceRight);
        }
        if (below.solid && below.faceFront > -1) {
            hideTouchingFaces(cell.depth, below.depth, cell.faceBottom, below.faceTop);
        }
    }
}

// The cell of a character read from the text, with the top face that marks
// a start or checkpoint above it and its drawn variants.
inline void makeCell(TILE& cell, CellCode code, char above)
{
    cell = cellTemplates[static_cast<uint8_t>(code.ch)];
    const uint8_t mark = marksBelow[static_cast<uint8_t>(above)];
    if (code.variants | mark) {
        if (mark) cell.faceTop = mark;
        if (code.variants & frontVariant12) cell.faceFront = 12;
        if (code.variants & frontVariant10) cell.faceFront = 10;
        if (code.variants & topVariant4) cell.faceTop = 4;
        if (code.variants & topVariant0) cell.faceTop = 0;
    }
}

// Sets cells [from, mapSize] of a column to the defaults. In pattern memory
// the whole pages among them are handed back, which makes them defaults
// again without touching them; only the cells before the first whole page
// are written.
void resetColumnTail(TileMap& map, TILE* cells, int32_t from)
{
    if (from > mapSize) return;
    static const TILE reset;
    if (!mapInPatternMemory || &map != &levelMap) {
        std::fill(cells + from, cells + mapSize + 1, reset);
        return;
    }
    char* const begin = reinterpret_cast<char*>(cells + from);
    char* const end = reinterpret_cast<char*>(cells + mapColumnStride);
    const char* const restored = patternMemoryRestore(begin, static_cast<size_t>(end - begin));
    // NOTE: a cell that runs over into the first handed-back page is written
    // whole; its bytes in that page are the defaults either way.
    for (TILE* cell = cells + from; cell <= cells + mapSize && reinterpret_cast<const char*>(cell) < restored; cell++) {
        *cell = reset;
    }
}

// The last row of a column that the text makes anything but a default cell
// of: its last character, or a gap that takes the back wall. 0 for none.
int32_t lastTextRow(int32_t column, int32_t rows)
{
    const CellCode* const codes = cellCodes[column];
    for (int32_t row = rows; row >= 1; row--) {
        if (codes[row].ch != 0 || walledCell(column, row)) return row;
    }
    return 0;
}

// Writes every cell of the map from cellCodes, column by column, and merges
// the faces on the way (OPTIMIZEMAP): each column is made from the bottom up,
// and each cell merged as soon as it is made, while it is still in the cache.
// NOTE: below a column's last character (and the row under it, which may
// carry the mark of a start or checkpoint) every cell is a default one:
// those are reset without being written, so that a level holds in memory
// only the cells its text reaches.
void writeCells(TileMap& map)
{
    const int32_t rows = textRows;
    const int32_t mergedRows = std::min(mapHeight - 1, rows);
    const int32_t lastMergedColumn = mapWidth - 1;
    for (int32_t column = 1; column <= mapSize; column++) {
        TILE* const cells = map[column];
        TILE* const left = map[column - 1];
        const CellCode* const codes = cellCodes[column];
        const int32_t lastRow = lastTextRow(column, rows);
        // The highest row made from the text, and the first default one.
        const int32_t top = lastRow == 0 ? 0 : std::min(rows, lastRow + 1);
        int32_t firstDefault = top + 1;
        if (lastRow == rows && rows < mapSize) {
            makeCell(cells[rows + 1], {0, 0}, codes[rows].ch);
            firstDefault = rows + 2;
        }
        resetColumnTail(map, cells, firstDefault);
        const int32_t lastUnmerged = column >= 2 && column <= lastMergedColumn ? mergedRows + 1 : 1;
        int32_t row = top;
        for (; row >= lastUnmerged; row--) {
            makeCell(cells[row], codes[row], codes[row - 1].ch);
            if (walledCell(column, row)) putWallBehind(cells[row], nullptr);
        }
        for (; row >= 1; row--) {
            const CellCode code = codes[row];
            makeCell(cells[row], code, codes[row - 1].ch);
            if (walledCell(column, row)) putWallBehind(cells[row], &cells[row + 1]);
            if (mergedCharacters[static_cast<uint8_t>(code.ch)]) mergeCell(cells[row], left[row], cells[row + 1], row);
        }
    }
}

}  // namespace

void LOADMAP(const std::string& path, TileMap& map, PLAYER& player, ENEMY (&enemies)[maxEnemies + 1])
{
    mapWidth = 1;
    mapHeight = 1;
    enemyCount = 0;
    const std::string text = ZENT_LOADSTRING(path);
    logDebug(text);

    buildCellTemplates();
    readCells(text, player, enemies);
    // Every cell is reset and the faces are merged (OPTIMIZEMAP) on the way.
    findWalledCells();
    writeCells(map);

    player.startY = GETGROUND(player.startX, player.startY);
    player.x = player.startX;
    player.y = player.groundY = player.startY;
    player.camX = player.camTargetX = player.x;
    player.camY = player.camTargetY = player.camGroundY = player.y - 180;
}

void characterCells(TILE (&cells)[256])
{
    buildCellTemplates();
    std::copy(std::begin(cellTemplates), std::end(cellTemplates), std::begin(cells));
}

void OPTIMIZEMAP(TileMap& map)
{
    const int32_t width = std::clamp(mapWidth, 0, mapSize);
    const int32_t height = std::clamp(mapHeight, 0, mapSize);
    for (int32_t column = 2; column <= width - 1; column++) {
        TILE* cells = map[column];
        TILE* left = map[column - 1];
        for (int32_t row = height - 1; row >= 1; row--) mergeCell(cells[row], left[row], cells[row + 1], row);
    }
}

int32_t wrapMapIndex(int64_t index)
{
    if (index >= 1 && index <= mapSize) return static_cast<int32_t>(index);
    int64_t wrapped = (index - 1) % mapSize;
    if (wrapped < 0) wrapped += mapSize;
    return static_cast<int32_t>(wrapped + 1);
}

int32_t mapCellIndex(double position)
{
    // Integer division: it truncates towards zero, so the cell before column
    // 1 reaches from -47 to 15.
    return wrapMapIndex(roundToInt(position + 16) / cellSize);
}

double wrapWorldPosition(double position)
{
    // NOTE: fmod is exact and gives what stepping by worldSize gives; stepping
    // itself would never end for a huge or infinite position.
    if (position > worldSize || position < 1) position = std::fmod(position, worldSize);
    if (position < 1) position += worldSize;
    return position;
}

TILE GETTILE(double x, double y)
{
    return levelMap[mapCellIndex(x)][mapCellIndex(y)];
}

int32_t GETGROUND(double x, double y)
{
    x = wrapWorldPosition(x);
    y = wrapWorldPosition(y);
    const TILE* column = levelMap[mapCellIndex(x)];
    auto solidAt = [column](double at) { return column[mapCellIndex(at)].solid != 0; };

    const double start = std::floor(roundToInt(y) / static_cast<double>(cellSize)) * cellSize + 16;
    y = start;
    for (int32_t steps = 0; solidAt(y); steps++) {
        // NOTE: every cell of this column is solid: there is no standing
        // position anywhere in it. Answer as if the cell where the search
        // began were the ground instead of climbing round the map for ever.
        if (steps == mapSize - 1) return roundToInt(start - 1);
        y -= cellSize;
    }
    if (!solidAt(y + 16)) {
        do {
            y += cellSize;
        } while (!solidAt(y + 16) && y < worldSize);
    }
    return roundToInt(y - 1);
}

uint32_t CHAR2COLOR(char letter)
{
    switch (lowerLetter(letter)) {
        case 'r': return 0xFFFF0000u;
        case 'o': return 0xFFFF7F00u;
        case 'y': return 0xFFFFFF00u;
        case 'g': return 0xFF00FF00u;
        case 'b': return 0xFF009FFFu;
        case 'd': return 0xFF0000DFu;
        case 'p': return 0xFFFF00FFu;
        default: return 0xFFFFFFFFu;
    }
}

int32_t colourSymbolFrame(char letter)
{
    const char* const found = std::find(std::begin(colourLetters), std::end(colourLetters), lowerLetter(letter));
    if (found == std::end(colourLetters)) return -1;
    return firstSymbolFrame + static_cast<int32_t>(found - std::begin(colourLetters));
}

uint32_t CHAR2COLOR(std::string_view letter)
{
    return letter.size() == 1 ? CHAR2COLOR(letter[0]) : 0xFFFFFFFFu;
}

std::string CHAR2NAME(std::string_view letter)
{
    if (letter.size() != 1) return "?";
    switch (lowerLetter(letter[0])) {
        case 'r': return "RED";
        case 'o': return "ORANGE";
        case 'y': return "YELLOW";
        case 'g': return "GREEN";
        case 'b': return "BLUE";
        case 'd': return "DARK BLUE";
        case 'p': return "PURPLE";
        case 'k': return "KEY";
        default: return "?";
    }
}

// Level files: the loader, the face merging and the map queries, on real
// files written by the tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/random.h"
#include "game/level_colours.h"
#include "game/level_map.h"
#include "game/media.h"
#include "test_support.h"

namespace {

constexpr int32_t tiles = 9;                  // the tile sheet's texture in these tests
constexpr uint32_t lifeColour = 0xFFFF1F1Fu;  // the extra-life tint while they load

PLAYER player;
ENEMY enemies[maxEnemies + 1];

// Every field of a tile as text, so that a difference names the field.
std::string describe(const TILE& t)
{
    char text[400];
    snprintf(text, sizeof text,
             "solid=%d ladder=%d texture=%d color=%08X blend=%d top=%d bottom=%d left=%d right=%d back=%d "
             "front=%d item=%d sprite=%d depth=%d grounded=%d spikes=%d%d%d%d item=%d symbol=%d",
             t.solid, t.ladder, t.texture, t.color, t.blend, t.faceTop, t.faceBottom, t.faceLeft, t.faceRight,
             t.faceBack, t.faceFront, t.itemFrame, t.spriteFrame, t.depth, t.grounded, t.spikeTop, t.spikeBottom,
             t.spikeLeft, t.spikeRight, t.item, static_cast<unsigned char>(t.symbol));
    return text;
}

bool sameTile(const TILE& a, const TILE& b)
{
    auto fields = [](const TILE& t) {
        return std::tie(t.solid, t.ladder, t.texture, t.color, t.blend, t.faceTop, t.faceBottom, t.faceLeft,
                        t.faceRight, t.faceBack, t.faceFront, t.itemFrame, t.spriteFrame, t.depth, t.grounded,
                        t.spikeTop, t.spikeBottom, t.spikeLeft, t.spikeRight, t.item, t.symbol);
    };
    return fields(a) == fields(b);
}

TILE withSymbol(TILE tile, char symbol)
{
    tile.symbol = symbol;
    return tile;
}

// The character table: the cell each character makes (before the cell above
// and the random variants change it).
const std::map<char, TILE>& characterTable()
{
    static const std::map<char, TILE> table = [] {
        const TILE ground{.solid = 1, .texture = tiles, .faceTop = 1, .faceBottom = 7, .faceLeft = 7, .faceRight = 7,
                          .faceFront = 11};
        auto spikes = [](int32_t frame, int32_t up, int32_t down, int32_t left, int32_t right) {
            return TILE{.solid = 1, .texture = tiles, .faceBack = frame, .faceFront = frame, .itemFrame = frame,
                        .depth = 43, .spikeTop = up, .spikeBottom = down, .spikeLeft = left, .spikeRight = right};
        };
        auto orb = [](uint32_t colour) { return TILE{.texture = tiles, .color = colour, .itemFrame = 41, .item = 1}; };
        auto block = [](uint32_t colour) {
            return TILE{.texture = tiles, .color = colour, .faceTop = 18, .faceBottom = 18, .faceLeft = 18,
                        .faceRight = 18, .faceFront = 18};
        };
        std::map<char, TILE> cells = {
            {' ', TILE{}},
            {'x', TILE{}},
            {'+', TILE{.item = 1}},
            {'e', TILE{}},
            {'s', TILE{}},
            {'S', TILE{}},
            {'#', ground},
            {'%', [&] { TILE t = ground; t.depth = 128; return t; }()},
            {'H', [&] { TILE t = ground; t.faceFront = 13; return t; }()},
            {'\'', TILE{.texture = tiles, .faceBack = 15}},
            {'.', TILE{.texture = tiles, .itemFrame = 47, .item = 1}},
            {'=', TILE{.ladder = 1, .texture = tiles, .itemFrame = 17}},
            {'M', spikes(20, 1, 0, 0, 0)},
            {'W', spikes(21, 0, 1, 0, 0)},
            {'3', spikes(22, 0, 0, 1, 0)},
            {'E', spikes(23, 0, 0, 0, 1)},
            {'*', TILE{.texture = tiles, .spriteFrame = 45, .depth = 43, .spikeTop = 1, .spikeBottom = 1,
                       .spikeLeft = 1, .spikeRight = 1}},
            {'m', TILE{.texture = tiles, .color = lifeColour, .itemFrame = 44, .item = 1}},
            {'R', orb(0x7FFF0000u)},
            {'O', orb(0x7FFF7F00u)},
            {'Y', orb(0x7FFFFF00u)},
            {'G', orb(0x7F00FF00u)},
            {'B', orb(0x7F009FFFu)},
            {'D', orb(0x7F0000DFu)},
            {'P', orb(0x7FFF00FFu)},
            {'K', TILE{.texture = tiles, .color = 0xFFFFFFFFu, .itemFrame = 42, .item = 1}},
            {'r', block(0xFFFF0000u)},
            {'o', block(0xFFFF7F00u)},
            {'y', block(0xFFFFFF00u)},
            {'g', block(0xFF00FF00u)},
            {'b', block(0xFF009FFFu)},
            {'d', block(0xFF0000DFu)},
            {'p', block(0xFFFF00FFu)},
            {'k', TILE{.texture = tiles}},
        };
        for (auto& [ch, cell] : cells) cell.symbol = ch;
        return cells;
    }();
    return table;
}

TILE cellOf(char ch)
{
    auto found = characterTable().find(ch);
    return found != characterTable().end() ? found->second : withSymbol(TILE{}, ch);
}

// Seeds the game's random source with a seed whose first `draws` numbers are
// all at least 0.05, so that the first blocks of a level take their usual
// faces.
void seedWithoutVariants(int draws)
{
    for (uint64_t seed = 1;; seed++) {
        seedGameRandom(seed);
        bool usual = true;
        for (int i = 0; i < draws && usual; i++) usual = gameRandom() >= 0.05;
        if (usual) {
            seedGameRandom(seed);
            return;
        }
    }
}

class LevelMap : public ::testing::Test {
protected:
    std::string folder;

    void SetUp() override
    {
        folder = makeTempDir();
        tilesTexture = tiles;
        lifeItemColor = lifeColour;
        consoleLog = 0;
        debugLog = 0;
        player = PLAYER{};
        for (ENEMY& enemy : enemies) enemy = ENEMY{};
    }

    void TearDown() override
    {
        removeTree(folder);
        tilesTexture = 0;
        lifeItemColor = 0xFFFFFFFFu;
        consoleLog = 0;
        debugLog = 0;
        logFile = nullptr;
    }

    std::string levelPath(const std::string& name = "1.map") { return folder + "/" + name; }

    void load(const std::string& text)
    {
        writeFile(levelPath(), text);
        LOADMAP(levelPath(), levelMap, player, enemies);
    }

    // Loads a small level with the usual faces on every block.
    void loadPlain(const std::string& text)
    {
        int blocks = 0;
        for (char ch : text) blocks += ch == '#' || ch == '%' || ch == 'H';
        ASSERT_LE(blocks, 30) << "too many blocks to load without variants";
        seedWithoutVariants(4 * blocks);
        load(text);
    }

    // The console output of `work`, written through a temporary file.
    std::string logOf(const std::function<void()>& work)
    {
        FILE* file = tmpfile();
        logFile = file;
        consoleLog = 1;
        work();
        consoleLog = 0;
        logFile = nullptr;
        std::string text;
        rewind(file);
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
        fclose(file);
        return text;
    }
};

void expectSaneMap()
{
    EXPECT_TRUE(mapWidth == 1 || mapWidth == 1000) << mapWidth;
    EXPECT_GE(mapHeight, 1);
    EXPECT_LE(mapHeight, 1000);
    EXPECT_GE(enemyCount, 0);
    EXPECT_LE(enemyCount, maxEnemies);
}

TEST_F(LevelMap, EveryCharacterMakesItsCell)
{
    // One row without a line end: nothing is merged, every cell is as the
    // table makes it. A dormant block after each keeps items from lying
    // inside the back wall.
    std::string row;
    for (const auto& [ch, cell] : characterTable()) row += std::string(1, ch) + "r";
    const std::string others("~Z\x01\x7F\xFF", 5);
    loadPlain(row + others);
    ASSERT_EQ(mapWidth, 1);
    int32_t column = 1;
    for (char ch : row + others) {
        EXPECT_EQ(describe(levelMap[column][1]), describe(cellOf(ch))) << "character '" << ch << "'";
        column++;
    }
    // Past the end of the text: reset cells that remember no character.
    EXPECT_EQ(describe(levelMap[column][1]), describe(TILE{}));
    EXPECT_EQ(describe(levelMap[1000][1000]), describe(TILE{}));
}

TEST_F(LevelMap, OrbBesideItsBlock)
{
    loadPlain("Rr");
    EXPECT_EQ(levelMap[1][1].color, 0x7FFF0000u);   // half-transparent red
    EXPECT_EQ(levelMap[2][1].color, 0xFFFF0000u);   // opaque red
    EXPECT_EQ(levelMap[2][1].solid, 0);
}

TEST_F(LevelMap, LineEnds)
{
    const std::string thousand(1000, 'a');
    struct Case {
        const char* name;
        std::string text;
        int32_t width, height;
        int32_t column, row;   // where the "b" lands
    } cases[] = {
        {"LF", "a\nb", 1000, 2, 1, 2},
        {"CR LF", "a\r\nb", 1000, 2, 1, 2},
        {"lone CR skips the next character", "a\rXb", 1000, 2, 1, 2},
        {"lone CR before a line end", "a\r\n\nb", 1000, 3, 1, 3},
        {"LF CR", "a\n\rXb", 1000, 3, 1, 3},
        {"empty lines", "\n\n\nb", 1000, 4, 1, 4},
        {"no line end", "aab", 1, 1, 3, 1},
        {"1000 characters and a line end make an empty row", thousand + "\nb", 1000, 2, 1, 3},
        {"the 1001st character continues in the next row", thousand + "b", 1, 1, 1, 2},
        {"a 2500-character line fills three rows", std::string(2500, 'a') + "b", 1, 1, 501, 3},
    };
    for (const Case& c : cases) {
        loadPlain(c.text);
        EXPECT_EQ(mapWidth, c.width) << c.name;
        EXPECT_EQ(mapHeight, c.height) << c.name;
        EXPECT_EQ(levelMap[c.column][c.row].symbol, 'b') << c.name;
    }

    // The line-end cell keeps the reset values and its character.
    loadPlain("#\r\n#\n");
    EXPECT_EQ(describe(levelMap[2][1]), describe(withSymbol(TILE{}, '\r')));
    EXPECT_EQ(describe(levelMap[2][2]), describe(withSymbol(TILE{}, '\n')));
    EXPECT_EQ(levelMap[1][3].symbol, 0);   // the LF after the CR made no cell
}

TEST_F(LevelMap, MapSizeRules)
{
    loadPlain("#\n");
    EXPECT_EQ(mapWidth, 1000);
    EXPECT_EQ(mapHeight, 2);
    loadPlain("##");
    EXPECT_EQ(mapWidth, 1);
    EXPECT_EQ(mapHeight, 1);
    loadPlain("");
    EXPECT_EQ(mapWidth, 1);
    EXPECT_EQ(mapHeight, 1);

    // 1000 rows each ending in a line break: the count stops at the last row
    // of the map, and the face merging stays inside it.
    std::string rows;
    for (int i = 0; i < 1000; i++) rows += "##\n";
    load(rows);
    EXPECT_EQ(mapHeight, 1000);
    EXPECT_EQ(levelMap[2][999].faceBottom, -1);
    EXPECT_EQ(levelMap[2][1000].faceTop, -1);

    // Text after the 1000th row is never read.
    player.startX = 320;
    load(rows + "x\ne");
    EXPECT_EQ(mapHeight, 1000);
    EXPECT_EQ(player.startX, 320);
    EXPECT_EQ(enemyCount, 0);
}

TEST_F(LevelMap, CellsAfterALineEndHoldNothingOfTheLevelBefore)
{
    load(std::string(900, '#') + "\n" + std::string(900, 'K'));
    loadPlain(".\n.");
    for (int32_t row : {1, 2}) {
        EXPECT_EQ(levelMap[1][row].symbol, '.');
        for (int32_t column : {3, 500, 900, 1000}) {
            EXPECT_EQ(describe(levelMap[column][row]), describe(TILE{})) << column << "," << row;
        }
    }
}

// The program's own memory in megabytes (RssAnon of /proc/self/status):
// the written cells of the map are part of it.
double ownMemoryMegabytes()
{
    FILE* status = fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    double value = -1;
    while (fgets(line, sizeof line, status)) {
        if (strncmp(line, "RssAnon:", 8) == 0) value = atof(line + 8) / 1024;
    }
    fclose(status);
    return value;
}

TEST_F(LevelMap, ALoadLeavesEveryCellBeyondTheLevelAtItsDefaultsWithoutHoldingIt)
{
    // A whole map of blocks, then small levels: every cell the small level's
    // text does not reach (nor the row under it) reads as the record's
    // defaults, row 1000 and column 1000 included.
    struct Case {
        std::string text;
        int32_t columns, rows;   // the cells the text makes, line ends included
        int32_t columnsUnder;    // the columns whose row rows + 1 is marked (start or checkpoint)
    } cases[] = {
        {"x.\n##", 3, 2, 0},
        {".\n\n\nx+", 2, 4, 2},
        {"#", 1, 1, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        seedGameRandom(1);
        load(std::string(999, '#') + "\n" + std::string(1000 * 998, '#'));
        const double full = ownMemoryMegabytes();
        loadPlain(c.text);
        // Loaded and not yet read: the cells of the full map were handed back.
        if (mapHandsBackDefaultPages()) {
            EXPECT_LT(ownMemoryMegabytes(), full - 60);
        }
        int differences = 0;
        for (int32_t column = 1; column <= 1000; column++) {
            for (int32_t row = 1; row <= 1000; row++) {
                const bool text = column <= c.columns && row <= c.rows;
                const bool marked = column <= c.columnsUnder && row == c.rows + 1;
                if (text || marked || sameTile(levelMap[column][row], TILE{})) continue;
                if (++differences <= 3) {
                    ADD_FAILURE() << "cell " << column << "," << row << ": " << describe(levelMap[column][row]);
                }
            }
        }
        EXPECT_EQ(differences, 0);
        if (c.columnsUnder == 2) {
            // The marks of the start and the checkpoint on the last line.
            EXPECT_EQ(levelMap[1][c.rows + 1].faceTop, 2);
            EXPECT_EQ(levelMap[2][c.rows + 1].faceTop, 3);
        }
    }
}

TEST_F(LevelMap, StartAndCheckpointMarkTheCellBelow)
{
    loadPlain("x+\n##\n");
    EXPECT_EQ(levelMap[1][2].faceTop, 2);
    EXPECT_EQ(levelMap[2][2].faceTop, 3);
    EXPECT_EQ(levelMap[2][1].item, 1);

    // Even a cell that is not drawn is marked; the column of a line end too.
    loadPlain("x\n\n");
    EXPECT_EQ(levelMap[1][2].faceTop, 2);
    loadPlain("x");
    EXPECT_EQ(levelMap[1][2].faceTop, 2);
}

TEST_F(LevelMap, PlayerIsPlacedOnTheGroundBelowTheStart)
{
    loadPlain("   \n x \n   \n # \n");
    EXPECT_EQ(player.startX, 64);
    EXPECT_EQ(player.startY, 111);   // one unit above the top of row 4 (4 * 32 - 16)
    EXPECT_EQ(player.x, 64);
    EXPECT_EQ(player.y, 111);
    EXPECT_EQ(player.groundY, 111);
    EXPECT_EQ(player.camX, 64);
    EXPECT_EQ(player.camTargetX, 64);
    EXPECT_EQ(player.camY, -69);
    EXPECT_EQ(player.camTargetY, -69);
    EXPECT_EQ(player.camGroundY, -69);

    // The last "x" wins.
    loadPlain("x x\n###\n");
    EXPECT_EQ(player.startX, 96);
    EXPECT_EQ(player.startY, 47);

    // Without an "x" the previous start stays and is put on the ground.
    player.startX = 320;
    player.startY = 48;
    loadPlain("\n\n##########\n");
    EXPECT_EQ(player.startX, 320);
    EXPECT_EQ(player.startY, 79);
    EXPECT_EQ(player.y, 79);
}

TEST_F(LevelMap, Enemies)
{
    enemies[1] = ENEMY{.kind = 3, .vx = 3, .vy = 4, .dir = 1, .angle = 90, .color = 0xFF00FF00u};
    enemies[2] = ENEMY{.vx = 5, .vy = 7, .angle = 33};
    enemies[5] = ENEMY{.kind = 2, .x = 1234};
    loadPlain("e s S\n  e");
    ASSERT_EQ(enemyCount, 4);

    const ENEMY& walker = enemies[1];
    EXPECT_EQ(walker.kind, 1);
    EXPECT_EQ(walker.x, 32);
    EXPECT_EQ(walker.y, 48);
    EXPECT_EQ(walker.groundY, 48);
    EXPECT_EQ(walker.spawnX, 32);
    EXPECT_EQ(walker.spawnY, 48);
    EXPECT_EQ(walker.vx, 0);
    EXPECT_EQ(walker.vy, 0);
    EXPECT_EQ(walker.dir, 0);
    EXPECT_EQ(walker.angle, 0);
    EXPECT_EQ(walker.color, 0xFFFFFFFFu);

    // Bouncers keep the speeds and the angle their record had.
    EXPECT_EQ(enemies[2].kind, 2);
    EXPECT_EQ(enemies[2].x, 96);
    EXPECT_EQ(enemies[2].y, 48);
    EXPECT_EQ(enemies[2].vx, 5);
    EXPECT_EQ(enemies[2].vy, 7);
    EXPECT_EQ(enemies[2].angle, 33);
    EXPECT_EQ(enemies[3].kind, 3);
    EXPECT_EQ(enemies[3].x, 160);
    EXPECT_EQ(enemies[4].kind, 1);
    EXPECT_EQ(enemies[4].x, 96);
    EXPECT_EQ(enemies[4].y, 80);
    // Records after the last one stored are not touched.
    EXPECT_EQ(enemies[5].kind, 2);
    EXPECT_EQ(enemies[5].x, 1234);
    // Enemy characters leave empty cells.
    EXPECT_EQ(describe(levelMap[3][1]), describe(withSymbol(TILE{}, 's')));
}

TEST_F(LevelMap, AtMost200EnemiesAreStored)
{
    for (int count : {200, 201, 300}) {
        const std::string log = logOf([&] { loadPlain(std::string(static_cast<size_t>(count), 'e')); });
        // The ones left out are told in the log.
        if (count == 200) {
            EXPECT_EQ(log, "");
        } else {
            EXPECT_EQ(log, "Level : " + std::to_string(count) +
                               " enemies in the level, more than 200: the enemies after the 200th are left out\n");
        }
        EXPECT_EQ(enemyCount, 200) << count;
        EXPECT_EQ(enemies[200].x, 200 * 32) << count;
        EXPECT_EQ(describe(levelMap[count][1]), describe(withSymbol(TILE{}, 'e'))) << count;
    }
}

// The draws of the rare block looks, made again from the same seed in the
// order the text is read: row by row, for each "#" and "%" two for the front
// face, then for each "#", "%" and "H" two for the top face unless the cell
// above holds "x" or "+".
TEST_F(LevelMap, BlockVariantsFollowTheGameRandomSourceInReadingOrder)
{
    std::vector<std::string> lines;
    std::mt19937 pick(7);
    const std::string kinds = "##########%%H x+";
    for (int row = 0; row < 20; row++) {
        std::string line;
        for (int column = 0; column < 50; column++) line += kinds[pick() % kinds.size()];
        lines.push_back(line);
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";

    seedGameRandom(12345);
    seedEffectRandom(1);
    load(text);
    seedGameRandom(12345);
    seedEffectRandom(99);
    int variants = 0;
    for (size_t row = 0; row < lines.size(); row++) {
        for (size_t column = 0; column < lines[row].size(); column++) {
            const char ch = lines[row][column];
            const char above = row > 0 ? lines[row - 1][column] : 0;
            if (ch != '#' && ch != '%' && ch != 'H') continue;
            int32_t front = ch == 'H' ? 13 : 11;
            int32_t top = above == 'x' ? 2 : above == '+' ? 3 : 1;
            if (front == 11) {
                if (gameRandom() < 0.05) front = 12;
                if (gameRandom() < 0.05) front = 10;
            }
            if (top == 1) {
                if (gameRandom() < 0.05) top = 4;
                if (gameRandom() < 0.05) top = 0;
            }
            variants += (front != 11 && front != 13) + (top == 0 || top == 4);
            const TILE& cell = levelMap[column + 1][row + 1];
            EXPECT_EQ(cell.faceFront, front) << column + 1 << "," << row + 1;
            // Top faces under a block are hidden by the face merging.
            if (row == 0 || top == 2 || top == 3) {
                EXPECT_EQ(cell.faceTop, top) << column + 1 << "," << row + 1;
            }
        }
    }
    EXPECT_GT(variants, 20);
}

TEST_F(LevelMap, FaceMerging)
{
    using Field = int32_t TILE::*;
    struct Check {
        int32_t column, row;
        Field field;
        int32_t value;
    };
    struct Case {
        const char* name;
        std::string text;
        std::vector<Check> checks;
    } cases[] = {
        {"equal depths side by side", " ##\n",
         {{2, 1, &TILE::faceRight, -1}, {3, 1, &TILE::faceLeft, -1}, {2, 1, &TILE::faceLeft, 7},
          {3, 1, &TILE::faceRight, 7}}},
        {"deeper on the right", " #%\n", {{2, 1, &TILE::faceRight, -1}, {3, 1, &TILE::faceLeft, 7}}},
        {"shallower on the right", " %#\n", {{2, 1, &TILE::faceRight, 7}, {3, 1, &TILE::faceLeft, -1}}},
        {"spikes beside ground", " #M\n", {{2, 1, &TILE::faceRight, 7}, {3, 1, &TILE::faceLeft, -1}}},
        {"equal depths stacked", " #\n #\n", {{2, 1, &TILE::faceBottom, -1}, {2, 2, &TILE::faceTop, -1}}},
        {"deeper on top", " %\n #\n", {{2, 1, &TILE::faceBottom, 7}, {2, 2, &TILE::faceTop, -1}}},
        {"shallower on top", " #\n %\n", {{2, 1, &TILE::faceBottom, -1}, {2, 2, &TILE::faceTop, 1}}},
        {"colour blocks side by side", " rr\n", {{3, 1, &TILE::faceLeft, -1}, {2, 1, &TILE::faceRight, 18}}},
        {"colour blocks stacked", " r\n r\n", {{2, 1, &TILE::faceBottom, -1}, {2, 2, &TILE::faceTop, 18}}},
        {"different colours", " rg\n r\n", {{3, 1, &TILE::faceLeft, 18}, {3, 1, &TILE::faceBottom, 18}}},
        {"background takes the depth below", " '\n '\n %\n", {{2, 1, &TILE::depth, 128}, {2, 2, &TILE::depth, 128}}},
        {"item on ground", " .\n #\n", {{2, 1, &TILE::grounded, 1}}},
        {"item on a colour block", " m\n r\n", {{2, 1, &TILE::grounded, 1}}},
        {"item in the air", " .\n  \n", {{2, 1, &TILE::grounded, 0}}},
        {"column 1 only as a left neighbour", "##\n", {{1, 1, &TILE::faceRight, -1}, {1, 1, &TILE::faceLeft, 7}}},
        {"the last column is left as loaded", std::string(998, ' ') + "##\n",
         {{999, 1, &TILE::faceRight, 7}, {1000, 1, &TILE::faceLeft, 7}}},
        // Row 2 is the last one counted; the rest of its long line fills row 3.
        {"the last row is left as loaded", "\n ." + std::string(998, ' ') + " #", {{2, 2, &TILE::grounded, 0}}},
    };
    for (const Case& c : cases) {
        loadPlain(c.text);
        for (const Check& check : c.checks) {
            EXPECT_EQ(levelMap[check.column][check.row].*check.field, check.value)
                << c.name << " at " << check.column << "," << check.row;
        }
    }
}

TEST_F(LevelMap, FaceMergingAgainAfterCellsBecomeGround)
{
    loadPlain(" #r\n");
    EXPECT_EQ(levelMap[2][1].faceRight, 7);
    TILE& released = levelMap[3][1];
    released.texture = tiles;
    released.faceTop = 1;
    released.faceBottom = released.faceLeft = released.faceRight = 7;
    released.faceFront = 11;
    released.solid = 1;
    OPTIMIZEMAP(levelMap);
    EXPECT_EQ(levelMap[2][1].faceRight, -1);
    EXPECT_EQ(levelMap[3][1].faceLeft, -1);
}

// Items inside the back wall, as the rule reads: an item whose row is closed
// on both sides by the wall or a block (the wall at least once), looking past
// items and past a single gap that has an item beyond it; and a gap between
// two such items. The start cells of the ball and the enemies count as items.
// `at(column, row)` gives a cell's character.
bool showsThrough(char ch) { return ch != 0 && std::string(".=*m+kKROYGBDPxesS").find(ch) != std::string::npos; }
bool blankCell(char ch) { return cellOf(ch).texture == 0 && cellOf(ch).item == 0; }

template <typename At>
int lookAlong(At at, int32_t column, int32_t row, int32_t dc)   // 0 open, 1 a block, 2 the wall
{
    bool gap = false;
    for (;;) {
        column += dc;
        if (column < 1 || column > 1000) return 0;
        const char ch = at(column, row);
        if (gap && !showsThrough(ch)) return 0;
        if (ch == '\'') return 2;
        if (cellOf(ch).solid) return 1;
        if (showsThrough(ch)) {
            gap = false;
        } else if (blankCell(ch)) {
            gap = true;
        } else {
            return 0;
        }
    }
}

bool closesBoth(int a, int b) { return a != 0 && b != 0 && (a == 2 || b == 2); }

template <typename At>
bool walledItem(At at, int32_t column, int32_t row)
{
    if (column < 1 || column > 1000 || row < 1 || row > 1000 || !showsThrough(at(column, row))) return false;
    return closesBoth(lookAlong(at, column, row, -1), lookAlong(at, column, row, 1));
}

template <typename At>
bool walledCell(At at, int32_t column, int32_t row)
{
    if (walledItem(at, column, row)) return true;
    if (!blankCell(at(column, row))) return false;
    return walledItem(at, column - 1, row) && walledItem(at, column + 1, row);
}

TEST_F(LevelMap, ItemsInsideABackWallAreDrawnOverIt)
{
    struct Case {
        const char* text;
        int32_t column, row;
        bool walled;
    };
    const Case cases[] = {
        {"'.'\n", 2, 1, true},
        {"'D'\n", 2, 1, true},
        {"'. . .'\n", 3, 1, true},          // a gap between dots
        {"'.K=m'\n", 4, 1, true},           // items side by side
        {"###.'''\n", 4, 1, true},          // a block closes one side
        {"'.  .\n", 2, 1, false},           // two gaps: an opening
        {"'. '\n", 2, 1, false},            // so is a gap with no item beyond it
        {"'. '\n", 3, 1, false},
        {"'.  .\n", 3, 1, false},           // nor is the gap walled
        {"###.###\n", 4, 1, false},         // blocks without the wall
        {"'.\n", 2, 1, false},              // open where its line ends
        {"'''\n' '\n'''\n", 2, 2, false},  // a hole in a wall with no item stays
        {"'''\n.=.\n###\n", 2, 2, false},   // a ladder from a wall down to the floor
        {"'+'\n", 2, 1, true},              // a checkpoint shows the wall
        {"'k'\n", 2, 1, true},              // so does the door until the key opens it
    };
    for (const Case& c : cases) {
        loadPlain(c.text);
        const TILE& cell = levelMap[c.column][c.row];
        EXPECT_EQ(cell.faceBack, c.walled ? 15 : -1) << c.text;
        if (!c.walled) continue;
        EXPECT_EQ(cell.texture, tiles) << c.text;
        // What the cell shows in front of the wall stays as it was.
        EXPECT_EQ(cell.itemFrame, cellOf(cell.symbol).itemFrame) << c.text;
        EXPECT_EQ(cell.color, cellOf(cell.symbol).color) << c.text;
        EXPECT_EQ(cell.item, cellOf(cell.symbol).item) << c.text;
    }

    // The wall behind an item lies as deep as a wall in its place would:
    // as the cell below it, here a deep block, and so does the wall above.
    loadPlain("'''\n'.'\n%%%\n\n");
    EXPECT_EQ(levelMap[2][2].depth, 128);
    EXPECT_EQ(levelMap[2][1].depth, 128);
}

TEST_F(LevelMap, StartCellsInsideABackWallAreDrawnOverIt)
{
    // The ball's start and each enemy's start in a wall take the wall as an
    // item in their place would; they stay empty cells to play.
    struct Case {
        const char* text;
        int32_t column;
        bool walled;
    };
    const Case cases[] = {
        {"'x'\n", 2, true},
        {"'e'\n", 2, true},
        {"'s'\n", 2, true},
        {"'S'\n", 2, true},
        {"#''x'.'.'.'\n", 4, true},   // in a row of dots, as levels lay them
        {"'.e.'\n", 3, true},         // between items
        {"'x .'\n", 3, true},         // the gap between a start and a dot
        {"'x  .'\n", 2, false},       // two gaps: an opening
        {"x'''\n", 1, false},         // open where its line begins
        {"#x#\n", 2, false},          // blocks without the wall
    };
    for (const Case& c : cases) {
        loadPlain(c.text);
        const TILE& cell = levelMap[c.column][1];
        EXPECT_EQ(cell.faceBack, c.walled ? 15 : -1) << c.text;
        EXPECT_EQ(cell.texture, c.walled ? tiles : 0) << c.text;
        EXPECT_EQ(cell.solid, 0) << c.text;
        EXPECT_EQ(cell.item, 0) << c.text;
        EXPECT_EQ(cell.itemFrame, -1) << c.text;
    }

    // Play is as before: the ball starts on the ground below its start cell,
    // which still marks the block under it; the enemies are where they start.
    loadPlain("'''''\n'xse'\n%%%%%\n");
    EXPECT_EQ(player.startX, 2 * 32);
    EXPECT_EQ(player.startY, 3 * 32 - 16 - 1);
    EXPECT_EQ(levelMap[2][3].faceTop, 2);
    ASSERT_EQ(enemyCount, 2);
    EXPECT_EQ(enemies[1].kind, 2);
    EXPECT_EQ(enemies[1].x, 3 * 32);
    EXPECT_EQ(enemies[2].kind, 1);
    EXPECT_EQ(enemies[2].x, 4 * 32);
    for (int32_t column = 2; column <= 4; column++) {
        EXPECT_EQ(levelMap[column][2].faceBack, 15) << column;
        // As deep as the wall beside it: the deep block below.
        EXPECT_EQ(levelMap[column][2].depth, 128) << column;
        EXPECT_EQ(levelMap[5][2].depth, 128);
    }
}

// The loader as its rules read, cell by cell in reading order, on a map of
// its own: the loader under test must give the same map.
struct ReferenceLevel {
    std::vector<TILE> cells = std::vector<TILE>(1001 * 1001);
    int32_t width = 1, height = 1, enemies = 0;
    int32_t startX = 0, startY = 0;
    TILE& at(int32_t column, int32_t row) { return cells[static_cast<size_t>(column) * 1001 + row]; }
};

void loadReference(const std::string& text, ReferenceLevel& level)
{
    size_t p = 0;
    int32_t enemyNumber = 0;
    for (int32_t row = 1; row <= 1000; row++) {
        bool lineEnded = false;
        for (int32_t column = 1; column <= 1000; column++) {
            char ch = 0;
            if (!lineEnded) {
                p++;
                ch = p <= text.size() ? text[p - 1] : 0;
            }
            TILE& cell = level.at(column, row);
            cell = cellOf(ch);
            if (ch == 'x') level.startX = column * 32, level.startY = row * 32 + 16;
            if ((ch == 'e' || ch == 's' || ch == 'S') && ++enemyNumber <= 200) level.enemies++;
            if (ch == '\r' || ch == '\n') {
                lineEnded = true;
                level.width = 1000;
                level.height = std::min(level.height + 1, 1000);
                if (ch == '\r') p++;
            }
            if (row > 1 && level.at(column, row - 1).symbol == 'x') cell.faceTop = 2;
            if (row > 1 && level.at(column, row - 1).symbol == '+') cell.faceTop = 3;
            if (cell.faceFront == 11) {
                if (gameRandom() < 0.05) cell.faceFront = 12;
                if (gameRandom() < 0.05) cell.faceFront = 10;
            }
            if (cell.faceTop == 1) {
                if (gameRandom() < 0.05) cell.faceTop = 4;
                if (gameRandom() < 0.05) cell.faceTop = 0;
            }
        }
    }
    // The back wall behind items inside it.
    std::vector<uint8_t> walled(1001 * 1001, 0);
    auto symbolAt = [&](int32_t column, int32_t row) { return level.at(column, row).symbol; };
    for (int32_t column = 1; column <= 1000; column++) {
        for (int32_t row = 1; row <= 1000; row++) {
            if (!walledCell(symbolAt, column, row)) continue;
            walled[static_cast<size_t>(column) * 1001 + row] = 1;
            TILE& c = level.at(column, row);
            c.texture = tiles;
            c.faceBack = 15;
        }
    }
    auto isWalled = [&](int32_t column, int32_t row) { return walled[static_cast<size_t>(column) * 1001 + row] != 0; };

    for (int32_t row = level.height - 1; row >= 1; row--) {
        for (int32_t column = 2; column <= level.width - 1; column++) {
            TILE& c = level.at(column, row);
            TILE& l = level.at(column - 1, row);
            TILE& u = level.at(column, row + 1);
            if (c.symbol == '\'' || isWalled(column, row)) c.depth = u.depth;
            if (std::string("roygbdp").find(c.symbol) != std::string::npos && c.symbol != 0) {
                if (l.symbol == c.symbol) c.faceLeft = -1;
                if (u.symbol == c.symbol) c.faceBottom = -1;
            }
            if (row < 1000 && c.item != 0 && u.faceTop != -1) c.grounded = 1;
            if (c.solid) {
                if (l.solid && l.faceFront > -1) {
                    if (c.depth == l.depth) c.faceLeft = -1, l.faceRight = -1;
                    else if (c.depth > l.depth) l.faceRight = -1;
                    else c.faceLeft = -1;
                }
                if (u.solid && u.faceFront > -1) {
                    if (c.depth == u.depth) c.faceBottom = -1, u.faceTop = -1;
                    else if (c.depth > u.depth) u.faceTop = -1;
                    else c.faceBottom = -1;
                }
            }
        }
    }
}

TEST_F(LevelMap, LoaderMatchesTheRulesReadCellByCell)
{
    const std::string alphabet = "     ####%H''.=MW3E*mROYGBDPKroygbdpkxx++esS~";
    const std::string lineEnds[] = {"\n", "\r\n", "\r#", "\r"};
    for (uint32_t seed : {1u, 2u, 3u}) {
        std::mt19937 pick(seed);
        std::string text;
        const int lines = seed == 3 ? 1100 : 300;
        for (int line = 0; line < lines; line++) {
            size_t length = pick() % 8 == 0 ? 990 + pick() % 30 : pick() % 120;
            for (size_t i = 0; i < length; i++) text += alphabet[pick() % alphabet.size()];
            text += lineEnds[pick() % 4];
        }
        // Something left from an earlier level in every cell.
        for (int32_t column = 1; column <= 1000; column++) {
            for (int32_t row = 1; row <= 1000; row++) levelMap[column][row] = cellOf('H');
        }
        seedGameRandom(seed);
        load(text);
        ReferenceLevel reference;
        seedGameRandom(seed);
        loadReference(text, reference);

        EXPECT_EQ(mapWidth, reference.width);
        EXPECT_EQ(mapHeight, reference.height);
        EXPECT_EQ(enemyCount, reference.enemies);
        EXPECT_EQ(player.startX, reference.startX);
        int differences = 0;
        for (int32_t column = 1; column <= 1000 && differences < 5; column++) {
            for (int32_t row = 1; row <= 1000 && differences < 5; row++) {
                if (!sameTile(levelMap[column][row], reference.at(column, row))) {
                    differences++;
                    ADD_FAILURE() << "seed " << seed << " cell " << column << "," << row << "\n  loaded    "
                                  << describe(levelMap[column][row]) << "\n  reference "
                                  << describe(reference.at(column, row));
                }
            }
        }
    }
}

TEST_F(LevelMap, GetTileWrapsAroundTheMap)
{
    loadPlain("");
    struct Case {
        double x, y;
        int32_t column, row;
    } cases[] = {
        {16, 16, 1, 1},   {32016, 32016, 1, 1}, {0, 0, 1000, 1000},         {-47, 15, 1000, 1000},
        {-48, -48, 999, 999}, {47, 47, 1, 1},   {48, 48, 2, 2},             {-31984, 64048, 1, 2},
        {31983.4, 31984, 999, 1000},
    };
    for (const Case& c : cases) levelMap[c.column][c.row].texture = c.column * 10000 + c.row;
    for (const Case& c : cases) {
        EXPECT_EQ(GETTILE(c.x, c.y).texture, c.column * 10000 + c.row) << c.x << "," << c.y;
    }
    // Positions no play reaches still name a cell of the map.
    for (double odd : {1e300, -1e300, static_cast<double>(INFINITY), static_cast<double>(NAN)}) {
        EXPECT_GE(mapCellIndex(odd), 1) << odd;
        EXPECT_LE(mapCellIndex(odd), 1000) << odd;
    }
}

TEST_F(LevelMap, GetGround)
{
    loadPlain("\n"
              "        \n"
              "        \n"
              " #   %  \n"
              " #      \n");
    struct Case {
        double x, y;
        int32_t ground;
    } cases[] = {
        {64, 48, 111},            // above the ground: one unit above the top of row 4
        {64, 112, 111},           // on the top edge
        {64, 150, 111},           // inside the ground: up to the first free cell
        {64 + 32000, 48, 111},    // wrapped x
        {64 - 32000, 48, 111},
        {64, 48 + 32000, 111},    // wrapped y
        {192, 48, 111},           // the deeper block stands the same
        {128, 48, 32015},         // nothing below: the search stops at the world's end
        {64, 0, 32047},           // 0 wraps to 32000, the end of the world
    };
    for (const Case& c : cases) EXPECT_EQ(GETGROUND(c.x, c.y), c.ground) << c.x << "," << c.y;

    // Positions no play reaches still give an answer.
    for (double odd : {1e300, -1e300, static_cast<double>(INFINITY), static_cast<double>(NAN)}) {
        int32_t ground = GETGROUND(odd, odd);
        EXPECT_GE(ground, -32100);
        EXPECT_LE(ground, 32100);
    }
}

TEST_F(LevelMap, GetGroundEndsInAColumnSolidAllTheWayRound)
{
    std::string text;
    for (int i = 0; i < 1000; i++) text += "#\n";
    load(text);
    // No standing position exists: the answer is one unit above the top of
    // the cell where the search began.
    EXPECT_EQ(GETGROUND(32, 48), 47);
    EXPECT_EQ(GETGROUND(32, 5000), 5007);
    EXPECT_EQ(GETGROUND(32, 0), 32015);
    // One free cell is found: the ball stands on the cell below it.
    levelMap[1][300].solid = 0;
    EXPECT_EQ(GETGROUND(32, 22400), 301 * 32 - 17);
}

TEST(LevelColours, NamesAndColoursOfTheLetters)
{
    struct Case {
        const char* letter;
        uint32_t colour;
        const char* name;
    } cases[] = {
        {"r", 0xFFFF0000u, "RED"},   {"R", 0xFFFF0000u, "RED"},      {"o", 0xFFFF7F00u, "ORANGE"},
        {"y", 0xFFFFFF00u, "YELLOW"}, {"g", 0xFF00FF00u, "GREEN"},   {"B", 0xFF009FFFu, "BLUE"},
        {"d", 0xFF0000DFu, "DARK BLUE"}, {"p", 0xFFFF00FFu, "PURPLE"}, {"k", 0xFFFFFFFFu, "KEY"},
        {"K", 0xFFFFFFFFu, "KEY"},   {"x", 0xFFFFFFFFu, "?"},        {"", 0xFFFFFFFFu, "?"},
        {"rr", 0xFFFFFFFFu, "?"},    {"#", 0xFFFFFFFFu, "?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CHAR2COLOR(c.letter), c.colour) << c.letter;
        EXPECT_EQ(CHAR2NAME(c.letter), c.name) << c.letter;
        if (c.letter[0] && !c.letter[1]) {
            EXPECT_EQ(CHAR2COLOR(c.letter[0]), c.colour) << c.letter;
        }
    }
}

TEST_F(LevelMap, MissingFileLoadsAnEmptyLevel)
{
    loadPlain("e#x.K\n###\n");
    const std::string missing = folder + "/7.map";
    std::string log = logOf([&] { LOADMAP(missing, levelMap, player, enemies); });
    EXPECT_EQ(log, missing + " : could not open file\n");
    EXPECT_EQ(mapWidth, 1);
    EXPECT_EQ(mapHeight, 1);
    EXPECT_EQ(enemyCount, 0);
    EXPECT_EQ(describe(levelMap[1][1]), describe(TILE{}));
    EXPECT_EQ(describe(levelMap[2][2]), describe(TILE{}));
}

TEST_F(LevelMap, DebugLogShowsTheWholeText)
{
    writeFile(levelPath(), "ab\ncd");
    std::string quiet = logOf([&] { LOADMAP(levelPath(), levelMap, player, enemies); });
    EXPECT_EQ(quiet, "");
    debugLog = 1;
    std::string log = logOf([&] { LOADMAP(levelPath(), levelMap, player, enemies); });
    EXPECT_EQ(log, "DEBUG:        ab\ncd\n");
}

TEST_F(LevelMap, BadInputLoadsWithoutHarm)
{
    std::mt19937 pick(5);
    std::string binary;
    for (int i = 0; i < 40000; i++) binary += static_cast<char>(pick());
    std::string nuls("#\0#\0\nx\0", 7);
    std::string longLines;
    for (int i = 0; i < 10; i++) longLines += std::string(5000, '#') + "\n";
    std::string huge(50u << 20, ' ');
    for (size_t i = 0; i < huge.size(); i += 97) huge[i] = "#\ne\r"[pick() % 4];

    for (const std::string* text : {&binary, &nuls, &longLines, &huge}) {
        load(*text);
        expectSaneMap();
    }
    loadPlain(nuls);
    EXPECT_EQ(levelMap[2][1].symbol, 0);
    EXPECT_EQ(levelMap[3][1].symbol, '#');
    EXPECT_EQ(player.startX, 32);

    // Lines of 5000 characters fill five rows each; the line end then makes
    // an empty row.
    load(longLines);
    EXPECT_EQ(mapHeight, 11);
    EXPECT_EQ(levelMap[1000][5].symbol, '#');
    EXPECT_EQ(levelMap[1][6].symbol, '\n');
    EXPECT_EQ(levelMap[1][7].symbol, '#');
}

}  // namespace

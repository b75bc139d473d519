// pickups.cpp -- the item rules, the score and the level's colours.
//
// Depends on the map queries and OPTIMIZEMAP, the particle table, the sound
// effects, the rumble binding and the pop-up message.
#include "game/pickups.h"

#include <algorithm>
#include <string>

#include "engine/audio/sound_effects.h"
#include "engine/core/numbers.h"
#include "engine/core/random.h"
#include "engine/graphics/particles.h"
#include "engine/input/rumble.h"
#include "game/game_state.h"
#include "game/assist.h"
#include "game/level_colours.h"
#include "game/level_map.h"
#include "game/media.h"
#include "game/messages.h"

namespace {

constexpr uint32_t white = 0xFFFFFFFFu;
constexpr int32_t pointsPerLife = 5000;

// Tile sheet frames of the items and of their particles.
constexpr int32_t frameRing = 41;
constexpr int32_t frameExitDoor = 43;

void playAtBall(const PLAYER& player, int32_t sound)
{
    ZENT_PLAYSOUND3D(sound, static_cast<float>(player.x - player.camX), static_cast<float>(player.y - player.camY),
                     100, -1, 0);
}

bool holds(const std::string& collected, char letter) { return collected.find(letter) != std::string::npos; }

char lowerLetter(char letter)
{
    return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
}

int32_t redOf(uint32_t colour) { return static_cast<int32_t>((colour >> 16) & 0xFFu); }
int32_t greenOf(uint32_t colour) { return static_cast<int32_t>((colour >> 8) & 0xFFu); }
int32_t blueOf(uint32_t colour) { return static_cast<int32_t>(colour & 0xFFu); }

void clearCell(TILE& cell)
{
    // An item inside a back wall leaves the wall it was drawn on, untinted.
    if (cell.faceBack == -1) cell.texture = 0;
    cell.itemFrame = -1;
    cell.color = 0xFFFFFFFFu;
    cell.item = 0;
    cell.symbol = ' ';
}

// The rows and columns the whole-map scans visit.
int32_t scannedColumns() { return std::clamp(mapWidth, 0, mapSize); }
int32_t scannedRows() { return std::clamp(mapHeight, 0, mapSize); }

void showExtraLifeMessage() { setMessage("1UP", "   ", white, 120); }

// The ring that grows out of the ball when an orb or the key is taken.
void ringBurst(const PLAYER& player, uint32_t colour)
{
    const RingLight light = ringLight();
    ZENT_PARTICLE(static_cast<float>(player.x), static_cast<float>(player.y - 6), 95, tilesTexture, 0.001f, 0.001f,
                  1.5f, 1.5f, frameRing, frameRing, 400, 0, 0, 0, 0, noGround,
                  static_cast<float>(effectRandom() * 360), 20, 0, 0, 3, redOf(colour), greenOf(colour),
                  blueOf(colour), light.alpha, light.fade, "");
}

// The small sparkle left where a dot was; brighter and longer once a colour
// is collected.
void dotSparkle(int32_t column, int32_t row, bool coloured)
{
    ZENT_PARTICLE(static_cast<float>(column * cellSize), static_cast<float>(row * cellSize - 6), 95, tilesTexture,
                  0.01f, 0.01f, 0.05f, 0.05f, frameRing, frameRing, coloured ? 24 : 16, 0, 0, 0, 0, noGround,
                  static_cast<float>(effectRandom() * 360), 20, 0, 0, coloured ? 3 : 1, 255, 255, 255, 255,
                  coloured ? 15.0f : 0.0f, "");
}

void takeOrb(PLAYER& player, TILE& cell, char letter)
{
    ZENT_TREMBLO(1, 10, 30, 200);
    playAtBall(player, sndZeum);
    clearCell(cell);
    if (!holds(player.collected, letter)) player.collected += letter;
    addPoints(player, 100 * static_cast<int64_t>(player.collected.size()));
    updateLevelColours(player);
    releaseColours(std::string(1, letter));
    const uint32_t colour = CHAR2COLOR(letter);
    ringBurst(player, colour);
    const std::string name = CHAR2NAME(std::string(1, letter));
    setMessage(name + std::string(12, ' '), std::string(name.size(), ' ') + " is released", colour, 200);
    messageBox.messageSymbol = letter;
}

void takeKey(PLAYER& player, TILE& cell)
{
    ZENT_TREMBLO(1, 10, 30, 200);
    playAtBall(player, sndZeum);
    clearCell(cell);
    openExitDoors();
    ringBurst(player, white);
    if (!holds(player.collected, 'K')) player.collected += 'K';
    skyColor = 0xFFFFFFFFu;
    starColor = 0x7FFFFFFFu;
    addPoints(player, 100 * static_cast<int64_t>(player.collected.size()));
    setMessage("You have got the KEY\r\nNow find the EXIT DOOR", std::string(44, ' '), skyColor, 240);
}

void takeDot(PLAYER& player, TILE& cell, int32_t column, int32_t row)
{
    dotSparkle(column, row, !player.collected.empty());
    ZENT_TREMBLO(1, 0, 20, 150);
    playAtBall(player, sndBeep);
    clearCell(cell);
    addPoints(player, 5);
    player.dots++;
    // NOTE: the life of every 100th dot is a gift of its own: it does not
    // count as one of the 5000-point steps.
    if (player.dots % 100 == 0) {
        showExtraLifeMessage();
        playAtBall(player, sndLife);
        player.lives = saturatingAdd(player.lives, 1);
    }
}

void takeExtraLife(PLAYER& player, TILE& cell, int32_t column, int32_t row)
{
    ZENT_TREMBLO(1, 10, 30, 200);
    clearCell(cell);
    if (holds(player.collected, 'R')) {
        ZENT_PARTICLE(static_cast<float>(column * cellSize), static_cast<float>(row * cellSize - 6), 95,
                      tilesTexture, 0.001f, 0.001f, 0.25f, 0.25f, frameRing, frameRing, 30, 0, 0, 0, 0, noGround,
                      static_cast<float>(effectRandom() * 360), 20, 0, 0, 3, 255, 0, 0, 255, 15, "");
    } else {
        dotSparkle(column, row, false);
    }
    playAtBall(player, sndLife);
    player.lives = saturatingAdd(player.lives, 1);
    addPoints(player, 50);
    showExtraLifeMessage();
}

void enterExitDoor(PLAYER& player, int32_t column)
{
    if (player.landPending != 0 || std::abs(player.x - column * cellSize) >= 6.4) return;
    ZENT_TREMBLO(1, 10, 30, 200);
    playAtBall(player, sndChpoint);
    exitReached = 1;
}

void takeCheckpoint(PLAYER& player, int32_t column, int32_t row)
{
    if (player.landPending != 0) return;
    ZENT_TREMBLO(1, 10, 10, 200);
    playAtBall(player, sndChpoint);
    // The start and the checkpoints taken before become checkpoints again.
    // NOTE: the row below the last one is the first: the map wraps.
    const int32_t columns = scannedColumns(), rows = scannedRows();
    for (int32_t c = 1; c <= columns; c++) {
        for (int32_t r = 1; r <= rows; r++) {
            TILE& old = levelMap[c][r];
            if (old.symbol != 'x') continue;
            levelMap[c][wrapMapIndex(r + 1)].faceTop = 3;
            old.symbol = '+';
            old.item = 1;
        }
    }
    TILE& cell = levelMap[column][row];
    cell.item = 0;
    cell.symbol = 'x';
    levelMap[column][wrapMapIndex(row + 1)].faceTop = 2;
    player.startX = column * cellSize;
    player.startY = GETGROUND(player.startX, roundToInt(row * cellSize + 16));
    setMessage("Checkpoint", std::string(10, ' '), player.collected.empty() ? white : 0xFF7F7F7Fu, 120);
}

}  // namespace

void addPoints(PLAYER& player, int64_t points)
{
    player.score = saturatingAdd(player.score, points);
    // NOTE: a score made with a help that makes the game easier is not a best.
    if (player.score > player.bestScore && !assistModeOn()) player.bestScore = player.score;
    // NOTE: the step count has 32 bits; a score beyond its last step (only a
    // doctored save gets there) earns no more lives.
    if (player.score / pointsPerLife > player.nextLifeAt && player.nextLifeAt < INT32_MAX) {
        showExtraLifeMessage();
        playAtBall(player, sndLife);
        player.lives = saturatingAdd(player.lives, 1);
        player.nextLifeAt++;
    }
}

void updateLevelColours(const PLAYER& player)
{
    const std::string& collected = player.collected;
    lifeItemColor = holds(collected, 'R') ? 0xFFFF1F1Fu : 0xFFFFFFFFu;
    if (!collected.empty()) hudBlend = 1;
    shadowColor = collected.size() >= 2 ? 0x7F000000u : 0xFF000000u;
    if (holds(collected, 'K')) {
        skyColor = 0xFFFFFFFFu;
        starColor = 0x7FFFFFFFu;
        return;
    }
    if (collected.empty()) return;
    int32_t red = redOf(skyColor), green = greenOf(skyColor), blue = blueOf(skyColor);
    for (char letter : collected) {
        const uint32_t colour = CHAR2COLOR(letter);
        red = std::min(255, red + redOf(colour) / 5);
        green = std::min(255, green + greenOf(colour) / 5);
        blue = std::min(255, blue + blueOf(colour) / 5);
    }
    const uint32_t alpha =
        static_cast<uint32_t>(std::clamp(roundToInt(255.0 * static_cast<double>(collected.size()) / 7), 0, 255));
    const uint32_t rgb = static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 |
                         static_cast<uint32_t>(blue);
    skyColor = alpha << 24 | rgb;
    starColor = (alpha >> 1) << 24 | rgb;
}

void releaseColours(std::string_view letters)
{
    bool released[256] = {};
    for (char letter : letters) released[static_cast<uint8_t>(lowerLetter(letter))] = true;
    const int32_t columns = scannedColumns(), rows = scannedRows();
    for (int32_t c = 1; c <= columns; c++) {
        TILE* const cells = levelMap[c];
        for (int32_t r = 1; r <= rows; r++) {
            TILE& cell = cells[r];
            if (released[static_cast<uint8_t>(cell.symbol)]) {
                cell.texture = tilesTexture;
                cell.faceTop = 1;
                cell.faceBottom = 7;
                cell.faceLeft = 7;
                cell.faceRight = 7;
                cell.faceFront = 11;
                cell.faceBack = -1;
                cell.itemFrame = -1;
                cell.solid = 1;
            } else if (cell.symbol == 'm') {
                cell.color = lifeItemColor;
            }
        }
    }
    OPTIMIZEMAP(levelMap);
}

void openExitDoors()
{
    const int32_t columns = scannedColumns(), rows = scannedRows();
    for (int32_t c = 1; c <= columns; c++) {
        TILE* const cells = levelMap[c];
        for (int32_t r = 1; r <= rows; r++) {
            TILE& cell = cells[r];
            if (cell.symbol != 'k') continue;
            cell.texture = tilesTexture;
            // A door inside a back wall keeps the wall behind it.
            cell.faceTop = cell.faceBottom = cell.faceLeft = cell.faceRight = cell.faceFront = -1;
            cell.itemFrame = frameExitDoor;
            cell.item = 1;
        }
    }
}

void takePickup(PLAYER& player)
{
    if (player.state < 0) return;
    // NOTE: the item taken, and the cell rewritten, is the one the ball
    // touches. Rounding x / 32 and y / 32 instead names the cell before it
    // in a band half a unit wide at each cell border (the touched cell rounds
    // the position to whole units first): the item there would be taken
    // again the next frame and a neighbouring cell wiped.
    const int32_t column = mapCellIndex(player.x);
    const int32_t row = mapCellIndex(player.y);
    TILE& cell = levelMap[column][row];
    if (cell.item == 0) return;
    const char symbol = cell.symbol;
    switch (symbol) {
        case 'R':
        case 'O':
        case 'Y':
        case 'G':
        case 'B':
        case 'D':
        case 'P': takeOrb(player, cell, symbol); break;
        case 'K': takeKey(player, cell); break;
        case '.': takeDot(player, cell, column, row); break;
        case 'm': takeExtraLife(player, cell, column, row); break;
        case 'k': enterExitDoor(player, column); break;
        case '+': takeCheckpoint(player, column, row); break;
        default: break;
    }
}

void debugTakeKey(PLAYER& player)
{
    if (holds(player.collected, 'K')) return;
    player.collected += 'K';
    openExitDoors();
}

void debugTakeAllColours(PLAYER& player)
{
    player.collected = std::string(colourOrbLetters) + (holds(player.collected, 'K') ? "K" : "");
    updateLevelColours(player);
    releaseColours(colourOrbLetters);
}

// level_fixture.h -- a GoogleTest fixture for the game's rules on small maps:
// loads a level from text through the real loader and sets the level's state
// back as a level start does, without a window.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/random.h"
#include "engine/graphics/particles.h"
#include "game/game_state.h"
#include "game/level_colours.h"
#include "game/level_map.h"
#include "game/media.h"
#include "game/messages.h"
#include "test_support.h"

class LevelTest : public ::testing::Test {
protected:
    static constexpr int32_t tiles = 9;   // the tile sheet's texture in these tests

    std::string folder;

    void SetUp() override
    {
        folder = makeTempDir();
        tilesTexture = tiles;
        seedGameRandom(1);
        seedEffectRandom(1);
        ZENT_CLEARPARTICLES();
        player = PLAYER{};
        player.lives = 3;
        player.heading = 1;
        for (ENEMY& enemy : enemies) enemy = ENEMY{};
        exitReached = 0;
        hudBlend = 0;
        lifeItemColor = 0xFFFFFFFFu;
        shadowColor = 0xFF000000u;
        skyColor = 0xFF000000u;
        starColor = 0x7F000000u;
        messageBox = MESSAGEBOX{};
    }

    void TearDown() override
    {
        tilesTexture = 0;
        removeTree(folder);
    }

    // Loads the level whose rows are given, one string a row.
    void load(std::initializer_list<std::string> rows)
    {
        std::string text;
        for (const std::string& row : rows) text += row + "\n";
        loadText(text);
    }

    void loadText(const std::string& text)
    {
        const std::string path = folder + "/1.map";
        writeFile(path, text);
        LOADMAP(path, levelMap, player, enemies);
    }

    // Puts the ball standing on the ground in the cell (column, row), at the
    // cell's centre column.
    void standAt(int32_t column, int32_t row)
    {
        player.x = column * cellSize;
        player.y = player.groundY = GETGROUND(player.x, row * cellSize);
        player.landPending = 0;
        player.airborne = 0;
        player.state = 0;
    }

    static TILE& cell(int32_t column, int32_t row) { return levelMap[column][row]; }

    // The particle ZENT_PARTICLE filled last.
    static const PARTICLE& lastParticle() { return particles[particleSlot]; }
};

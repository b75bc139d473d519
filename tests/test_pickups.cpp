// The item rules on small maps: orbs, the key, dots, extra lives, the exit
// door and checkpoints; points and extra lives; the level's colours; the
// debug keys that use them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/pickups.h"
#include "level_fixture.h"

namespace {

// Builds a small map from rows of text, puts the ball on an item and calls takePickup, then reads
// back what changed. The results are spread over the player, the map cells, the message box, the
// newest particle and global colours and flags such as skyColor and exitReached. Columns and rows
// count from 1, so the R of " ROK k" is cell(2, 1). A map has to be loaded before the ball is
// placed, and the ball placed before takePickup, which works from its position. Other tests call
// addPoints, updateLevelColours and the debug keys directly.
class PickupTest : public LevelTest {};

// The letter is added before the points are counted, and an item pays 100 times the new length: R
// gives 100, O adds 200 for "RO", K adds 300 for "ROK", so the score runs 100, 300, 600.
TEST_F(PickupTest, OrbsAndKeyScoreOneHundredPerLetterCollected)
{
    load({" ROK k", "######"});
    standAt(2, 1);
    takePickup(player);
    EXPECT_EQ(player.score, 100);
    EXPECT_EQ(player.collected, "R");
    EXPECT_EQ(cell(2, 1).symbol, ' ');
    EXPECT_EQ(cell(2, 1).item, 0);
    // Nothing but the orb is drawn in this cell, so the texture goes too. A cell with a back wall
    // keeps its texture, as the next test shows.
    EXPECT_EQ(cell(2, 1).texture, 0);
    EXPECT_EQ(messageBox.messageText, "RED            ");
    // Text and shade are both 15 characters long, padded with blanks, so the two layers line up:
    // the colour's name in one, the rest of the sentence in the other.
    EXPECT_EQ(messageBox.messageShade, "    is released");
    EXPECT_EQ(messageBox.messageColor, 0xFFFF0000u);
    EXPECT_EQ(messageBox.messageTimer, 200);
    // The ring grows out of the ball in the orb's colour.
    EXPECT_EQ(lastParticle().frame, 41);
    EXPECT_EQ(lastParticle().blend, 3);
    EXPECT_EQ(lastParticle().color, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(lastParticle().y, static_cast<float>(player.y - 6));

    standAt(3, 1);
    takePickup(player);
    EXPECT_EQ(player.score, 300);
    EXPECT_EQ(player.collected, "RO");

    // Until the key is taken the door's cell is no item, so takePickup cannot act on it.
    EXPECT_EQ(cell(6, 1).item, 0);
    standAt(4, 1);
    takePickup(player);
    EXPECT_EQ(player.score, 600);
    EXPECT_EQ(player.collected, "ROK");
    EXPECT_EQ(player.bestScore, 600);
    EXPECT_EQ(skyColor, 0xFFFFFFFFu);
    EXPECT_EQ(starColor, 0x7FFFFFFFu);
    EXPECT_EQ(messageBox.messageText, "You have got the KEY\r\nNow find the EXIT DOOR");
    // The blank shade matches the text's length, line break included: 20 + 2 + 22 = 44.
    EXPECT_EQ(messageBox.messageShade, std::string(44, ' '));
    EXPECT_EQ(messageBox.messageTimer, 240);
    // The door shows and can be entered.
    const TILE& door = cell(6, 1);
    EXPECT_EQ(door.item, 1);
    EXPECT_EQ(door.itemFrame, 43);
    EXPECT_EQ(door.texture, tiles);
    EXPECT_EQ(door.faceFront, -1);
    EXPECT_EQ(door.faceTop, -1);
}

// Taking an item has to remove its own picture and tint only. The cells here also carry a back
// wall, which must still be drawn afterwards, so texture and faceBack stay while itemFrame goes to
// -1.
TEST_F(PickupTest, ItemsTakenInsideABackWallLeaveTheWall)
{
    load({"''''''''", "'D.mK'k'", "########"});
    for (int32_t column : {2, 3, 4, 5}) {
        // Stops the test if the map did not put a wall behind the item, since the checks below
        // would then prove nothing.
        ASSERT_EQ(cell(column, 2).faceBack, 15) << column;
        standAt(column, 2);
        takePickup(player);
        const TILE& taken = cell(column, 2);
        EXPECT_EQ(taken.item, 0) << column;
        EXPECT_EQ(taken.texture, tiles) << column;
        EXPECT_EQ(taken.faceBack, 15) << column;
        EXPECT_EQ(taken.itemFrame, -1) << column;
        EXPECT_EQ(taken.color, 0xFFFFFFFFu) << column;   // the wall, not the orb's tint
    }
    // The dot and the extra life in columns 3 and 4 add no letter.
    EXPECT_EQ(player.collected, "DK");
    // The door opens in front of its wall.
    EXPECT_EQ(cell(7, 2).itemFrame, 43);
    EXPECT_EQ(cell(7, 2).faceBack, 15);
}

TEST_F(PickupTest, SameOrbTwiceAddsNoLetterAndScoresTheUnchangedLengthAgain)
{
    // The second R leaves the length at 1 and pays 100 again, giving 200. O makes it 2 and pays
    // 200, giving 400.
    load({" RRO", "####"});
    standAt(2, 1);
    takePickup(player);
    standAt(3, 1);
    takePickup(player);
    EXPECT_EQ(player.collected, "R");
    EXPECT_EQ(player.score, 200);
    // Every orb adds the fifths of all letters collected so far again.
    EXPECT_EQ(skyColor, 0x24660000u);
    standAt(4, 1);
    takePickup(player);
    EXPECT_EQ(player.collected, "RO");
    EXPECT_EQ(player.score, 400);
    // R adds 0x33 red, O adds 0x33 red and 0x19 green. On top of red 0x66 from the two R orbs that
    // makes 0xCC and 0x19. The alpha follows the number of letters instead: 0x24 for one, 0x49 for
    // two.
    EXPECT_EQ(skyColor, 0x49CC1900u);
    EXPECT_EQ(starColor, 0x24CC1900u);
}

// The sky's red, green and blue build on the value before the call, while its alpha is worked out
// anew from the letters: 0x24 for one, 0xFF for all seven colours. The star takes the sky's colour
// with half its alpha, rounded down, so 0x49 gives 0x24. K overrides the sum with white.
TEST_F(PickupTest, LevelColoursFollowTheLettersCollected)
{
    struct Case {
        std::string collected;
        uint32_t skyBefore;
        uint32_t sky, star, shadow, life;
        int32_t hud;
    };
    const std::vector<Case> cases = {
        {"", 0xFF000000u, 0xFF000000u, 0x7F000000u, 0xFF000000u, 0xFFFFFFFFu, 0},
        {"R", 0xFF000000u, 0x24330000u, 0x12330000u, 0xFF000000u, 0xFFFF1F1Fu, 1},
        {"O", 0xFF000000u, 0x24331900u, 0x12331900u, 0xFF000000u, 0xFFFFFFFFu, 1},
        {"RO", 0x24330000u, 0x49991900u, 0x24991900u, 0x7F000000u, 0xFFFF1F1Fu, 1},
        // Each byte stops at 255.
        {"R", 0x24F00000u, 0x24FF0000u, 0x12FF0000u, 0xFF000000u, 0xFFFF1F1Fu, 1},
        {"ROYGBDP", 0xFF000000u, 0xFFCC9E92u, 0x7FCC9E92u, 0x7F000000u, 0xFFFF1F1Fu, 1},
        {"OK", 0x49991900u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x7F000000u, 0xFFFFFFFFu, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("collected \"" + c.collected + "\"");
        // shadowColor and lifeItemColor are deliberately carried over from row to row: "O" follows
        // "R" and expects white, so the red tint has to be written back as well as set.
        hudBlend = 0;
        skyColor = c.skyBefore;
        starColor = 0x7F000000u;
        player.collected = c.collected;
        updateLevelColours(player);
        EXPECT_EQ(skyColor, c.sky);
        EXPECT_EQ(starColor, c.star);
        EXPECT_EQ(shadowColor, c.shadow);
        EXPECT_EQ(lifeItemColor, c.life);
        EXPECT_EQ(hudBlend, c.hud);
    }
}

TEST_F(PickupTest, OrbReleasesItsBlocksAsSolidGroundAndMergesTheirFaces)
{
    load({" R  rr o m", "##########"});
    EXPECT_EQ(cell(5, 1).solid, 0);
    // The dormant blocks do not carry the ball yet. The ground line is that of row 2, one unit
    // above its top: 2 * 32 - 16 - 1 = 47.
    EXPECT_EQ(GETGROUND(5 * 32, 32), 47);
    standAt(2, 1);
    takePickup(player);

    const TILE& left = cell(5, 1);
    const TILE& right = cell(6, 1);
    for (const TILE* block : {&left, &right}) {
        EXPECT_EQ(block->solid, 1);
        EXPECT_EQ(block->texture, tiles);
        EXPECT_EQ(block->faceTop, 1);
        EXPECT_EQ(block->faceFront, 11);
        EXPECT_EQ(block->faceBack, -1);
        EXPECT_EQ(block->itemFrame, -1);
        EXPECT_EQ(block->color, 0xFFFF0000u);
        EXPECT_EQ(block->faceBottom, -1);   // sits on the ground below
    }
    // The faces between the two blocks and between them and the ground are gone.
    EXPECT_EQ(left.faceLeft, 7);
    EXPECT_EQ(left.faceRight, -1);
    EXPECT_EQ(right.faceLeft, -1);
    EXPECT_EQ(right.faceRight, 7);
    // The ground's top is covered by the released block, so its face is dropped as well; the merge
    // reaches cells that were not released.
    EXPECT_EQ(cell(5, 2).faceTop, -1);
    // The block in row 1 is now the ground: 1 * 32 - 16 - 1 = 15.
    EXPECT_EQ(GETGROUND(5 * 32, 32), 15);
    // Other colours stay dormant; extra lives take the red tint.
    EXPECT_EQ(cell(8, 1).solid, 0);
    EXPECT_EQ(cell(8, 1).faceFront, 18);
    EXPECT_EQ(cell(10, 1).color, 0xFFFF1F1Fu);
}

// nextLifeAt counts the 5000-point steps already paid out, and a call pays one at most. Going from
// 4990 to 10010 passes two steps but gives one life; the following call, for a mere 5 points,
// gives the other.
TEST_F(PickupTest, PointsGiveOneExtraLifePerFiveThousandAtMostOneACall)
{
    player.score = 4990;
    player.bestScore = 4990;
    addPoints(player, 5020);
    EXPECT_EQ(player.score, 10010);
    EXPECT_EQ(player.bestScore, 10010);
    EXPECT_EQ(player.lives, 4);
    EXPECT_EQ(player.nextLifeAt, 1);
    EXPECT_EQ(messageBox.messageText, "1UP");
    EXPECT_EQ(messageBox.messageShade, "   ");
    EXPECT_EQ(messageBox.messageColor, 0xFFFFFFFFu);
    EXPECT_EQ(messageBox.messageTimer, 120);
    // The second step is given at the next event that scores, then no more.
    addPoints(player, 5);
    EXPECT_EQ(player.lives, 5);
    EXPECT_EQ(player.nextLifeAt, 2);
    addPoints(player, 5);
    EXPECT_EQ(player.lives, 5);

    // A continued game may score below its best.
    player = PLAYER{};
    player.lives = 1;
    player.bestScore = 20000;
    // Five more points make exactly 5000, which is enough for the step. The best score is higher
    // already and must not be pulled down to the current one.
    player.score = 4995;
    addPoints(player, 5);
    EXPECT_EQ(player.bestScore, 20000);
    EXPECT_EQ(player.lives, 2);
    EXPECT_EQ(player.nextLifeAt, 1);
}

// Lives for dots and lives for points are counted apart. A dot is worth 5 points, so the 99th
// brings 4990 to 4995 and gives nothing, while the 100th reaches both limits at once.
TEST_F(PickupTest, EveryHundredthDotGivesALifeOfItsOwn)
{
    load({" ...", "####"});
    player.dots = 98;
    player.score = 4990;
    standAt(2, 1);
    takePickup(player);
    EXPECT_EQ(player.dots, 99);
    EXPECT_EQ(player.score, 4995);
    EXPECT_EQ(player.lives, 3);
    EXPECT_EQ(cell(2, 1).symbol, ' ');
    // The sparkle where the dot was: small and plain before any colour.
    EXPECT_FLOAT_EQ(lastParticle().x, 64);
    // Six units above the centre line of row 1, which lies at 1 * 32 = 32.
    EXPECT_FLOAT_EQ(lastParticle().y, 26);
    EXPECT_EQ(lastParticle().life, 16);
    EXPECT_EQ(lastParticle().blend, 1);
    EXPECT_FLOAT_EQ(lastParticle().fade, 0);

    // The 100th dot reaches 5000 points too: two lives, only one of them a step.
    player.collected = "G";
    standAt(3, 1);
    takePickup(player);
    EXPECT_EQ(player.dots, 100);
    EXPECT_EQ(player.lives, 5);
    EXPECT_EQ(player.nextLifeAt, 1);
    EXPECT_EQ(lastParticle().life, 24);
    EXPECT_EQ(lastParticle().blend, 3);
    EXPECT_FLOAT_EQ(lastParticle().fade, 15);

    player.dots = 199;
    standAt(4, 1);
    takePickup(player);
    EXPECT_EQ(player.lives, 6);
    // The 200th dot brings the score to 5005, short of the next step, so this life leaves
    // nextLifeAt alone.
    EXPECT_EQ(player.nextLifeAt, 1);
    EXPECT_EQ(messageBox.messageText, "1UP");
}

TEST_F(PickupTest, ExtraLifeAddsALifeAndFiftyPoints)
{
    load({" mm", "###"});
    standAt(2, 1);
    takePickup(player);
    EXPECT_EQ(player.lives, 4);
    EXPECT_EQ(player.score, 50);
    EXPECT_EQ(player.nextLifeAt, 0);
    EXPECT_EQ(messageBox.messageText, "1UP");
    EXPECT_EQ(cell(2, 1).item, 0);
    // The mask leaves out the alpha byte, so the check holds for the colour alone. Further down
    // the burst is pure red, not the paler 0xFF1F1F that tints the item itself.
    EXPECT_EQ(lastParticle().color & 0xFFFFFFu, 0xFFFFFFu);
    // Once red is collected the burst is red.
    player.collected = "R";
    standAt(3, 1);
    takePickup(player);
    EXPECT_EQ(player.lives, 5);
    EXPECT_EQ(lastParticle().color & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(lastParticle().blend, 3);
    EXPECT_EQ(lastParticle().life, 30);
}

// The door's centre is at its column times 32. An offset of 6.3 to either side still enters and
// 6.4 does not; at the centre itself a ball with landPending set is refused.
TEST_F(PickupTest, ExitDoorOnlyWithinSixPointFourUnitsAndStanding)
{
    load({" K k", "####"});
    standAt(4, 1);
    takePickup(player);   // the hidden door is no item yet
    EXPECT_EQ(exitReached, 0);
    standAt(2, 1);
    takePickup(player);

    struct Case {
        double dx;
        int32_t landPending;
        int32_t reached;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{6.3, 0, 1}, Case{-6.3, 0, 1}, Case{6.4, 0, 0}, Case{-6.4, 0, 0},
                          Case{0, 1, 0}}) {
        SCOPED_TRACE("dx " + std::to_string(c.dx) + " landPending " + std::to_string(c.landPending));
        // Cleared for each case, or a 1 left by the case before could pass for this one's result.
        exitReached = 0;
        standAt(4, 1);
        player.x += c.dx;
        player.landPending = c.landPending;
        takePickup(player);
        EXPECT_EQ(exitReached, c.reached);
        EXPECT_EQ(cell(4, 1).item, 1);   // the door stays
    }
}

// One checkpoint is active at a time. Taking one turns its '+' into 'x' and makes it no item, and
// turns the former 'x' back into a '+' that can be taken. The block below shows the same state in
// faceTop: 2 for the active one, 3 for the others.
TEST_F(PickupTest, CheckpointTakenStandingRestoresTheOlderOnes)
{
    load({" x  +", "#####"});
    ASSERT_EQ(player.startX, 64);
    standAt(5, 1);
    player.landPending = 1;   // in the air
    takePickup(player);
    EXPECT_EQ(cell(5, 1).symbol, '+');
    EXPECT_EQ(player.startX, 64);

    standAt(5, 1);
    takePickup(player);
    EXPECT_EQ(player.startX, 160);
    // The ball's height when standing on row 2: 2 * 32 - 16 - 1.
    EXPECT_EQ(player.startY, 47);
    EXPECT_EQ(cell(5, 1).symbol, 'x');
    EXPECT_EQ(cell(5, 1).item, 0);
    EXPECT_EQ(cell(5, 2).faceTop, 2);
    EXPECT_EQ(cell(2, 1).symbol, '+');
    EXPECT_EQ(cell(2, 1).item, 1);
    EXPECT_EQ(cell(2, 2).faceTop, 3);
    EXPECT_EQ(messageBox.messageText, "Checkpoint");
    EXPECT_EQ(messageBox.messageShade, std::string(10, ' '));
    EXPECT_EQ(messageBox.messageColor, 0xFFFFFFFFu);

    // The start can be taken again; with a colour collected the message is grey.
    player.collected = "B";
    standAt(2, 1);
    takePickup(player);
    EXPECT_EQ(player.startX, 64);
    EXPECT_EQ(cell(5, 1).symbol, '+');
    EXPECT_EQ(cell(5, 2).faceTop, 3);
    EXPECT_EQ(cell(2, 2).faceTop, 2);
    EXPECT_EQ(messageBox.messageColor, 0xFF7F7F7Fu);
}

// The marking goes to the row below the checkpoint. Below row 1000 that is row 1, since the world
// wraps around, so the row index has to wrap before the cell is written.
TEST_F(PickupTest, CheckpointOnTheLastRowMarksTheFirstRowBelowIt)
{
    // 999 line breaks: the map's 1000 rows, a checkpoint on the last.
    std::string text = "#\n";
    for (int row = 2; row < mapSize; row++) text += "\n";
    text += " +";
    loadText(text);
    ASSERT_EQ(mapHeight, mapSize);
    player.x = 64;
    // This gives 31999, one unit above the centre of row 1000, which still rounds to that row.
    // landPending is 0 below because a checkpoint needs a standing ball.
    player.y = player.groundY = mapSize * cellSize - 1;
    player.state = 0;
    player.landPending = 0;
    takePickup(player);
    EXPECT_EQ(cell(2, mapSize).symbol, 'x');
    EXPECT_EQ(cell(2, 1).faceTop, 2);
}

// Cells are centred on multiples of 32, so the key at (3, 2) covers 80 to 112 across and 48 to 80
// down. At y 47.5, y / 32 is 1.48 and rounds to row 1; at x 79.5, x / 32 is 2.48 and rounds to
// column 2. The item cleared must be the one touched, not the one in the rounded cell.
TEST_F(PickupTest, ItemAtACellBorderIsTakenOnceAndItsNeighboursKept)
{
    // Half a unit before a border the ball touches the next cell, while
    // x / 32 and y / 32 still round to the cell before it.
    struct Case {
        const char* what;
        double x, y;
        int32_t neighbourColumn, neighbourRow;
        char neighbour;
    };
    for (const Case& c : {Case{"falling onto the key", 96, 47.5, 3, 1, '\''},
                          Case{"rolling onto the key", 79.5, 51, 2, 2, '.'}}) {
        SCOPED_TRACE(c.what);
        load({"  '", " .K", "###"});
        player.score = 0;
        player.collected = "";
        player.x = c.x;
        player.y = c.y;
        player.groundY = 79;
        player.state = 0;
        player.landPending = 1;
        takePickup(player);
        // A dot taken along with the key would make this 105.
        EXPECT_EQ(player.score, 100);
        EXPECT_EQ(cell(3, 2).item, 0);
        EXPECT_EQ(cell(c.neighbourColumn, c.neighbourRow).symbol, c.neighbour);
        EXPECT_EQ(cell(c.neighbourColumn, c.neighbourRow).texture, tiles);
        // Four units on, the falling ball's own cell is the key's, which must not pay a second
        // time.
        player.y = c.y + 4;
        takePickup(player);
        EXPECT_EQ(player.score, 100);
    }
}

// The states are those of the ball's move: -3 just hit, -2 blinking, -1 on the way back to the
// checkpoint, -99 free flight. The state is written after standAt so that takePickup sees this
// value.
TEST_F(PickupTest, NothingIsTakenWhileTheBallIsOutOfPlay)
{
    load({" R.", "###"});
    for (int32_t state : {-1, -2, -3, -99}) {
        standAt(2, 1);
        player.state = state;
        takePickup(player);
        standAt(3, 1);
        player.state = state;
        takePickup(player);
    }
    EXPECT_EQ(player.score, 0);
    EXPECT_EQ(cell(2, 1).item, 1);
    EXPECT_EQ(cell(3, 1).item, 1);
}

TEST_F(PickupTest, DebugKeysOpenTheDoorsAndReleaseEveryColour)
{
    load({" k r d m", "########"});
    debugTakeKey(player);
    // The second press must not add another K.
    debugTakeKey(player);
    EXPECT_EQ(player.collected, "K");
    EXPECT_EQ(cell(2, 1).item, 1);
    EXPECT_EQ(player.score, 0);

    debugTakeAllColours(player);
    // The colours are put before the K although it was collected first, and no letter appears
    // twice.
    EXPECT_EQ(player.collected, "ROYGBDPK");
    EXPECT_EQ(skyColor, 0xFFFFFFFFu);
    EXPECT_EQ(cell(4, 1).solid, 1);
    EXPECT_EQ(cell(6, 1).solid, 1);
    EXPECT_EQ(cell(8, 1).color, 0xFFFF1F1Fu);
    EXPECT_EQ(hudBlend, 1);

    load({" r", "##"});
    player.collected = "";
    skyColor = 0xFF000000u;
    debugTakeAllColours(player);
    EXPECT_EQ(player.collected, "ROYGBDP");
    // The same sky as one updateLevelColours call gives for all seven letters from black. Updating
    // once per letter would add the red of R seven times over.
    EXPECT_EQ(skyColor, 0xFFCC9E92u);
    EXPECT_EQ(cell(2, 1).solid, 1);
}

}  // namespace

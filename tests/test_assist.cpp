// The player's helps without a window: reading them from the settings, the
// clock that slows the rules, a ball that spikes, spike balls and enemies
// do not hurt, lives without end, the best score left alone, the colours'
// shapes on orbs and blocks, and the sky that changes colour slowly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/sprites.h"
#include "game/assist.h"
#include "game/game_state.h"
#include "game/level_loop.h"
#include "game/level_map.h"
#include "game/level_play.h"
#include "game/map_drawing.h"
#include "game/options.h"
#include "game/media.h"
#include "game/pickups.h"
#include "game/player.h"
#include "test_support.h"

namespace {

// The helps live in the global `assist`, which the rules read while a level runs. It is put back
// to its defaults both before and after each test, so a help switched on by one test is not still
// in force in the next.
class Assist : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override
    {
        folder = makeTempDir();
        assist = ASSISTOPTIONS{};
    }
    void TearDown() override
    {
        assist = ASSISTOPTIONS{};
        removeTree(folder);
    }

    // A level from its rows, started as a recorded play starts it.
    void startLevel(std::initializer_list<std::string> rows)
    {
        // The level goes through a real map file because `startLevelPlay` takes a path. The name
        // is the same each time, so a second level within one test overwrites the first, and the
        // play starts afresh from the new rows.
        std::string text;
        for (const std::string& row : rows) text += row + "\n";
        const std::string path = folder + "/1.map";
        writeFile(path, text);
        startLevelPlay(path);
    }

    // The outcome of one play, copied out of the globals. A test can then start another level,
    // which overwrites `player`, and still compare the two plays.
    struct Run {
        bool hurt = false;        // the ball was hit at some frame
        int32_t doorFrame = 0;    // 0 when the door was not reached
        int32_t lives = 0;
    };
    // Holds right (and the jump button where asked) for up to `frames` frames.
    static Run holdRight(int32_t frames, int32_t jumpFrom = -1)
    {
        Run run;
        // The loop ends early at the door or at the end of the game, so `frames` is only an upper
        // limit for a ball that gets stuck or keeps rolling.
        for (int32_t i = 0; i < frames && !exitReached && !gameOver; i++) {
            LevelInput input;
            input.axisX = 1;
            // The button is 1 in the frame it goes down and 2 while it stays down. With `jumpFrom`
            // 20, frames 0 to 19 send no button, frame 20 sends 1 and every later frame 2; with -1
            // the ball never jumps.
            if (jumpFrom >= 0 && i >= jumpFrom) input.jumpButton = i == jumpFrom ? 1 : 2;
            updateLevelFrame(input);
            // A negative state means the ball has been hit. The state may have recovered by the
            // last frame, so a hit is remembered from whichever frame showed it.
            run.hurt = run.hurt || player.state < 0;
        }
        run.doorFrame = exitReached ? levelFrames : 0;
        run.lives = player.lives;
        return run;
    }
};

TEST_F(Assist, OptionsReadFromTheSettingsText)
{
    // The expected values stand in the order colour symbols, game speed, invulnerability,
    // unlimited lives, less flashing; `{}` keeps the defaults of the type. The speed is rounded
    // down to a multiple of ten and kept within 50 to 100, so 87 gives 80, 10 gives 50 and 250
    // gives 100.
    struct Case {
        const char* what;
        const char* settings;
        ASSISTOPTIONS expected;
    } cases[] = {
        {"nothing given: all off, full speed", "", {}},
        {"every key on", "[CONFIG]\ncolorsymbols=on\ngamespeed=50\ninvulnerability=on\nunlimitedlives=1\nlessflashing=true\n",
         {1, 50, 1, 1, 1}},
        {"words in capitals and blanks", "[config]\nColorSymbols=ON\ngamespeed= 70 %\n", {1, 70, 0, 0, 0}},
        {"explicitly off", "[CONFIG]\ncolorsymbols=off\ninvulnerability=0\nunlimitedlives=false\n", {}},
        {"a speed between steps goes down to its step", "[CONFIG]\ngamespeed=87\n", {0, 80, 0, 0, 0}},
        {"a speed below the slowest", "[CONFIG]\ngamespeed=10\n", {0, 50, 0, 0, 0}},
        {"a speed above full", "[CONFIG]\ngamespeed=250\n", {0, 100, 0, 0, 0}},
        {"a speed that is not a number", "[CONFIG]\ngamespeed=slow\n", {0, 100, 0, 0, 0}},
        {"an unknown word is off", "[CONFIG]\ncolorsymbols=maybe\n", {}},
        {"keys of another section", "[PLAYER1]\ncolorsymbols=on\ngamespeed=50\n", {}},
    };
    for (const Case& c : cases) {
        const ASSISTOPTIONS got = assistOptionsFrom(c.settings);
        EXPECT_EQ(got.colorSymbols, c.expected.colorSymbols) << c.what;
        EXPECT_EQ(got.gameSpeed, c.expected.gameSpeed) << c.what;
        EXPECT_EQ(got.invulnerable, c.expected.invulnerable) << c.what;
        EXPECT_EQ(got.unlimitedLives, c.expected.unlimitedLives) << c.what;
        EXPECT_EQ(got.lessFlashing, c.expected.lessFlashing) << c.what;
    }
}

TEST_F(Assist, OptionsReadBackFromTheConfigurationFile)
{
    // What one start writes, the next start reads: every key from vokri.conf,
    // beside the other settings of a hand-written file.
    const std::string saved = configPath;
    // `readAssistOptions` takes its text from the file named by this global. The fixture does not
    // restore it, so the test keeps the old path and puts it back at its end.
    configPath = folder + "/vokri.conf";
    writeFile(configPath, "# my settings\n[CONFIG]\nfullscreen=off\ncolorsymbols=on\ngamespeed=60\n"
                          "invulnerability=on\nunlimitedlives=on\nlessflashing=on\n");
    readAssistOptions();
    EXPECT_EQ(assist.colorSymbols, 1);
    EXPECT_EQ(assist.gameSpeed, 60);
    EXPECT_EQ(assist.invulnerable, 1);
    EXPECT_EQ(assist.unlimitedLives, 1);
    EXPECT_EQ(assist.lessFlashing, 1);
    EXPECT_TRUE(assistModeOn());

    writeFile(configPath, "[CONFIG]\ncolorsymbols=on\nlessflashing=on\n");
    // The second file leaves out three of the keys. Reading it must bring those helps back to
    // their defaults, not leave the 60 % and the two switches of the first file in force.
    readAssistOptions();
    EXPECT_EQ(assist.gameSpeed, 100);
    EXPECT_FALSE(assistModeOn()) << "shapes and steady light make nothing easier";
    configPath = saved;
}

TEST_F(Assist, OptionsPageChangesTheHelpsAndTheNextStartReadsThem)
{
    const std::string saved = configPath;
    configPath = folder + "/vokri.conf";
    writeFile(configPath, "# mine\n[CONFIG]\nmusicvolume=4\n");
    // The steps build on each other: the speed starts at 100 from `SetUp`, so two steps of -1 show
    // 90 % and then 80 %. A switch goes from off to on with a step of 1.
    struct Step {
        const char* label;
        int32_t step;
        std::string shown;
    } steps[] = {
        {"Colour symbols", 1, "On"}, {"Game speed", -1, "90 %"}, {"Game speed", -1, "80 %"},
        {"Invulnerability", 1, "On"}, {"Unlimited lives", 1, "On"}, {"Less flashing", 1, "On"},
    };
    for (const Step& s : steps) {
        const OptionEntry* found = nullptr;
        for (const OptionEntry& entry : optionEntries(OptionPage::Game)) {
            if (entry.label == s.label) found = &entry;
        }
        ASSERT_NE(found, nullptr) << s.label;
        EXPECT_TRUE(stepOption(*found, s.step)) << s.label;
        EXPECT_EQ(optionValueLabel(*found), s.shown) << s.label;
    }
    // In force at once.
    EXPECT_EQ(assist.colorSymbols, 1);
    EXPECT_EQ(assist.gameSpeed, 80);
    EXPECT_TRUE(assistModeOn());
    // Kept: the next start reads the same from the file.
    const std::string written = readFile(configPath);
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix: the player's own comment and the section line must still head the file after the
    // options were saved into it.
    EXPECT_EQ(written.rfind("# mine\n[CONFIG]\n", 0), 0u) << written;
    EXPECT_NE(written.find("\nmusicvolume=4\n"), std::string::npos) << written;
    // Memory is cleared first, so the values checked below can have come only from the file.
    assist = ASSISTOPTIONS{};
    readAssistOptions();
    EXPECT_EQ(assist.colorSymbols, 1);
    EXPECT_EQ(assist.gameSpeed, 80);
    EXPECT_EQ(assist.invulnerable, 1);
    EXPECT_EQ(assist.unlimitedLives, 1);
    EXPECT_EQ(assist.lessFlashing, 1);
    configPath = saved;
}

TEST_F(Assist, RuleStepsFollowTheGameSpeed)
{
    for (int32_t speed = 50; speed <= 100; speed += 10) {
        // `credit` carries the unused share of a rule step from one drawn frame to the next, so it
        // must live outside the frame loop. At 70 % the 60 frames give 42 steps; at 50 % the first
        // frame has none and the second has one.
        int32_t credit = 0, steps = 0;
        std::string pattern;
        for (int32_t frame = 0; frame < 60; frame++) {
            const int32_t due = ruleStepsDue(credit, speed);
            ASSERT_LE(due, 1) << "never two steps in one drawn frame";
            steps += due;
            if (frame < 10) pattern += static_cast<char>('0' + due);
        }
        EXPECT_EQ(steps, 60 * speed / 100) << speed << " %: " << pattern;
        if (speed == 50) {
            EXPECT_EQ(pattern, "0101010101");
        } else if (speed == 100) {
            EXPECT_EQ(pattern, "1111111111");
        }
    }
}

TEST_F(Assist, APressBetweenRuleStepsReachesTheNextStep)
{
    HeldInput held;
    LevelInput press;
    press.jumpButton = 1;
    LevelInput up;
    // Pressed and let go within a drawn frame that has no rule step.
    inputForStep(held, press, 0);
    // `up` has no button down, so the 1 seen here can come only from the press kept in `held`. The
    // step that receives it also uses it up, which is why the next one gets 0.
    EXPECT_EQ(inputForStep(held, up, 1).jumpButton, 1);
    EXPECT_EQ(inputForStep(held, up, 1).jumpButton, 0) << "one press, once";
    // Pressed and held on: the step sees the press, then the hold.
    LevelInput hold;
    hold.jumpButton = 2;
    inputForStep(held, press, 0);
    // The press kept from the frame without a step wins over the 2 of the current input. Otherwise
    // the rules would see a hold that never began, and code waiting for a 1 would miss the jump.
    EXPECT_EQ(inputForStep(held, hold, 1).jumpButton, 1);
    EXPECT_EQ(inputForStep(held, hold, 1).jumpButton, 2);
}

TEST_F(Assist, InvulnerableBallGoesOnPastWhatWouldHurtIt)
{
    // Each level ends the play in a hit unless nothing hurts the ball; past
    // the danger lie the key and the door.
    struct Case {
        const char* what;
        std::initializer_list<std::string> rows;
        // The frame at which the jump begins, or -1 for none. The ceiling spikes and the spike
        // ball hang above the ball's row, so those two levels need a jump to reach the danger; the
        // others put it in the ball's way along the floor.
        int32_t jumpFrom;
    } cases[] = {
        {"floor spikes", {"#############", "#           #", "#x      K  k#", "###MMM#######"}, -1},
        {"spikes in the ceiling", {"#############", "# WWWWWWW   #", "#x      K  k#", "#############"}, 20},
        {"a spike ball", {"#############", "#   *       #", "#x      K  k#", "#############"}, 20},
        {"a bouncer", {"#############", "#           #", "#x     S K k#", "#############"}, -1},
        {"a walker", {"#############", "#           #", "#x    e  K k#", "#############"}, -1},
    };
    // Each level is played twice with the same input. The first play shows that the danger really
    // is met, without which the second would pass even if the help did nothing.
    for (const Case& c : cases) {
        assist.invulnerable = 0;
        startLevel(c.rows);
        const int32_t lives = player.lives;
        const Run hurt = holdRight(600, c.jumpFrom);
        EXPECT_TRUE(hurt.hurt) << c.what << ": the play must end in a hit without the help";
        EXPECT_LT(hurt.lives, lives) << c.what;

        assist.invulnerable = 1;
        startLevel(c.rows);
        const Run unhurt = holdRight(600, c.jumpFrom);
        EXPECT_FALSE(unhurt.hurt) << c.what;
        EXPECT_GT(unhurt.doorFrame, 0) << c.what << ": the ball goes on to the door";
        EXPECT_EQ(unhurt.lives, lives) << c.what;
    }
}

TEST_F(Assist, InvulnerableBallRestsOnSpikes)
{
    // Spikes become plain blocks: the ball rolls onto them and stays there.
    assist.invulnerable = 1;
    startLevel({"##########", "#        #", "#x       #", "###MM#####"});
    // Twenty frames to the right carry the ball from its start onto the two spike tiles; after
    // that no key is held, so it has to come to rest there by itself.
    const Run run = holdRight(20);
    EXPECT_FALSE(run.hurt);
    int32_t standing = 0;
    for (int32_t i = 0; i < 120; i++) {
        updateLevelFrame(LevelInput{});
        standing += player.y == player.groundY && player.state == 0;
    }
    // Not all 120 frames need to count, which leaves room for the ball to settle. The tile one
    // unit below it is then looked up, since standing still on the plain floor beside the spikes
    // would prove nothing.
    EXPECT_GT(standing, 100);
    EXPECT_TRUE(GETTILE(player.x, player.y + 1).spikeTop) << "on the spikes, x " << player.x;
}

TEST_F(Assist, UnlimitedLivesCostNothing)
{
    startLevel({"#############", "#           #", "#x      K  k#", "###MMM#######"});
    const int32_t lives = player.lives;
    assist.unlimitedLives = 1;
    const Run run = holdRight(600);
    // The hit has to happen, or the unchanged number of lives below would say nothing about the
    // help.
    EXPECT_TRUE(run.hurt);
    EXPECT_EQ(player.lives, lives) << "a hit costs no life";
    restartPenalty();
    EXPECT_EQ(player.lives, lives) << "a restart costs no life";
    EXPECT_EQ(gameOver, 0);

    assist.unlimitedLives = 0;
    // The same penalty with the help off takes exactly one life, so it was the help that held it
    // back above.
    restartPenalty();
    EXPECT_EQ(player.lives, lives - 1);
}

TEST_F(Assist, BestScoreKeptWhileAHelpIsOn)
{
    struct Case {
        const char* what;
        ASSISTOPTIONS options;
        // The best score expected after 200 points are added to 900. The sum of 1100 beats the old
        // best of 1000, so the record rises to 1100 unless a help that makes the game easier is
        // on, and then stays at 1000.
        int64_t best;
    } cases[] = {
        {"no help", {}, 1100},
        {"symbols and steady light only", {1, 100, 0, 0, 1}, 1100},
        {"slower game", {0, 90, 0, 0, 0}, 1000},
        {"invulnerability", {0, 100, 1, 0, 0}, 1000},
        {"unlimited lives", {0, 100, 0, 1, 0}, 1000},
    };
    for (const Case& c : cases) {
        assist = c.options;
        player = PLAYER{};
        player.score = 900;
        player.bestScore = 1000;
        addPoints(player, 200);
        EXPECT_EQ(player.score, 1100) << c.what;
        EXPECT_EQ(player.bestScore, c.best) << c.what;
    }
}

TEST_F(Assist, ColourShapesOnOrbsAndBlocks)
{
    tilesTexture = 9;
    // `levelMap` counts columns and rows from 1, so the `R` at index 3 of the middle row is column
    // 4 of row 2. `r`, `g` and `Y` follow in columns 5 to 7, and `R` and `r` share one shape.
    startLevel({"#########", "#x RrgY #", "#########"});
    // Green is released: its block is solid ground, still green's.
    levelMap[6][2].solid = 1;
    struct Case {
        int32_t column;
        int32_t frame;   // -1: no shape
    } cases[] = {{1, -1}, {2, -1}, {3, -1}, {4, 48}, {5, 48}, {6, 51}, {7, 50}};
    for (const Case& c : cases) {
        const TILE& tile = levelMap[c.column][2];
        // The same tile is built twice, with and without shapes. Comparing the two counts shows
        // that switching the shapes on adds the shape and neither drops nor doubles another part.
        BlockParts with, without;
        blockParts(0, 0, 0, tile, c.column, 0, 0xFF000000u, with, true);
        blockParts(0, 0, 0, tile, c.column, 0, 0xFF000000u, without, false);
        int32_t shapes = 0;
        for (int32_t i = 0; i < with.count; i++) {
            if (with.part[i].kind != BlockPart::Symbol) continue;
            shapes++;
            EXPECT_EQ(with.part[i].frame, c.frame) << "column " << c.column;
            EXPECT_EQ(with.part[i].color, 0xFFFFFFFFu) << "drawn untinted";
            EXPECT_EQ(i, with.count - 1) << "drawn last, over the orb or the front";
            // In front of what it marks.
            EXPECT_LT(with.part[i].corners[0][2], tile.itemFrame != -1 ? 101.0f : 100.0f - tile.depth / 2.0f);
        }
        EXPECT_EQ(shapes, c.frame == -1 ? 0 : 1) << "column " << c.column;
        EXPECT_EQ(with.count, without.count + shapes) << "column " << c.column;
    }
    tilesTexture = 0;
}

TEST_F(Assist, LessFlashingMakesTheRingFaintAndTheBallSteady)
{
    struct Case {
        int32_t lessFlashing;
        uint32_t ringAlpha;
        float ringFade;
        bool steady;   // the hit ball is drawn in every frame of its blinking
    } cases[] = {{0, 255, 7, false}, {1, 60, 2, true}};
    for (const Case& c : cases) {
        assist.lessFlashing = c.lessFlashing;
        startLevel({"#######", "#x R  #", "#######"});
        // The orb stands at index 3 of its row, which is column 4, so this puts the ball on it
        // without playing the way there.
        player.x = 4 * cellSize;
        // With no older particles about, the slot read after the pickup holds the ring that the
        // pickup made.
        ZENT_CLEARPARTICLES();
        takePickup(player);
        const PARTICLE& ring = particles[particleSlot];
        EXPECT_EQ(ring.color >> 24, c.ringAlpha) << "less flashing " << c.lessFlashing;
        EXPECT_EQ(ring.fade, c.ringFade) << "less flashing " << c.lessFlashing;

        // The ball after a hit: blinking, or shown all the time half seen through.
        player.state = -2;
        player.animCount = 0;
        int32_t shown = 0;
        for (int32_t i = 0; i < 60; i++) {
            MOVEPLAYER(player);
            // The sprite table is emptied before each drawing. Otherwise a sprite left from an
            // earlier frame would count as the ball being shown, and the blinking could not be
            // seen.
            createSpriteTable();
            DRAWPLAYER(player);
            shown += spriteCount > 0;
        }
        if (c.steady) {
            EXPECT_EQ(shown, 60);
        } else {
            EXPECT_LT(shown, 45) << "blinks several times a second";
        }
    }
}

TEST_F(Assist, SkyColourEasesInSteps)
{
    // Each of the four bytes moves towards its target by at most the step and stops there. In the
    // second case FF drops by 6 to F9 and 10 to 0A, while 20 and 30 are less than 6 away from 1F
    // and 35 and land on them.
    EXPECT_EQ(easeColour(0xFF000000u, 0xFFFFFFFFu, 6), 0xFF060606u);
    EXPECT_EQ(easeColour(0xFF102030u, 0x24001F35u, 6), 0xF90A1F35u);
    uint32_t shown = 0xFF000000u;
    int32_t frames = 0;
    while (shown != 0x24FF8040u && frames < 100) {
        shown = easeColour(shown, 0x24FF8040u, skyEaseStep);
        frames++;
    }
    // The byte with the longest way decides the time, here red from 0 to 255. The division rounds
    // up because the last, shorter step also takes a frame: a step of 6 would need 43.
    EXPECT_EQ(frames, (255 + skyEaseStep - 1) / skyEaseStep) << "black to the sky in under a second";
}

}  // namespace

// front_end.cpp -- the game's outer flow around the level loop.
//
// Depends on the engine's start and end, fades, menus, boxes, text, quads,
// particles, input, music and sounds, rumble and frame sync; on the media,
// the save file, the hidden modes and the level loop.
#include "game/front_end.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/audio/music.h"
#include "engine/audio/sound_effects.h"
#include "engine/core/build_info.h"
#include "engine/core/desktop.h"
#include "engine/core/engine_state.h"
#include "engine/core/file_utils.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/log.h"
#include "engine/core/shutdown.h"
#include "engine/core/startup.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/text.h"
#include "engine/input/input_polling.h"
#include "engine/input/rumble.h"
#include "engine/platform/system.h"
#include "engine/platform/window.h"
#include "engine/screens/fades.h"
#include "engine/screens/menus.h"
#include "game/assist.h"
#include "game/game_state.h"
#include "game/hidden_modes.h"
#include "game/how_to_play.h"
#include "game/level_loop.h"
#include "game/level_set.h"
#include "game/media.h"
#include "game/options_screen.h"
#include "game/records_screen.h"
#include "game/save_file.h"
#include "game/screen_text.h"

// Takes the program from engine start to exit: the engine comes up, the credits show until the
// media are loaded, and then an endless loop runs the title, an optional level select, a game and,
// if it was finished, the ending. The title returns to that loop when a new or continued game is
// chosen, and hands the choice over in saveData.continueRequested. Its menu is one comma-separated
// string, and the number the menu returns is turned back into an action through the item's name.
// The level editor and custom levels are function pointers that must be set before the title
// builds its menu.
const char* const gameTitle = "VOKRI - a game by the vokri developers";

int32_t endingOpen = 0;

namespace {

constexpr uint32_t white = 0xFFFFFFFFu;
constexpr int32_t keyEscape = 1;
constexpr const char* lineBreak = "\r\n";

// Null means the menu leaves the item out. runTitle relies on that and calls these two pointers
// without a test of its own.
void (*titleLevelEditor)() = nullptr;
void (*titleCustomLevels)() = nullptr;

const char* const titleMusic = "/music/Quorvane/0014-gm_hero.ogg";

// The credits: the game's makers, then the music's.
const char* const creditsText =
    "VOKRI\r\n"
    "a game by the vokri developers\r\n"
    " \r\n"
    "Music by Quorvane\r\n"
    "written for this game";

// The title's small print: who made it, where to find it, which build.
const char* const authorshipLine = "a game by the vokri developers";
const char* const homeLine = "made with the ZENT engine";
const char* const moreGamesLine = "More games from the vokri developers are on their way!";

// The letters of the short title and of the ending's greeting, each drawn as
// its own line with the letter at its place and blanks elsewhere, so that
// every letter can have its colour and all stay centred together.
std::string letterAt(const std::string& word, size_t index, size_t width, size_t position)
{
    // The caller must keep position below width and index below the word's length, since neither
    // is checked here.
    std::string line(width, ' ');
    line[position] = word[index];
    return line;
}

void printCentred(float x, float y, const std::string& text, float scale, int32_t blend, uint32_t colour)
{
    ZENT_PRINT(x, y, 0, text, scale, scale, 1, blend, colour, -1, 0, 0);
}

void titlePicture(int32_t frame, float y, float angle, float zoomX, float zoomY, int32_t blend, uint32_t colour)
{
    ZENT_RENDER(0, y, 0, 0, 0, titleTexture, frame, angle, zoomX, zoomY, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, blend, 0,
                colour, 0);
}

void startMusic(const std::string& file)
{
    ZENT_LOADMUSIC(platformExecutableDir() + file);
    ZENT_PLAYMUSIC(-1);
}

bool anyStartInput()
{
    // Escape counts as a start input too: on the title it opens the menu and does not quit.
    return ZENT_PAUSEBUTTON(1) != 0 || windowKeyHeld(keyEscape) || ZENT_BUTTON(1, -1) != 0;
}

// The credits over black while the fade-in runs, then the media load under
// them.
void showCredits()
{
    ZENT_FADEIN(0, 1);
    for (;;) {
        blackScreen();
        printCentred(0, -20, creditsText, 0.5f, 1, white);
        ZENT_SYNC(0);
        if (ZENT_FADEIN_COMPLETE()) break;
    }
    // Loading waits until the loop above has seen the fade-in complete, because no credits frame
    // is drawn from here while it runs.
    LOADMEDIA();
    ZENT_DELAY(180);
    ZENT_FADEOUT(0);
}

}  // namespace

void runTitle()
{
    // Read afresh at each showing of the title, so a save file written during a game brings up
    // "Continue" on the way back.
    const bool saveFileFound = readSaveData(saveData);
    // Has to come before the menu is built: a sequence state left over from the last showing would
    // hide "Continue". It also means that a hidden mode lasts for one trip through the title.
    clearHiddenModes();
    currentLevel = 1;
    gameOver = 0;
    exitReached = 0;
    player.lives = -999;
    startMusic(titleMusic);
    ZENT_FADEIN(0, 1);
    int32_t t = 0, u = 200;
    for (;;) {
        ZENT_SYNC(0);
        t = (t + 10) % 360;
        // From 200 in steps of 5 the picture needs 40 frames to come to rest.
        if (u > 0) u -= 5;
        const bool ready = ZENT_FADEIN_COMPLETE() != 0;
        // Until the fade-in is complete the inputs are not even polled, so a button still held
        // from the previous screen cannot open the menu early.
        const bool pressed = ready && anyStartInput();
        drawTitle(t, u, ready && !pressed);
        // Runs before the press is handled, so a sequence begun or completed in this frame already
        // counts when titleMenuItems decides about "Continue".
        stepHiddenModes(static_cast<float>(ZENT_AXIS(1, 1, 0.001f)), static_cast<float>(ZENT_AXIS(1, 2, 0.001f)));
        if (pressed) {
            // The title as just drawn, without the prompt, for the options.
            const ScreenPicture title;
            ZENT_PLAYSOUND(sndBeep, 255, 255, -1, 0);
            ZENT_SYNC(1);
            // Kept in a variable because titleMenuChoice must search the very list that was shown;
            // the menu's number means nothing without it.
            const std::string items = titleMenuItems(saveFileFound);
            // A list longer than the usual five items rises so that its foot
            // stays clear of the small print.
            const int32_t extra = std::max(0, static_cast<int32_t>(std::count(items.begin(), items.end(), ',')) - 4);
            // Five items have four commas, so extra is 0 and the menu sits at 48. "Continue" makes
            // it six items and 32; with both optional screens as well there are eight items, extra
            // is 3 and the menu sits at 0.
            switch (titleMenuChoice(items, ZENT_MENU(0, 48 - 16 * extra, "", items, 0))) {
                case TitleChoice::NewGame:
                    saveData.continueRequested = 0;
                    // Leaves without a fade: runGame fades out itself, after the level select if
                    // that mode is on.
                    return;
                case TitleChoice::Continue:
                    saveData.continueRequested = 1;
                    return;
                case TitleChoice::Quit:
                    ZENT_FADEOUT(0);
                    ZENT_STOPMUSIC();
                    // The program ends in this call, so the case needs no break.
                    ZENT_END();
                case TitleChoice::HowToPlay:
                    showHowToPlay();
                    // showHowToPlay ends with a fade-out, so the title has to be faded in again.
                    ZENT_FADEIN(0, 1);
                    break;
                case TitleChoice::Records:
                    if (runRecordsScreen()) startMusic(titleMusic);
                    ZENT_FADEIN(0, 1);
                    break;
                case TitleChoice::Options:
                    runOptions(title);
                    break;
                case TitleChoice::LevelEditor:
                    ZENT_FADEOUT(0);
                    titleLevelEditor();
                    ZENT_FADEIN(0, 1);
                    break;
                case TitleChoice::CustomLevels:
                    titleCustomLevels();
                    startMusic(titleMusic);
                    ZENT_FADEIN(0, 1);
                    break;
                case TitleChoice::Stay:
                    break;
            }
        }
        // Queued after the title picture, so the ring of light that a completed sequence starts is
        // shown with it by the frame sync at the top of the next pass.
        ZENT_DRAWPARTICLES(0, 0);
    }
}

namespace {

// The level select of the hidden mode: false when the player backs out to
// the title.
bool selectLevel()
{
    const int32_t count = countLevelFiles();
    if (count == 0) {
        ZENT_POPUP("Problem?", "Oh crap! Where are my files?");
        ZENT_STOPMUSIC();
        ZENT_END();
    }
    const int32_t chosen = ZENT_NUMBERMENU(0, 20, "LEVEL SELECT", 1, count, 1);
    // A result below 1 leaves currentLevel as it was.
    if (chosen < 1) return false;
    currentLevel = chosen;
    return true;
}

void runEnding()
{
    startMusic(titleMusic);
    ZENT_FADEIN(0, 1);
    endingOpen = 1;
    int32_t u = 200;
    for (;;) {
        if (u > 0) u -= 5;
        drawEnding(u);
        ZENT_SYNC(0);
        // The fade-in is tested first, so a button still down from play cannot end the ending
        // before the picture is fully visible.
        if (ZENT_FADEIN_COMPLETE() && ZENT_BUTTON(1, -1) != 0) break;
    }
    // Cleared before the fade-out, so the flag covers the waiting loop and not the closing fade.
    endingOpen = 0;
    ZENT_FADEOUT(0);
    ZENT_STOPMUSIC();
}

}  // namespace

std::string titleVersion()
{
    return std::string("v1.0.") + ZENT_BUILD_DATE;
}

int32_t countLevelFiles()
{
    const std::string folder = platformExecutableDir() + "/data/";
    // Numbers must run without a gap: with 1.map, 2.map and 4.map the count is 2, and the level
    // select does not offer level 4.
    int32_t count = 0;
    while (ZENT_FILEEXIST(folder + std::to_string(count + 1) + ".map") != 0) count++;
    return count;
}

std::string titleMenuItems(bool saveFileFound)
{
    // Both tests are needed. Completing a sequence sets cheatStep back to 0 and leaves just the
    // mode's flag, while a half-entered one has a step but no flag yet.
    const bool plain = !hiddenModeOn() && cheatStep == 0;
    std::string items = saveFileFound && plain ? "New Game,Continue,How to play,Records,Options,Quit"
                                               : "New Game,How to play,Records,Options,Quit";
    // Both base lists contain ",Options", so rfind finds its place. The second insertion lands
    // directly before "Options" again, which gives the order Records, Custom levels, Level editor,
    // Options.
    if (titleCustomLevels) items.insert(items.rfind(",Options"), ",Custom levels");
    if (titleLevelEditor) items.insert(items.rfind(",Options"), ",Level editor");
    return items;
}

// Walks the list to the item at the 1-based position result and looks its name up. Result 2 is
// "Continue" when that is offered and "How to play" when it is not. Zero, a negative number or one
// past the end gives Stay, which keeps the title running.
TitleChoice titleMenuChoice(const std::string& items, int32_t result)
{
    // The item's own name decides, wherever it stands in the list.
    static const std::pair<const char*, TitleChoice> names[] = {
        {"New Game", TitleChoice::NewGame}, {"Continue", TitleChoice::Continue}, {"How to play", TitleChoice::HowToPlay},
        {"Records", TitleChoice::Records},  {"Options", TitleChoice::Options},   {"Quit", TitleChoice::Quit},
        {"Level editor", TitleChoice::LevelEditor}, {"Custom levels", TitleChoice::CustomLevels}};
    size_t start = 0;
    // The last item sets end to the string's size, so start becomes size + 1 and the loop stops.
    for (int32_t i = 1; start <= items.size(); i++) {
        size_t end = items.find(',', start);
        if (end == std::string::npos) end = items.size();
        std::string item = items.substr(start, end - start);
        // A leading underscore is not part of the name: "_Quit" still matches "Quit".
        if (!item.empty() && item[0] == '_') item.erase(0, 1);
        if (i == result) {
            for (const auto& [name, choice] : names) {
                if (item == name) return choice;
            }
            return TitleChoice::Stay;
        }
        start = end + 1;
    }
    return TitleChoice::Stay;
}

void setTitleLevelEditor(void (*screen)()) { titleLevelEditor = screen; }

void setTitleCustomLevels(void (*screen)()) { titleCustomLevels = screen; }

// Resets the same level state as the title but leaves saveData.continueRequested alone, so the
// caller must have set it. The hidden modes are not cleared here either.
void playLevelSet()
{
    currentLevel = 1;
    gameOver = 0;
    exitReached = 0;
    player.lives = -999;
    ZENT_FADEOUT(0);
    if (playGame() == GameEnd::Finished) runEnding();
}

void drawTitle(int32_t t, int32_t u, bool showPrompt)
{
    blackScreen();
    titlePicture(0, static_cast<float>(u), -3, 0.75f, 0.75f, 0, white);
    // The texts start higher and sink into place while the picture comes up from below. At u = 200
    // the rise is about 66.7, which puts the line at -90 near -157, above the top edge of a
    // 200-unit-high screen.
    const float rise = static_cast<float>(u) / 3;
    printCentred(0, -90 - rise, " . . . . ", 1.75f, 1, white);
    const std::string shortTitle = "VOKRI";
    const uint32_t letterColours[] = {0xFFFFFF00u, 0xFFFF7F00u, 0xFFFF0000u, 0xFFFF00FFu, 0xFF007FFFu};
    for (size_t i = 0; i < shortTitle.size(); i++) {
        // Five letters with a blank between neighbours take 2 * 5 - 1 = 9 places, and the last, i
        // = 4, lands at position 8. letterColours needs one entry per letter of shortTitle.
        printCentred(0, -85 - rise, letterAt(shortTitle, i, 9, 2 * i), 1.75f, 1, letterColours[i]);
    }
    printCentred(0, -60 - rise, "Vokri", 0.5f, 1, white);
    printCentred(0, 85, std::string(authorshipLine) + lineBreak + homeLine + lineBreak + titleVersion(), 0.25f, 1,
                 white);
    if (showPrompt) {
        // Blinks: 18 frames on, 18 off; with less flashing it stays.
        const uint32_t alpha = std::sin(t * M_PI / 180) > 0 && !assist.lessFlashing ? 0 : 255;
        // The blink works through the top byte alone: alpha 0 gives 0x00FFFFFF, 255 gives opaque
        // white.
        printCentred(0, 60, "Press button to start", 0.5f, 1, (alpha << 24) | 0xFFFFFFu);
    }
}

std::string endingClearedLine()
{
    return levelSet.name.empty() ? "All levels clear!" : levelSet.name + ": all levels clear!";
}

void drawEnding(int32_t u)
{
    // Taken from the engine's current size so that the background reaches the edges at other sizes
    // too; 320 by 200 gives a box from (-160, -100) to (160, 100).
    const float halfWidth = static_cast<float>(engine.virtualWidth) / 2;
    const float halfHeight = static_cast<float>(engine.virtualHeight) / 2;
    ZENT_BOX(-halfWidth, -halfHeight, halfWidth, halfHeight, 1, 203, 255, 255, 255, 0, 127, 255, 255, 0, 127, 255, 255,
             0, 103, 103, 255);
    const float slide = static_cast<float>(u);
    titlePicture(2, slide - 16, -3, 0.9f, 0.55f, 1, 0xFAFFFFFFu);
    titlePicture(2, slide - 16, -4, 0.9f, 0.55f, 3, 0x1FFFFFFFu);
    titlePicture(1, slide - 20, -3, 0.95f, 0.6f, 1, white);
    titlePicture(0, slide + 24, -3, 0.75f, 0.75f, 1, white);
    const float rise = slide / 3;
    const std::string greeting = "CONGRATULATIONS";
    const uint32_t colours[] = {0xFFFFFF00u, 0xFFFF7F00u, 0xFFFF0000u, 0xFFFF00FFu,
                                0xFF0000FFu, 0xFF009DFFu, 0xFF00FF00u};
    for (size_t i = 0; i < greeting.size(); i++) {
        // The colours repeat after seven letters, so the U at index 7 is yellow like the C at
        // index 0.
        printCentred(0, -90 - rise, letterAt(greeting, i, greeting.size(), i), 1.25f, 1, colours[i % 7]);
    }
    printCentred(0, -60 - rise, endingClearedLine(), 0.5f, 1, white);
    printCentred(0, 60 - rise, "Thanks to you the universe is colorful again.", 0.5f, 1, white);
    ZENT_PRINT(0, 92 - rise, 0, moreGamesLine, 0.35f, 0.4f, 1, 1, white, -1, 0, 0);
}

// Keep the start-up here in step with runGame, above all the ZENT_INIT arguments, so that the
// screen sees the same engine. The credits and the enemy reset are left out.
int runScreenAlone(void (*screen)())
{
    logLine("Init : Save file is = " + saveFilePath());
    ZENT_INIT(gameTitle, 320, 200, 60, 4, 0, 0, 32, 1, 0, 1, 1);
    readAssistOptions();
    menuColour = -1;
    LOADMEDIA();
    screen();
    ZENT_END();
    return 0;
}

int runGame()
{
    clearHiddenModes();
    logLine("Init : Save file is = " + saveFilePath());
    ZENT_INIT(gameTitle, 320, 200, 60, 4, 0, 0, 32, 1, 0, 1, 1);
    readAssistOptions();
    removeStaleTemporaryFiles(saveFilePath());
    // The pause menu and the level select get the plain translucent panel.
    menuColour = -1;
    player = PLAYER{};
    for (ENEMY& enemy : enemies) enemy = ENEMY{};
    showCredits();
    for (;;) {
        runTitle();
        ZENT_SYNC(1);
        ZENT_TREMBLO(1, 30, 30, 150);
        // Backing out goes to the title again, which clears the hidden modes, so the level select
        // sequence must then be entered anew.
        if (cheatLevelSelect && !selectLevel()) continue;
        ZENT_FADEOUT(0);
        // Any other end of the game skips the ending and goes straight back to the title. Nothing
        // leaves this loop, so the program ends inside one of the calls.
        if (playGame() == GameEnd::Finished) runEnding();
    }
}

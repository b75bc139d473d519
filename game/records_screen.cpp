// records_screen.cpp -- the records list, watching a best run, time trials.
#include "game/records_screen.h"

#include <algorithm>
#include <cstdio>

#include "engine/audio/music.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/log.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/text.h"
#include "engine/input/input_polling.h"
#include "engine/platform/window.h"
#include "engine/screens/fades.h"
#include "engine/screens/menus.h"
#include "game/assist.h"
#include "game/front_end.h"
#include "game/game_state.h"
#include "game/hud.h"
#include "game/level_info.h"
#include "game/level_loop.h"
#include "game/message_panel.h"
#include "game/run_overlay.h"
#include "game/save_file.h"
#include "game/screen_text.h"

// Shows the list of level records and lets a cleared level's best run be watched or raced.
// runRecordsScreen holds the input loop; it builds the row texts once and rebuilds them after a
// watch or trial, when a new record may have been stored. A stored run is read afresh and must
// pass the checksum test of runRefusal before it is played or turned into a ghost. Watching and
// racing both play through shared globals such as player, currentLevel and runOverlay, overwriting
// what a game in progress would hold there.
int32_t recordsScreenOpen = 0;
int32_t recordsScreenRow = 0;
int32_t watchSpeed = 0;

namespace {

constexpr int32_t keyEscape = 1, keyUp = 72, keyDown = 80, keyLeft = 75, keyRight = 77, keySpace = 57, keyP = 25;
constexpr uint32_t white = 0xFFFFFFFFu, grey = 0xFFB8B8B8u, gold = 0xFFFFD860u;
constexpr int32_t visibleRows = 12;
constexpr float rowHeight = 11;
// The twelfth row lands at -62 + 11 * 11 = 59, above the note line at 74; a change of row count or
// height has to keep that gap.
constexpr float listTop = -62;
// After a watched run ends its last picture stays this long.
constexpr int32_t closingFrames = 90;

// A key's edge: true in the frame it goes down.
struct KeyEdge {
    bool was = true;   // held when the screen came up counts only once let go
    // Compares with the previous call, so each key needs its own KeyEdge, asked once a frame. A
    // key seen as up, held, held gives false, true, false.
    bool down(bool now)
    {
        const bool pressed = now && !was;
        was = now;
        return pressed;
    }
};

std::string padded(std::string text, size_t width)
{
    // Cutting first keeps the columns in line and stops the unsigned subtraction below from
    // wrapping to a huge count.
    if (text.size() > width) text.resize(width);
    return text + std::string(width - text.size(), ' ');
}

struct ListedLevel {
    std::string row;
    bool cleared = false;
};

std::vector<ListedLevel> listLevels()
{
    const int32_t count = countLevelFiles();
    const RecordsTable table = readRecords(count);
    std::vector<ListedLevel> levels;
    for (int32_t level = 1; level <= count; level++) {
        const size_t i = static_cast<size_t>(level - 1);
        const LevelInfo info = readLevelInfo(levelInfoPath(level));
        levels.push_back({recordsRow(level, info.name, table.found[i] ? &table.records[i] : nullptr), table.found[i]});
    }
    return levels;
}

void drawRecordsList(const std::vector<ListedLevel>& levels, int32_t selection, int32_t first, float pulse,
                     const std::string& note)
{
    blackScreen();
    printLine(0, -88, "RECORDS", 0.75f, 1, white);
    printLine(-150, -74, recordsRow(0, "", nullptr), 0.45f, 0, grey);
    if (levels.empty()) printLine(0, 0, "No levels found", 0.5f, 1, white);
    for (int32_t i = first; i < first + visibleRows && i < static_cast<int32_t>(levels.size()); i++) {
        const ListedLevel& level = levels[static_cast<size_t>(i)];
        const uint32_t colour = i == selection ? highlightColour(255, pulse) : (level.cleared ? white : grey);
        printLine(-150, listTop + rowHeight * static_cast<float>(i - first), level.row, 0.45f, 0, colour);
    }
    if (first > 0) printLine(150, listTop, "^", 0.45f, 1, grey);
    if (first + visibleRows < static_cast<int32_t>(levels.size())) {
        printLine(150, listTop + rowHeight * (visibleRows - 1), "v", 0.45f, 1, grey);
    }
    printLine(0, 74, note, 0.45f, 1, gold);
    printLine(0, 88, "Up/Down: choose   Enter: watch or race   Esc: back", 0.4f, 1, grey);
}

// The level's map and its best run made ready to play, or the panel saying
// why not. False when refused.
bool loadRunToPlay(int32_t level, LevelRecord& record)
{
    std::string why;
    if (!readLevelRecord(level, record, why)) {
        MESSAGE("LEVEL " + std::to_string(level) + "\r\n \r\nIts best run cannot be read: " + why, 1, player);
        return false;
    }
    const std::string refusal = runRefusal(record, levelFilePath(level));
    if (!refusal.empty()) {
        logLine("Records : the best run of level " + std::to_string(level) + " is refused: " + refusal);
        MESSAGE("LEVEL " + std::to_string(level) + "\r\n \r\n" + refusal, 1, player);
        return false;
    }
    return true;
}

void drawWatchBar(int32_t speed, bool finished)
{
    const float top = -static_cast<float>(engine.virtualHeight) / 2;
    const std::string state = finished ? "BEST RUN  END" : (speed == 0 ? "BEST RUN  PAUSED" : "BEST RUN  " +
                                                                                              std::to_string(speed) + "x");
    drawTextHalo(-150, top + 24, state, 0.5f, 0, 1, gold);
    printOverHalo(-150, top + 24, state, 0.5f, 0, 1, gold);
    const std::string help = "Space: pause  Left/Right: speed  Esc: back";
    drawTextHalo(0, -top - 10, help, 0.4f, 1, 1, white);
    printOverHalo(0, -top - 10, help, 0.4f, 1, 1, white);
}

}  // namespace

std::string recordsRow(int32_t level, const std::string& name, const LevelRecord* record)
{
    // Level 0 stands for the heading line, built with the same widths of 24, 10 and 9 as the rows
    // so that the titles sit above their columns.
    if (level == 0) return padded("LEVEL", 24) + padded("TIME", 10) + padded("SCORE", 9) + "DATE";
    std::string row = padded((level < 10 ? " " : "") + std::to_string(level) + " " + name, 24);
    if (!record) return row + "--";
    // The first 10 characters of the date are the day without the time; starting at 0 is valid for
    // an empty date too.
    return row + padded(recordTime(record->header.time), 10) + padded(std::to_string(record->header.score), 9) +
           record->header.date.substr(0, 10);
}

std::string runRefusal(const LevelRecord& record, const std::string& mapPath)
{
    uint64_t checksum = 0;
    if (!levelFileChecksum(mapPath, checksum)) return "The level file is missing, so its best run cannot be played.";
    // A run is stored as inputs, not positions, so the same keys on a changed map could lead the
    // ball elsewhere.
    if (checksum != record.header.levelChecksum) {
        return "The level has changed since its best run was made:\r\nthe run would not play as it was, so it is "
               "not shown.";
    }
    return "";
}

WatchEnd watchBestRun(int32_t level)
{
    LevelRecord record;
    if (!loadRunToPlay(level, record)) return WatchEnd::Refused;
    // Taken before startRunPlay and put back after the loop, so settings changed for the replay do
    // not outlive it.
    const ASSISTOPTIONS own = assist;
    // NOTE: the points the run makes again are no game's best score.
    const int64_t bestScore = player.bestScore;
    const std::vector<LevelInput> frames = playFrames(record.run);
    currentLevel = level;
    ZENT_LOADMUSIC(levelMusicPath(level));
    startRunPlay(levelFilePath(level), record.header);
    runOverlay = RUNOVERLAY{};
    ZENT_PLAYMUSIC(-1);
    ZENT_FADEIN(0, 1);
    // The limits 0 and 2 in the key handling below are the first and last index here, so another
    // speed needs the upper one raised.
    static const int32_t speeds[] = {1, 2, 4};
    int32_t speedIndex = 0;
    bool paused = false;
    KeyEdge space, pauseKey, left, right;
    size_t next = 0;
    int32_t closing = 0;
    WatchEnd end = WatchEnd::Finished;
    for (;;) {
        const bool finished = next >= frames.size() || exitReached || gameOver;
        watchSpeed = paused ? 0 : speeds[speedIndex];
        if (!finished && !paused) {
            // Faster speeds run several rule steps per drawn picture. Each step tests the end
            // again: with 10 inputs left at 4x the passes take 4, 4 and 2.
            for (int32_t i = 0; i < speeds[speedIndex] && next < frames.size() && !exitReached && !gameOver; i++) {
                updateLevelFrame(frames[next++]);
            }
        }
        ZENT_SYNC(0);
        drawLevelFrame();
        drawWatchBar(watchSpeed, finished);
        if (windowKeyHeld(keyEscape) || ZENT_PAUSEBUTTON(1) != 0) {
            end = WatchEnd::Left;
            break;
        }
        const bool horizontalLeft = windowKeyHeld(keyLeft), horizontalRight = windowKeyHeld(keyRight);
        if (space.down(windowKeyHeld(keySpace)) || pauseKey.down(windowKeyHeld(keyP))) paused = !paused;
        if (right.down(horizontalRight)) speedIndex = std::min(speedIndex + 1, 2);
        if (left.down(horizontalLeft)) speedIndex = std::max(speedIndex - 1, 0);
        // Counts only once the run is over, because && skips the increment before that. Escape is
        // tested earlier in the loop, so leaving during the closing picture returns Left.
        if (finished && ++closing >= closingFrames) break;
    }
    watchSpeed = 0;
    assist = own;
    player.bestScore = bestScore;
    ZENT_FADEOUT(0);
    ZENT_STOPMUSIC();
    ZENT_CLEARPARTICLES();
    ZENT_WAITKEYRELEASE();
    return end;
}

void runTimeTrial(int32_t level)
{
    LevelRecord record;
    std::string why;
    runOverlay = RUNOVERLAY{};
    // The ghost is optional: a missing or outdated record just leaves the race without one.
    // followRun plays the whole run through the shared game state, so it has to be done before
    // levelStart sets up the race.
    if (readLevelRecord(level, record, why) && runRefusal(record, levelFilePath(level)).empty() && assist.ghost) {
        runOverlay.ghost = followRun(levelFilePath(level), record.header, record.run);
    }
    runOverlay.timeTrial = true;
    saveData.continueRequested = 0;
    // A time trial is no game: its points are no best score.
    const int64_t bestScore = player.bestScore;
    currentLevel = level;
    player.lives = -999;
    levelStart();
    for (;;) {
        const LevelOutcome outcome = runLevelLoop();
        if (outcome == LevelOutcome::Restart) {
            // At once: no panel, no fade, the music plays on.
            player.lives = -999;
            ZENT_CLEARPARTICLES();
            // Gives 5 lives and a score of 0 only because lives was just made negative; without
            // that a restart would carry on with the old lives and points.
            INITPLAYER(player);
            beginLevelRun();
            continue;
        }
        ZENT_FADEOUT(outcome == LevelOutcome::Cleared ? 5 : 0);
        if (outcome == LevelOutcome::Cleared) {
            MESSAGE("LEVEL " + std::to_string(level) + " CLEAR!" + keepClearedRun(), 1, player);
        } else if (outcome == LevelOutcome::Lost) {
            MESSAGE("GAME OVER", 1, player);
        }
        break;
    }
    ZENT_STOPMUSIC();
    runOverlay = RUNOVERLAY{};
    player.lives = -999;
    player.bestScore = bestScore;
}

bool runRecordsScreen()
{
    bool played = false;
    std::vector<ListedLevel> levels = listLevels();
    int32_t selection = 0, first = 0, pulseAngle = 0;
    float pulse = 0;
    std::string note;
    KeyEdge up, down, enter, escape;
    ZENT_FADEIN(0, 2);
    ZENT_WAITKEYRELEASE();
    recordsScreenOpen = 1;
    recordsScreenRow = 0;
    for (;;) {
        advancePulse(pulseAngle, pulse);
        drawRecordsList(levels, selection, first, pulse, note);
        ZENT_SYNC(0);
        const int32_t n = static_cast<int32_t>(levels.size());
        const double vertical = ZENT_AXIS(menuPlayer, 2, 0.5f);
        if (escape.down(windowKeyHeld(keyEscape) || ZENT_CANCELBUTTON(menuPlayer) == 1)) break;
        int32_t move = 0;
        if (down.down(vertical > 0 || windowKeyHeld(keyDown))) move = 1;
        if (up.down(vertical < 0 || windowKeyHeld(keyUp))) move = -1;
        if (move != 0 && n > 0) {
            // C++ keeps the sign of the dividend, so n is added before the second remainder: with
            // 15 levels, up from 0 gives (-1 + 15) % 15 = 14, and down from 14 gives 0.
            selection = ((selection + move) % n + n) % n;
            // Scrolls no further than needed to keep the selection among the 12 rows: with first
            // at 0, moving to index 12 makes it 1, and wrapping to index 0 brings it back to 0.
            first = std::clamp(first, selection - visibleRows + 1, selection);
            recordsScreenRow = selection;
            note.clear();
            playMenuSound(menuMoveSound);
        }
        // The key is asked first so its state is updated on an empty list too; n == 0 then keeps
        // the index below from reading past the end.
        if (!enter.down(ZENT_BUTTON(menuPlayer, -1) != 0) || n == 0) continue;
        const int32_t level = selection + 1;
        if (!levels[static_cast<size_t>(selection)].cleared) {
            note = "Level " + std::to_string(level) + " has no record yet: clear it in a game first.";
            continue;
        }
        recordsScreenOpen = 0;
        // The level's row stays highlighted above the choices.
        const int32_t choice = ZENT_MENU(0, 30, "", "Watch best run,Time trial,Back", -999);
        if (choice == 1 || choice == 2) {
            ZENT_FADEOUT(0);
            ZENT_STOPMUSIC();
            // Set once the music has stopped, even if the watch is then refused, since the title
            // restarts its music on a true result.
            played = true;
            if (choice == 1) {
                watchBestRun(level);
            } else {
                runTimeTrial(level);
            }
            levels = listLevels();
            ZENT_FADEIN(0, 2);
        }
        // escape keeps its state from before the menu, so an Escape still held from the menu or
        // the replay would look like a new press and close the list.
        ZENT_WAITKEYRELEASE();
        enter = KeyEdge{};
        recordsScreenOpen = 1;
    }
    recordsScreenOpen = 0;
    ZENT_FADEOUT(0);
    ZENT_WAITKEYRELEASE();
    return played;
}

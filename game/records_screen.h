// records_screen.h -- the "Records" screen of the title menu: every level's
// best time and score; for a cleared level, its best run watched in the game
// view or the level raced alone against it in a time trial.
//
// Depends on the records, the level loop, the panels, the engine's menus,
// input, music and frame sync.
#pragma once

#include <cstdint>
#include <string>

#include "game/records.h"

// The list until Escape: Up and Down choose a level, Enter (or a button)
// offers "Watch best run", "Time trial" and "Back" for a cleared one. True
// when a run was watched or raced (the title's music then starts again).
bool runRecordsScreen();

// One row of the list: the level's number and name, its best time and score
// ("--" for a level not cleared).
std::string recordsRow(int32_t level, const std::string& name, const LevelRecord* record);

// Why a kept run cannot be watched or raced on the level file at `mapPath`
// ("" when it can): the file changed since the run was made, or is gone.
std::string runRefusal(const LevelRecord& record, const std::string& mapPath);

enum class WatchEnd { Finished, Left, Refused };
// The best run of `level` played in the game view at its own speed; Space
// pauses, Right and Left step through 1x, 2x and 4x, Escape leaves. A run
// that cannot be played as it was made is refused with a panel saying why.
WatchEnd watchBestRun(int32_t level);

// The level raced alone from a new game's lives, with the run timer and (when
// its option is on) the ghost of the best run; R restarts at once. Ends at
// the door, a game over or "Quit" from the pause menu.
void runTimeTrial(int32_t level);

// The state of the screen for tests: 1 while the list takes keys, and its
// chosen row (the level less one); the watch's speed (0 paused) while it runs.
extern int32_t recordsScreenOpen;
extern int32_t recordsScreenRow;
extern int32_t watchSpeed;

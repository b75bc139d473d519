// how_to_play.h -- the "How to play" screen of the title menu: player 1's
// keys and pad buttons, then what each item and each danger does, with the
// tile sheet's own pictures of them, one page at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One row of the controls page: what it does, player 1's keys for it, the
// pad's part.
struct ControlRow {
    std::string action;
    std::string keys;
    std::string pad;
};
// The controls page as player 1's bindings have it now.
std::vector<ControlRow> controlRows();

constexpr int32_t howToPlayPages = 3;
// The page on the screen while it is up; 0 otherwise.
extern int32_t howToPlayPage;

// One frame of page `page` (1 to howToPlayPages) without the frame sync.
void drawHowToPlay(int32_t page);

// Shows the pages from the first: any key, button or arrow turns to the next
// page (Left back to the one before) and past the last returns; Escape
// returns at once. Only a press made while the screen is up counts.
void showHowToPlay();

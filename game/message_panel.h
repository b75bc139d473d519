// message_panel.h -- the full-screen panels between the phases of play:
// "LEVEL n START" with the level's name and hint, the level clear with its
// bonus, "GAME OVER".
#pragma once

#include <cstdint>
#include <string>

#include "game/level_info.h"
#include "game/player.h"

// The last line of a panel that waits, and of the level-start panel.
extern const char* const goOnPrompt;
extern const char* const playPrompt;

// Fades a panel in over black with the HUD of `player` and the text (lines
// split at CR LF) in the middle. With waitButton 0 it returns as soon as the
// fade-in is complete, even while a button is held; otherwise it says how to
// go on, waits for a press of any key, button, arrow or stick direction that
// began while it was up (whatever was held when it appeared must be let go
// first), and fades out.
void MESSAGE(const std::string& text, int32_t waitButton, const PLAYER& player);

// One frame of a panel without the frame sync: the black screen, the HUD, the
// text and, when not empty, the prompt under it.
void drawMessagePanel(const std::string& text, const PLAYER& player, const std::string& prompt = "");

// The level-start panel: "LEVEL n START", the level's name and hint when it
// has them, and how to start. Fades it in and returns when the fade-in is
// complete; the caller waits for the key (ZENT_KEYPAUSE).
// `best`, when not empty, is the line of the level's best time.
void showLevelStartPanel(int32_t level, const LevelInfo& info, const PLAYER& player, const std::string& best = "");
// One frame of it without the frame sync.
void drawLevelStartPanel(int32_t level, const LevelInfo& info, const PLAYER& player, const std::string& best = "");

// The text with every line longer than `columns` characters broken into lines
// that fit, at the last blank that allows it (a word longer than a line is
// cut); lines are split and joined at CR LF.
std::string wrapPanelText(const std::string& text, size_t columns);

// message_panel.h -- the full-screen panels between the phases of play:
// "LEVEL n START", the level clear with its bonus, "GAME OVER".
#pragma once

#include <cstdint>
#include <string>

#include "game/player.h"

// Fades a panel in over black with the HUD of `player` and the text (lines
// split at CR LF) in the middle. With waitButton 0 it returns as soon as the
// fade-in is complete, even while a button is held; otherwise it waits for a
// button of player 1 and fades out.
void MESSAGE(const std::string& text, int32_t waitButton, const PLAYER& player);

// One frame of a panel without the frame sync: the black screen, the HUD and
// the text.
void drawMessagePanel(const std::string& text, const PLAYER& player);

// The text with every line longer than `columns` characters broken into lines
// that fit, at the last blank that allows it (a word longer than a line is
// cut); lines are split and joined at CR LF.
std::string wrapPanelText(const std::string& text, size_t columns);

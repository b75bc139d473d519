// hud.h -- the text of play: the HUD row at the top of the screen (level,
// score, collected colours, time, dots, lives) and the pop-up message that
// swells in and fades out in the middle of it.
//
// Drawn in the virtual screen's units (origin at the centre, y downwards)
// with the camera reset, over everything else of the frame. Every text has a
// halo that makes it read over any sky, wall or block.
#pragma once

#include <cstdint>
#include <string>

#include "game/player.h"

// The halo that makes text of `colour` read over any sky or block: drawn
// before the text itself with the same place, scale and centring. A colour
// bright enough gets a solid dark rim in `blend`; a dark colour a pale glow
// of itself around the font's own rim. Its alpha follows the colour's.
void drawTextHalo(float x, float y, const std::string& text, float scale, int32_t centred, int32_t blend,
                  uint32_t colour);

// The text itself over its halo, in place of a plain ZENT_PRINT at that
// scale: a colour that takes a light halo has the font's dark rim turned to
// the halo's colour.
void printOverHalo(float x, float y, const std::string& text, float scale, int32_t centred, int32_t blend,
                   uint32_t colour);

// The text of the ITEMS box's row for the i-th collected letter (1-based):
// the letter in upper case in the i-th of the eight slots between the
// brackets, under a blank first line so that it lands on the box's row.
std::string hudItemSlot(char letter, int32_t index);

// A count as the HUD shows it, seven characters at most so that neighbours
// never overlap: in full below a million, above that the leading digits
// (fewer than 10000) and K, M, G, T, P or E for thousands, millions and so on
// (1234567 reads "1234K", 12345678 "12M", the largest score "9223P"). They are
// cut, never rounded up.
std::string hudNumber(int64_t value);

// The middle of the i-th slot (1-based) of the ITEMS box, in x.
float hudSlotCentre(int32_t index);
// The middle, in x, of the shape under the i-th slot's letter.
float hudSymbolCentre(int32_t index);
// The middle, in x, of a colour's shape put before a centred pop-up line of
// `textLength` characters at `scale`.
float popUpSymbolX(size_t textLength, float scale);

// The HUD for a player: currentLevel, levelFrames and hudBlend as they are.
// With colour symbols on, each collected colour's shape stands under its
// letter; while a help that makes the game easier is on, a small mark says so.
void drawHud(const PLAYER& player);

// One frame of the pop-up message: counts its timer down, swells or fades
// its level and returns the scale it is drawn at (0 once it has faded).
// Does nothing and returns 0 when no message is running.
float advancePopUp();

// The pop-up, once a frame after the HUD while a message runs: both layers
// of the message, centred on the same spot.
void drawPopUp();

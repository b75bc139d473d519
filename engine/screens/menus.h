// menus.h -- the engine's modal menus over a frozen picture of the screen: a
// vertical list with an optional title (ZENT_MENU) and its one-frame step
// for callers with a loop of their own (ZENT_MENUTASK), a number picker
// (ZENT_NUMBERMENU), the panels they stand on (ZENT_DRAWBORDER) and the
// engine's pointer (ZENT_DRAWMOUSE).
//
// Driven by one player's logical buttons and axes, the arrow, Enter and
// Escape keys and the mouse. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/string_utils.h"

// Engine-wide menu settings.
extern int32_t menuColour;        // panel style used for -999
extern int32_t menuPlayer;        // player whose input drives the menus
extern int32_t menuMoveSound;     // played when the highlight or number changes; 0 none
extern int32_t menuSelectSound;   // played when a choice is made or cancelled; 0 none

// State of the running list, kept between ZENT_MENUTASK calls from the first
// call of a menu until it returns a choice.
extern int32_t menuOpen;
extern int32_t menuSelection;     // highlighted item, from 1
extern int32_t menuWidest;        // characters of the longest item; 0 not yet measured
extern int32_t menuRepeat;        // frames before a held direction moves again
extern float menuAppear;          // opening animation, 0 to 1
extern int32_t menuPulseAngle;    // degrees
extern float menuPulse;           // sine of menuPulseAngle
extern int32_t menuHeldAtOpen;    // 1 while a direction held when the list opened is still held

void ZENT_SETMENUSOUNDS(int32_t move, int32_t select);
void ZENT_SETMENUPLAYER(int32_t player);
// Panel styles: -1 translucent black, 1 green, 2 blue with a shadow, 3 light
// blue; -999 menuColour; any other draws nothing. `more` adds the bobbing
// arrow that tells more text follows.
void ZENT_DRAWBORDER(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, int32_t more,
                     float alpha);
// The arguments have no effect.
void ZENT_DRAWMOUSE(int32_t a, int32_t b);
// One frame of a list menu centred at (x, y); `items` numbered from 1.
// `select` and `cancel` -999 read the buttons, anything else ignores them.
// Returns 0 while open, the chosen item, or -1 when cancelled.
int32_t ZENT_MENUTASK(int32_t x, int32_t y, const StringList& items, int32_t select, int32_t cancel, int32_t style,
                      int32_t start);
// `title` may hold CR LF line breaks; `items` are separated by ",", and an
// item starting with "_" is highlighted first. Returns the choice or -1.
int32_t ZENT_MENU(int32_t x, int32_t y, const std::string& title, const std::string& items, int32_t style);
// Returns the chosen number, or min - 1 when cancelled.
int32_t ZENT_NUMBERMENU(int32_t x, int32_t y, const std::string& title, int32_t min, int32_t max, int32_t value);

// Shared by the engine's screens.

// Plays a menu sound; 0 plays nothing.
void playMenuSound(int32_t sound);
// Moves a highlight pulse on by 15 degrees (kept within 0 to 360) and gives its sine.
void advancePulse(int32_t& angle, float& pulse);
// Colour of highlighted text: red with a green part pulsing 0 to 160.
uint32_t highlightColour(int32_t alpha, float pulse);

// The computations behind the routines above, free of OpenGL.

struct MenuBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const MenuBox&) const = default;
};
// The list's panel for n items, the widest `widest` characters long, at an
// opening stage `appear`.
MenuBox menuListBox(int32_t x, int32_t y, int32_t n, int32_t widest, float appear);
// ZENT_MENU's title panel for n items and `lines` title lines.
MenuBox menuTitleBox(int32_t y, int32_t n, int32_t lines);
// ZENT_NUMBERMENU's title panel.
MenuBox numberTitleBox(int32_t y);
// A menu's title in its panel, as ZENT_MENU draws it, for screens that run
// their list themselves (ZENT_MENUTASK).
void drawMenuTitle(const MenuBox& box, int32_t style, const std::string& title);
// The row under the pointer (py downwards), 0 when it is over none.
int32_t menuRowAt(int32_t pointerX, int32_t py, const MenuBox& box, int32_t n);
// The number picker's zone under the pointer: 1 the step down arrow, 2 the
// number, 3 the step up arrow.
int32_t numberZoneAt(int32_t pointerX, int32_t x);
// A value brought into min..max, wrapping round.
int32_t wrapNumber(int32_t value, int32_t min, int32_t max);
// The pointer's opacity after `idle` still frames.
int32_t pointerOpacity(int32_t idle);

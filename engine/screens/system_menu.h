// system_menu.h -- the engine's settings menu tree: a main list of setting
// groups, each leading to a list of settings and, for most, to a list of
// values, walked with the list menus over a frozen picture of the screen.
//
// The tree only lets the player look round: no choice is stored or applied,
// and every walk ends back in the main list. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// Runs the tree until the main list is left ("Save Settings", "Discard All
// Changes and Quit" or cancel); always returns 0.
int32_t ZENT_SYSTEMMENU();
// Does nothing.
void ZENT_RUNSYSTEMSETTINGS();

// The tree's lists, free of OpenGL: the main list, a group's first list
// (group 1 to 5), and the value list that follows a choice in it (-1 for a
// cancel); empty where none follows.
extern const char* const systemMenuItems;
std::string systemMenuFirstList(int32_t group);
std::string systemMenuSecondList(int32_t group, int32_t choice);

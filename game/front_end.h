// front_end.h -- the game's outer flow: the hand-over from the engine's
// start-up, the credits during which the media load, the title screen with
// its menu and hidden modes, the level select, the games, and the ending.
#pragma once

#include <cstdint>
#include <string>

// The window title: the short title and an authorship note.
extern const char* const gameTitle;

// The whole program after the engine's program-start steps; does not return
// (the program ends through ZENT_END, from the title's "Quit" or the close
// button).
int runGame();

// The title screen until a new game or a continued one is chosen
// (saveData.continueRequested set accordingly), with the screens its menu
// opens in between; "Quit" ends the program here.
void runTitle();

// The version line of the title: "v1.0." and the build date as
// year.month.day.
std::string titleVersion();

// The number of level files "/data/1.map", "/data/2.map"... in the
// program's folder, counted up to the first one missing.
int32_t countLevelFiles();

// What the title's menu offers: with a save file, no hidden mode and no
// sequence begun "New Game,Continue,How to play,Records,Options,Quit",
// otherwise "New Game,How to play,Records,Options,Quit".
std::string titleMenuItems(bool saveFileFound);
enum class TitleChoice { Stay, NewGame, Continue, HowToPlay, Records, Options, Quit, LevelEditor, CustomLevels };
// The meaning of the title menu's result for the items it offered.
TitleChoice titleMenuChoice(const std::string& items, int32_t result);

// The screen behind the title menu's "Level editor" (set by the program
// before runGame); without one the menu does not offer it.
void setTitleLevelEditor(void (*screen)());
// The same for "Custom levels".
void setTitleCustomLevels(void (*screen)());
// A game of the levels of the level set as from "New Game" (or "Continue"
// with saveData.continueRequested), and the ending when all are cleared.
void playLevelSet();

// The engine brought up and the media loaded as for the game, then only
// `screen` (the level editor of "vokri -edit"); the program ends after it.
int runScreenAlone(void (*screen)());

// One frame of the title picture (without the frame sync and input): the
// black screen, the picture sliding up by u, the coloured short title, the
// authorship and version lines. t is the blink clock in degrees.
void drawTitle(int32_t t, int32_t u, bool showPrompt);
// One frame of the ending picture, the pictures sliding up by u.
void drawEnding(int32_t u);
// The ending's line under its greeting: a pack's ending names the pack.
std::string endingClearedLine();
// 1 while the ending shows and waits for a button.
extern int32_t endingOpen;

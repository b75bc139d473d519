// player_files.h -- where the player's own files live: the configuration file
// and the game's save.
//
// While the program's folder is writable (the portable game folder) they stay
// beside the program, as they always have. An installed program sits in a
// folder its players cannot write, so there they go to the user's folders of
// the XDG base directory rules: the configuration to $XDG_CONFIG_HOME/<app>/
// (default ~/.config/<app>/), the game's data to $XDG_DATA_HOME/<app>/
// (default ~/.local/share/<app>/), <app> being the application name. The
// settings are then read from the program's folder first (settings an
// administrator gives every player) and from the user's file after it, whose
// keys win; they are written only to the user's file.
//
// Depends on the application name, the home directory, the program's folder
// and the configuration file routines.
#pragma once

#include <string>
#include <vector>

enum class PlayerFolder { config, data };

// True while the program's folder takes the player's files.
bool playerFilesBesideProgram();

// The user's folder of that kind for this program, without a trailing "/". A
// relative XDG variable is ignored, as the XDG rules ask.
std::string userFolder(PlayerFolder kind);

// Where the player's file `name` of that kind lives: beside the program, or in
// the user's folder of that kind.
std::string playerFilePath(const std::string& name, PlayerFolder kind);

// The configuration files read at start, in reading order: the program
// folder's file, then `configPath` when that is another file.
std::vector<std::string> settingsFiles();

// The settings text that the files of settingsFiles() give together: each
// later file's keys replace or join those of the earlier ones. Writes
// "<subsystem> : Loading settings from " + path for each file read; with
// `logMissing` also a line for `configPath` when there is no file there or
// when it is not a plain file (which is not read).
std::string loadSettings(const std::string& subsystem, bool logMissing);

// `base` with every key line of `overlay` set in its section. An empty side
// gives the other one unchanged.
std::string overlaySettings(std::string base, const std::string& overlay);

// Creates the user's folders when the player's files go there, so that the
// save and the configuration writer find them (new folders are private to the
// user). A folder that cannot be made is logged; the writes then fail and say so.
void preparePlayerFolders();

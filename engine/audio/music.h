// music.h -- one piece of music at a time: load, play, stop, delete.
#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/sound_library.h"

extern MixMusic* music;          // the loaded music, null = none
extern std::string musicFile;    // file name of the loaded music
extern int32_t musicPlaying;     // 1 from ZENT_PLAYMUSIC until stopped, deleted or replaced

// Loading the file that is already loaded does nothing.
void ZENT_LOADMUSIC(const std::string& file);
// `loops` as for sound effects: 0 once, n for n + 1 times, -1 until stopped.
void ZENT_PLAYMUSIC(int32_t loops);
void ZENT_STOPMUSIC();
void ZENT_DELETEMUSIC();
// Whether music was started and not stopped since; a finite play that has
// reached its end still counts.
int32_t ZENT_MUSICISPLAYING();

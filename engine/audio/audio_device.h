// audio_device.h -- the audio state, opening and closing the audio device,
// switching audio off and on, and the volumes.
//
// Audio can be off as a whole (the command line, the configuration, missing
// libraries or a device that will not open), or music and effects separately.
// Every audio call then becomes a quiet no-op that at most writes a debug line.
#pragma once

#include <cstdint>

extern int32_t audioDisabled;   // audio off for good
extern int32_t audioStarted;    // ZENT_INITAUDIO has completed
extern int32_t sdlStarted;      // the sound library was started; shutdown ends it
extern int32_t musicEnabled;    // music calls act
extern int32_t sfxEnabled;      // sound-effect calls act
extern int32_t audioRate;       // requested, then as the device reports
extern uint16_t audioFormat;    // 0x8010: signed 16-bit little-endian; then as reported
extern int32_t audioChannels;   // output channels, requested then reported
extern int32_t audioChunkSize;  // mixer buffer size
extern int32_t mixChannels;     // mixing channels, requested then reported
extern float sfxVolume;         // 0 to 1
extern float musicVolume;       // 0 to 1

// Opens the device. Called by ZENT_INIT after ZENT_SDLDYLOAD, and by the
// first sound or music load when it has not run yet.
void ZENT_INITAUDIO();
void ZENT_DISABLEAUDIO();
// Lifts the switch-off; music and effects stay as they are. Before the first
// ZENT_INITAUDIO it lets the device open after all.
void ZENT_ENABLEAUDIO();
// Levels 0 to 10, effects first.
void ZENT_VOLUME(int32_t sfx, int32_t musicLevel);

// The player's sound settings: the two levels 0 to 10 and whether sound is
// on. While it is off the mixer plays at volume 0 and the levels wait.
extern int32_t soundOn;
extern int32_t sfxLevel;
extern int32_t musicLevel;
// Records the settings and puts them into the mixer at once.
void setSoundLevels(int32_t sfx, int32_t music, int32_t on);
int32_t ZENT_SOUNDCHANNELS_();

// Shutdown's audio steps: closes the device when effects or music are on, and
// ends the subsystems the sound library started.
void closeAudio();

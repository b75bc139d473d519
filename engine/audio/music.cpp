// music.cpp -- the music routines, through the mixer's functions bound by
// sound_library.cpp.
#include "engine/audio/music.h"

#include "engine/audio/audio_device.h"
#include "engine/audio/sound_library.h"
#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"

// Keeps one piece of music loaded and passes play, stop and delete on to the mixer while
// musicEnabled is set. Loading another file deletes the old piece first, and musicFile remembers
// the name so that the same request again costs nothing.
MixMusic* music = nullptr;
std::string musicFile;
int32_t musicPlaying = 0;

void ZENT_LOADMUSIC(const std::string& file)
{
    if (!ZENT_FILEEXIST(file) || file == musicFile) return;
    // Must come before the test of musicEnabled, which ZENT_INITAUDIO sets.
    if (audioStarted == 0) ZENT_INITAUDIO();
    if (musicEnabled) {
        if (music) ZENT_DELETEMUSIC();
        music = nullptr;
        // The mixer reads the music as it plays it, and closes the source
        // with it (also when it cannot decode it).
        if (sdlCalls.Mix_LoadMUS_RW) {
            if (SdlRWops* source = openSoundSource(file)) music = sdlCalls.Mix_LoadMUS_RW(source, 1);
        }
        if (music) {
            logDebug("Music : Loaded " + file);
        } else {
            logLine("Music : could not load " + file);
        }
        // Kept after a failed load too, so asking for the same file again returns at once.
        musicFile = file;
        musicPlaying = 0;
    } else {
        logDebug("Music : OFF : " + file + " not loaded");
    }
}

void ZENT_PLAYMUSIC(int32_t loops)
{
    if (musicEnabled) {
        logDebug("Music : I will play now...");
        if (music && sdlCalls.Mix_PlayMusic) sdlCalls.Mix_PlayMusic(music, loops);
        // Puts the stored volume in at each start, so a level chosen earlier holds for this piece.
        if (sdlCalls.Mix_VolumeMusic) sdlCalls.Mix_VolumeMusic(roundToInt(musicVolume * 128.0f));
        logDebug("Music : Playing!");
        musicPlaying = 1;
    } else {
        logDebug("Music : Play : Music is OFF");
    }
}

// The piece and its name stay, so ZENT_PLAYMUSIC can start it again without a load.
void ZENT_STOPMUSIC()
{
    if (musicEnabled) {
        if (music) {
            if (sdlCalls.Mix_HaltMusic) sdlCalls.Mix_HaltMusic();
            logDebug("Music : stopped");
            musicPlaying = 0;
        }
    } else {
        logDebug("Music : stop : Music is OFF");
    }
}

void ZENT_DELETEMUSIC()
{
    if (musicEnabled) {
        if (music) {
            if (sdlCalls.Mix_HaltMusic) sdlCalls.Mix_HaltMusic();
            if (sdlCalls.Mix_FreeMusic) sdlCalls.Mix_FreeMusic(music);
            music = nullptr;
            logDebug("Music : unloaded");
            // Without this, loading the deleted file again would be taken for a repeat and
            // skipped.
            musicFile.clear();
            musicPlaying = 0;
        }
    } else {
        logDebug("Music : unload : Music is OFF");
    }
}

int32_t ZENT_MUSICISPLAYING() { return musicPlaying; }

// audio_device.cpp -- ZENT_INITAUDIO, the audio switches, the volumes and the
// device's shutdown, through the functions bound by sound_library.cpp.
#include "engine/audio/audio_device.h"

#include <algorithm>
#include <string>

#include "engine/audio/music.h"
#include "engine/audio/sound_effects.h"
#include "engine/audio/sound_library.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/string_utils.h"

// Decides whether sound, music and effects are on, opens the mixer's device and keeps the state
// that the music and effect routines read. ZENT_INITAUDIO settles the switches from the libraries
// and the command line, then openDevice replaces the requested values with the device's own. A
// device that fails to open goes through ZENT_DISABLEAUDIO, which clears both switches. Volumes
// arrive as levels 0 to 10 and are kept as fractions.
int32_t audioDisabled = 0;
int32_t audioStarted = 0;
int32_t sdlStarted = 0;
int32_t musicEnabled = 0;
int32_t sfxEnabled = 0;
int32_t audioRate = 44100;
uint16_t audioFormat = 0x8010;
int32_t audioChannels = 2;
int32_t audioChunkSize = 4096;
int32_t mixChannels = 12;
float sfxVolume = 0;
float musicVolume = 0;

namespace {

// Finds the text anywhere inside an argument, so "--NoSfx" matches "-nosfx". Only the argument is
// lowered: the text must be passed in lower case.
bool commandLineHas(const std::string& text)
{
    for (const std::string& arg : commandArgs) {
        if (lowerCase(arg).find(text) != std::string::npos) return true;
    }
    return false;
}

// Opens the device with the requested values and reads back what it gave.
void openDevice()
{
    logPiece("Audio : Initializing . . . ");
    if (sdlCalls.SDL_Init) sdlCalls.SDL_Init(sdlAudioSubsystems);

    // A mixer function that was not bound counts as a failed open.
    int opened = sdlCalls.Mix_OpenAudio ? sdlCalls.Mix_OpenAudio(audioRate, audioFormat, audioChannels, audioChunkSize)
                                        : -1;
    if (opened != 0) {
        logLine("Audio : Mix_OpenAudio ERROR - Unable to open audio!");
        ZENT_DISABLEAUDIO();
        return;
    }
    logLine("OK!");

    if (sdlCalls.Mix_QuerySpec) {
        // Preset with the requested values, so that they stand if the query fills in nothing.
        int rate = audioRate, channels = audioChannels;
        uint16_t format = audioFormat;
        sdlCalls.Mix_QuerySpec(&rate, &format, &channels);
        audioRate = rate;
        audioFormat = format;
        audioChannels = channels;
    }
    logLine("Audio : rate=" + std::to_string(audioRate) + " channels=" + std::to_string(audioChannels) +
            " format=" + std::to_string(audioFormat));

    if (sdlCalls.Mix_AllocateChannels) {
        sdlCalls.Mix_AllocateChannels(mixChannels);
        // -1 changes nothing and returns the count. ZENT_PLAYSOUND counts down from it: with 12
        // channels, the game's channel 1 is the mixer's 11.
        mixChannels = sdlCalls.Mix_AllocateChannels(-1);
    }
    logLine("Audio : " + std::to_string(mixChannels) + " mix channels allocated.");
}

}  // namespace

void ZENT_DISABLEAUDIO()
{
    logDebug("Audio : Disabled!");
    audioDisabled = 1;
    musicEnabled = 0;
    sfxEnabled = 0;
}

void ZENT_ENABLEAUDIO()
{
    logDebug("Audio : Enabled!");
    audioDisabled = 0;
}

void ZENT_INITAUDIO()
{
    if (audioDisabled == 1) {
        logLine("Audio : Audio is disabled!");
        return;
    }
    if (audioStarted == 1) {
        logLine("Audio  : Already initialized!");
        return;
    }
    if (!sdlLibrary || !mixerLibrary) {
        logLine("Audio : SDL is NOT loaded! Sound disabled!");
        audioDisabled = 1;
    } else {
        logLine("Audio : SDL is loaded!");
    }

    musicEnabled = 1;
    sfxEnabled = 1;
    if (commandLineHas("-nosound")) {
        audioDisabled = 1;
        musicEnabled = 0;
        sfxEnabled = 0;
    }
    if (commandLineHas("-nomusic")) musicEnabled = 0;
    if (commandLineHas("-nosfx")) sfxEnabled = 0;

    // Leaves audioStarted at 0, so a load after ZENT_ENABLEAUDIO comes through here again and
    // reads the command line anew.
    if (audioDisabled == 1) {
        musicEnabled = 0;
        sfxEnabled = 0;
        return;
    }

    // Nothing can have been loaded yet: loads need effects or music on, and
    // those are switched on only above.
    music = nullptr;
    std::fill(sounds.begin(), sounds.end(), nullptr);
    audioRate = 44100;
    audioFormat = 0x8010;
    audioChannels = 2;
    audioChunkSize = 4096;
    mixChannels = 12;

    if (musicEnabled || sfxEnabled) {
        openDevice();
    } else {
        logLine("Audio is disabled - Skipping!");
    }

    // Set even when the device did not open, which keeps each later load from trying again.
    audioStarted = 1;
    sdlStarted = 1;
}

// The parameter musicLevel hides the global of that name: clamping it leaves the player's setting
// alone. Level 5 becomes 0.5 and reaches the mixer as 64 of 128. The effect volume is only stored
// here; ZENT_PLAYSOUND applies it as an effect starts.
void ZENT_VOLUME(int32_t sfx, int32_t musicLevel)
{
    sfx = std::clamp(sfx, 0, 10);
    musicLevel = std::clamp(musicLevel, 0, 10);
    sfxVolume = static_cast<float>(sfx * 0.1);
    musicVolume = static_cast<float>(musicLevel * 0.1);
    if (sdlCalls.Mix_VolumeMusic) sdlCalls.Mix_VolumeMusic(roundToInt(musicVolume * 128.0f));
}

int32_t soundOn = 1;
int32_t sfxLevel = 10;
int32_t musicLevel = 10;

void setSoundLevels(int32_t sfx, int32_t music, int32_t on)
{
    sfxLevel = std::clamp(sfx, 0, 10);
    musicLevel = std::clamp(music, 0, 10);
    soundOn = on != 0 ? 1 : 0;
    // With 12, 5 and 0 passed in, the levels are kept as 10 and 5 while both volumes become 0.
    ZENT_VOLUME(soundOn ? sfxLevel : 0, soundOn ? musicLevel : 0);
}

int32_t ZENT_SOUNDCHANNELS_() { return mixChannels; }

void closeAudio()
{
    if (sfxEnabled || musicEnabled) {
        logPiece("Audio : Closing . . . ");
        if (sdlCalls.Mix_CloseAudio) sdlCalls.Mix_CloseAudio();
        audioStarted = 0;
        logLine("OK!");
    }
    // Tested apart from the switches: after a failed open those are off, but the subsystems still
    // have to be ended.
    if (sdlStarted == 1) {
        if (sdlCalls.SDL_QuitSubSystem) sdlCalls.SDL_QuitSubSystem(sdlAudioSubsystems);
        sdlStarted = 0;
    }
}

// sound_effects.cpp -- the sound table and the effect routines, through the
// mixer's functions bound by sound_library.cpp.
#include "engine/audio/sound_effects.h"

#include <algorithm>

#include "engine/audio/audio_device.h"
#include "engine/core/engine_state.h"
#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"

std::vector<MixChunk*> sounds(1, nullptr);
int32_t soundMax = 0;

namespace {

// A level 0 to 255 scaled by the effect volume, as the mixer's 8-bit panning
// takes it.
uint8_t scaledLevel(int32_t level)
{
    return static_cast<uint8_t>(std::clamp(roundToInt(static_cast<float>(level) * sfxVolume), 0, 255));
}

void freeChunk(int32_t sound)
{
    if (sdlCalls.Mix_FreeChunk) sdlCalls.Mix_FreeChunk(sounds[sound]);
    sounds[sound] = nullptr;
}

}  // namespace

void createSoundTable()
{
    sounds.assign(1, nullptr);
    soundMax = 0;
}

int32_t ZENT_FREESOUND()
{
    for (int32_t n = 1; n <= maxSoundNumber; n++) {
        if (n > soundMax || !sounds[n]) {
            logDebug("Sound : assigning sfx " + std::to_string(n));
            return n;
        }
    }
    return 0;
}

void ZENT_LOADSOUND(int32_t& sound, const std::string& file)
{
    if (!ZENT_FILEEXIST(file)) return;
    if (audioStarted == 0) ZENT_INITAUDIO();
    // With every number taken the sound goes into slot 0.
    if (sound == 0) sound = ZENT_FREESOUND();
    if (sound > maxSoundNumber) {
        logLine("Sound : could not load (sound number>maxsfx)");
        return;
    }
    if (sound < 0) return;
    if (sound > soundMax) {
        soundMax = sound;
        sounds.resize(soundMax + 1, nullptr);
    }

    if (sfxEnabled) {
        if (sounds[sound]) {
            freeChunk(sound);
            logDebug("Sound : Deleted " + std::to_string(sound));
        }
        if (sdlCalls.SDL_RWFromFP && sdlCalls.Mix_LoadWAV_RW) {
            // The mixer closes the source, also when it cannot decode it.
            if (SdlRWops* source = openSoundSource(file)) sounds[sound] = sdlCalls.Mix_LoadWAV_RW(source, 1);
        }
        logDebug("Sound : Loaded " + file);
    } else {
        logDebug("Sound : SFX OFF : " + file + " not loaded");
    }
}

void ZENT_DELETESOUND(int32_t sound)
{
    if (sound < 0) {
        for (int32_t n = 0; n <= soundMax; n++) ZENT_DELETESOUND(n);
        std::fill(sounds.begin(), sounds.end(), nullptr);
        return;
    }
    if (sfxEnabled) {
        if (sound <= soundMax && sounds[sound]) {
            freeChunk(sound);
            logDebug("Sound : unloaded " + std::to_string(sound));
        }
    } else {
        logDebug("Sound : unload : SFX is OFF");
    }
}

void ZENT_PLAYSOUND(int32_t sound, int32_t left, int32_t right, int32_t channel, int32_t loops)
{
    if (quietThread) return;
    if (!sfxEnabled) {
        logDebug("Sound : Play : SFX is OFF!!!");
        return;
    }
    if (sound < 0 || sound > soundMax || !sounds[sound] || !sdlCalls.Mix_PlayChannelTimed) return;

    // Channels are counted from the last one, so that the game's numbered
    // channels stay clear of the ones the mixer hands out first.
    int mixerChannel = -1;
    if (channel >= 0) {
        if (channel < 1 || channel > mixChannels) return;
        mixerChannel = mixChannels - channel;
    }
    int playing = sdlCalls.Mix_PlayChannelTimed(mixerChannel, sounds[sound], loops, -1);
    // No free channel: nothing plays and there is nothing to pan.
    if (playing >= 0 && sdlCalls.Mix_SetPanning) {
        sdlCalls.Mix_SetPanning(playing, scaledLevel(left), scaledLevel(right));
    }
}

void positionLevels(float x, float z, int32_t& left, int32_t& right)
{
    float depth = 1.0f - std::max(z, 0.0f) / static_cast<float>(engine.farPlane);
    depth = std::clamp(depth, 0.0f, 1.0f);
    // -1 at the left screen edge, +1 at the right edge.
    float u = 2.0f * x / static_cast<float>(engine.virtualWidth);

    float g = std::clamp(u, -3.0f, 1.0f);
    float leftShare = g > -1.0f ? (1.0f - g) / 2.0f : (g + 3.0f) / 2.0f;
    float h = std::clamp(u, -1.0f, 3.0f);
    float rightShare = h < 1.0f ? (h + 1.0f) / 2.0f : (3.0f - h) / 2.0f;

    // A position that is no number (a screen not yet set up) gives silence.
    left = roundToInt(depth * leftShare * 255.0f);
    right = roundToInt(depth * rightShare * 255.0f);
}

void ZENT_PLAYSOUND3D(int32_t sound, float x, float /*y*/, float z, int32_t channel, int32_t loops)
{
    int32_t left = 0, right = 0;
    positionLevels(x, z, left, right);
    ZENT_PLAYSOUND(sound, left, right, channel, loops);
}

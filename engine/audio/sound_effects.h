// sound_effects.h -- the sound table: loading, deleting and playing sound
// effects by number, with left and right levels or from a position.
//
// Sound numbers run from 1 to 127; slot 0 takes a sound only when every
// number is taken. The table starts with slot 0 alone and grows with the
// highest number loaded; ZENT_CLEAR makes it new again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/sound_library.h"

constexpr int32_t maxSoundNumber = 127;

extern std::vector<MixChunk*> sounds;   // slots 0 to soundMax; null = empty
extern int32_t soundMax;

// The table as at program start: slot 0 alone, empty.
void createSoundTable();

// A free sound number, or 0 when all 127 are taken.
int32_t ZENT_FREESOUND();
// `sound` 0 picks a free number and writes it back. A missing file changes
// nothing; a file the mixer cannot decode leaves the slot empty.
void ZENT_LOADSOUND(int32_t& sound, const std::string& file);
// A negative number deletes every sound.
void ZENT_DELETESOUND(int32_t sound);
// `left`, `right` 0 to 255, scaled by the effect volume. `channel` -1 (or any
// negative value) takes the first free mixing channel; 1 to ZENT_SOUNDCHANNELS_()
// counts the channels from the last one; other values play nothing. `loops`
// 0 plays once, n plays n + 1 times, -1 repeats until stopped.
void ZENT_PLAYSOUND(int32_t sound, int32_t left, int32_t right, int32_t channel, int32_t loops);
// Plays with levels from a position in the virtual screen (y is not used).
void ZENT_PLAYSOUND3D(int32_t sound, float x, float y, float z, int32_t channel, int32_t loops);

// The left and right levels (0 to 255) of a sound at horizontal position x
// and depth z: 128 on both sides at the centre, 0 and 255 at the right edge,
// each side falling to 0 one and a half screen widths from the centre, and
// the whole fading to silence at the far plane.
void positionLevels(float x, float z, int32_t& left, int32_t& right);

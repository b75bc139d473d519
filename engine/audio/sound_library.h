// sound_library.h -- the sound library (SDL2) and the mixer (SDL2_mixer),
// opened at run time and never linked.
//
// ZENT_SDLDYLOAD opens both from a fixed list of names and places and finds
// every function the audio code and the joystick naming call. A missing
// library switches audio off for the run; the game then goes on silently.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>


// The libraries' own records, only ever handled through pointers.
struct SdlRWops;
struct MixChunk;
struct MixMusic;

// One pointer per function, null when its library is missing or lacks it.
// The C calling convention and the signatures the libraries publish.
struct SoundLibraryCalls {
    // Sound library.
    int (*SDL_Init)(uint32_t flags) = nullptr;
    // NOTE: the window layer shares this copy of the library, so the audio
    // code ends only the subsystems it started (SDL_QuitSubSystem) rather than
    // the whole library, which would close the window too.
    void (*SDL_QuitSubSystem)(uint32_t flags) = nullptr;
    // A stream over a file the engine opened itself (through the plain-file
    // opener); with autoclose set, closing the stream closes the file.
    SdlRWops* (*SDL_RWFromFP)(FILE* file, int autoclose) = nullptr;
    // Joystick name by device index (SDL_JoystickNameForIndex); the input
    // code's last resort for naming a joystick.
    const char* (*SDL_JoystickName)(int deviceIndex) = nullptr;
    // Mixer.
    int (*Mix_QuerySpec)(int* frequency, uint16_t* format, int* channels) = nullptr;
    int (*Mix_OpenAudio)(int frequency, uint16_t format, int channels, int chunkSize) = nullptr;
    MixChunk* (*Mix_LoadWAV_RW)(SdlRWops* source, int freeSource) = nullptr;
    int (*Mix_PlayChannelTimed)(int channel, MixChunk* chunk, int loops, int ticks) = nullptr;
    int (*Mix_SetPanning)(int channel, uint8_t left, uint8_t right) = nullptr;
    void (*Mix_FreeChunk)(MixChunk* chunk) = nullptr;
    MixMusic* (*Mix_LoadMUS_RW)(SdlRWops* source, int freeSource) = nullptr;
    int (*Mix_PlayMusic)(MixMusic* music, int loops) = nullptr;
    int (*Mix_HaltMusic)() = nullptr;
    void (*Mix_FreeMusic)(MixMusic* music) = nullptr;
    void (*Mix_CloseAudio)() = nullptr;
    int (*Mix_VolumeMusic)(int volume) = nullptr;
    int (*Mix_AllocateChannels)(int channels) = nullptr;
};

extern void* sdlLibrary;    // null = not loaded
extern void* mixerLibrary;  // null = not loaded
extern SoundLibraryCalls sdlCalls;

// The subsystems the audio set-up starts and shutdown ends: audio and joystick.
constexpr uint32_t sdlAudioSubsystems = 0x210;

// A stream over the file for the mixer, opened through the plain-file opener
// (a pipe or a device of that name gives none); null when it cannot be had.
// The mixer's loaders take it over and close it.
SdlRWops* openSoundSource(const std::string& path);

// Called once by ZENT_INIT, before ZENT_INITAUDIO.
void ZENT_SDLDYLOAD();
// The library search path handed to the programs the engine starts: the
// previous value (when there is one) followed by the program's lib32 folder.
std::string libraryPathWithLib32(const char* previous, const std::string& exeDir);
// Shutdown's last audio step: releases both libraries, each with its log
// line, and forgets their functions.
void unloadSoundLibraries();

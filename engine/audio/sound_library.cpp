// sound_library.cpp -- finding, opening and binding the sound library and the
// mixer at start-up, and releasing them at shutdown.
#include "engine/audio/sound_library.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/desktop.h"
#include "engine/core/log.h"
#include "engine/platform/shared_library.h"
#include "engine/platform/system.h"

void* sdlLibrary = nullptr;
void* mixerLibrary = nullptr;
SoundLibraryCalls sdlCalls;

namespace {

// The places a library is looked for, in order: the plain names (found by
// the system's loader), the program's folder and its lib32/, lib/, lib64/.
std::vector<std::string> localCandidates(const std::string& exeDir, const char* devName, const char* runName)
{
    std::vector<std::string> names = {devName, runName};
    for (const char* folder : {"", "/lib32", "/lib", "/lib64"}) {
        names.push_back(exeDir + folder + "/" + devName);
        names.push_back(exeDir + folder + "/" + runName);
    }
    return names;
}

std::vector<std::string> sdlCandidates(const std::string& exeDir)
{
    std::vector<std::string> names = localCandidates(exeDir, "libSDL2.so", "libSDL2-2.0.so.0");
    for (const char* folder : {"/usr/lib32", "/usr/lib"}) {
        names.push_back(std::string(folder) + "/libSDL2.so");
        names.push_back(std::string(folder) + "/libSDL2-2.0.so.0");
        // Only the matching file's name goes to the loader, which then looks
        // for it in its usual folders; no match adds an empty name, which
        // opens nothing.
        names.push_back(platformFirstMatch(std::string(folder) + "/libSDL2-2.0.so.*", true));
        names.push_back(platformFirstMatch(std::string(folder) + "/libSDL2-2.*", true));
    }
    return names;
}

std::vector<std::string> mixerCandidates(const std::string& exeDir)
{
    std::vector<std::string> names = localCandidates(exeDir, "libSDL2_mixer.so", "libSDL2_mixer-2.0.so.0");
    for (const char* folder : {"/usr/lib32", "/usr/lib", "/usr/lib64"}) {
        names.push_back(std::string(folder) + "/libSDL2_mixer.so");
        names.push_back(std::string(folder) + "/libSDL2_mixer-2.0.so.0");
    }
    return names;
}

void* openFirst(const std::vector<std::string>& candidates)
{
    for (const std::string& name : candidates) {
        // An empty name (a wildcard without a match) would open the program itself.
        if (name.empty()) continue;
        // NOTE: kept mapped after release: the sound library stays in use by
        // the window layer, and what the mixer registered with it must not
        // point into unmapped code.
        if (void* library = platformOpenLibrary(name, true)) return library;
    }
    return nullptr;
}

template <typename Function>
void bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(platformLibrarySymbol(library, name));
}

void releaseLibrary(void*& library, const char* line)
{
    if (!library) return;
    logPiece(line);
    platformCloseLibrary(library);
    library = nullptr;
    logLine(" OK!");
}

}  // namespace

std::string libraryPathWithLib32(const char* previous, const std::string& exeDir)
{
    // NOTE: no quote characters around the value and no empty entry before
    // the folder: either would be a folder relative to the started program's
    // working directory, where it would look for its libraries first.
    const std::string before = previous ? previous : "";
    return (before.empty() ? "" : before + ":") + exeDir + "/lib32";
}

void ZENT_SDLDYLOAD()
{
    std::string exeDir = platformExecutableDir();

    // The loader reads this variable only when a process starts, so it
    // reaches the programs the engine starts, not this one; the lib32/
    // candidates below do that here.
    const std::string libraryPath = libraryPathWithLib32(getenv("LD_LIBRARY_PATH"), exeDir);
    setenv("LD_LIBRARY_PATH", libraryPath.c_str(), 1);
    logDebug("Init : LD_LIBRARY_PATH=" + libraryPath);

    sdlLibrary = openFirst(sdlCandidates(exeDir));
    if (!sdlLibrary) {
        logLine("SDL : could not load libSDL2.so or libSDL2-2.0.so.0");
        ZENT_POPUP("WARNING", "Could not load libSDL2. Sound will be disabled.");
        ZENT_DISABLEAUDIO();
    } else {
        logLine("SDL : libSDL2 is loaded!");
    }

    mixerLibrary = openFirst(mixerCandidates(exeDir));
    if (!mixerLibrary) {
        logLine("SDL : could not load libSDL2_mixer.so or libSDL2_mixer-2.0.so.0");
        ZENT_POPUP("WARNING", "Could not load libSDL2_mixer. Sound will be disabled.");
        ZENT_DISABLEAUDIO();
    } else {
        logLine("SDL : libSDL2_mixer is loaded!");
    }

    bind(sdlLibrary, "SDL_Init", sdlCalls.SDL_Init);
    bind(sdlLibrary, "SDL_QuitSubSystem", sdlCalls.SDL_QuitSubSystem);
    bind(sdlLibrary, "SDL_RWFromFP", sdlCalls.SDL_RWFromFP);
    bind(sdlLibrary, "SDL_JoystickNameForIndex", sdlCalls.SDL_JoystickName);
    bind(mixerLibrary, "Mix_QuerySpec", sdlCalls.Mix_QuerySpec);
    bind(mixerLibrary, "Mix_OpenAudio", sdlCalls.Mix_OpenAudio);
    bind(mixerLibrary, "Mix_LoadWAV_RW", sdlCalls.Mix_LoadWAV_RW);
    bind(mixerLibrary, "Mix_PlayChannelTimed", sdlCalls.Mix_PlayChannelTimed);
    bind(mixerLibrary, "Mix_SetPanning", sdlCalls.Mix_SetPanning);
    bind(mixerLibrary, "Mix_FreeChunk", sdlCalls.Mix_FreeChunk);
    bind(mixerLibrary, "Mix_LoadMUS_RW", sdlCalls.Mix_LoadMUS_RW);
    bind(mixerLibrary, "Mix_PlayMusic", sdlCalls.Mix_PlayMusic);
    bind(mixerLibrary, "Mix_HaltMusic", sdlCalls.Mix_HaltMusic);
    bind(mixerLibrary, "Mix_FreeMusic", sdlCalls.Mix_FreeMusic);
    bind(mixerLibrary, "Mix_CloseAudio", sdlCalls.Mix_CloseAudio);
    bind(mixerLibrary, "Mix_VolumeMusic", sdlCalls.Mix_VolumeMusic);
    bind(mixerLibrary, "Mix_AllocateChannels", sdlCalls.Mix_AllocateChannels);

    if (!sdlCalls.SDL_Init) {
        logLine("SDL : could not init SDL");
        ZENT_POPUP("WARNING", "Could not init SDL. Sound will be disabled.");
        ZENT_DISABLEAUDIO();
    }
}

void unloadSoundLibraries()
{
    releaseLibrary(sdlLibrary, "SDL : unloading SDL . . .");
    releaseLibrary(mixerLibrary, "SDL : unloading SDL_mixer . . .");
    sdlCalls = SoundLibraryCalls();
}

SdlRWops* openSoundSource(const std::string& path)
{
    if (!sdlCalls.SDL_RWFromFP) return nullptr;
    FILE* file = platformOpenFileForReading(path);
    if (!file) return nullptr;
    SdlRWops* source = sdlCalls.SDL_RWFromFP(file, 1);
    if (!source) fclose(file);
    return source;
}

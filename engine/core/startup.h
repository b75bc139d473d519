// startup.h -- the program-start steps and ZENT_INIT, which bring the engine up.
//
// Settings are layered: the record's defaults and ZENT_INIT's arguments, then
// the CONFIG section of the configuration file, then the command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The working values ZENT_INIT settles from its arguments, the configuration
// file and the command line, and hands to the display and audio set-up.
struct InitSettings {
    std::string title;
    int32_t virtualWidth = 0;
    int32_t virtualHeight = 0;
    int32_t fps = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t depth = 32;
    int32_t fullscreen = 0;
    int32_t antialias = 0;
    int32_t vsync = 1;
    int32_t audio = 1;  // ZENT_INIT's argument: 0 switches audio off before the library loads
    int32_t musicVolume = 10;
    int32_t sfxVolume = 10;
    // Who asked for screenWidth x screenHeight, for the message when no
    // screen of that size can be made.
    std::string sizeSource = "the program";
    // The window's own size ("windowsize"), used when the game starts in a
    // window and the command line names no size; 0 none.
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
};

// Why the command-line examination stopped before its end.
enum class CommandLineStop { None, Help, CreateShortcut };

// Runs before the game's own code: the log decision and banner, PATH, the
// configuration-file path and the engine's fixed tables.
void ZENT_PROGRAMSTART(int argc, char** argv);

void ZENT_INIT(const std::string& title, int32_t virtualWidth, int32_t virtualHeight, int32_t fps,
               int32_t numPlayers, int32_t screenWidth, int32_t screenHeight, int32_t depth,
               int32_t fullscreen, int32_t antialias, int32_t vsync, int32_t audio);

int32_t ZENT_GAMELEVEL_();
int32_t ZENT_WINDOWSVERSION();
void ZENT_ENABLEDEBUG();
void ZENT_DISABLEDEBUG();

// The steps of ZENT_INIT, apart so that each can be checked on its own.
int32_t detectDesktop();   // sets engine.desktopKind, writes its line
// Keys of the CONFIG section; `content` is the whole file.
void applyConfiguration(const std::string& content, InitSettings& settings);
// Examines arguments 1 to 255 of `args` (element 0 is the program).
CommandLineStop applyCommandLine(const std::vector<std::string>& args, InitSettings& settings);
void writeHelpText();

struct ScreenSize {
    int32_t width = 0, height = 0;
    bool operator==(const ScreenSize&) const = default;
};
// The sizes the command line names ("-640x400"...), smallest first, that a
// window can have on a desktop of the given size (smaller both ways).
std::vector<ScreenSize> windowSizesFitting(int32_t desktopWidth, int32_t desktopHeight);
// "WIDTHxHEIGHT" as a size; 0 x 0 for text that is not one.
ScreenSize screenSizeFromText(const std::string& text);

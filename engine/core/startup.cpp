// startup.cpp -- program start, ZENT_INIT, the configuration keys and the
// command-line options.
#include "engine/core/startup.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/audio/audio_device.h"
#include "engine/audio/sound_library.h"
#include "engine/core/build_info.h"
#include "engine/core/config_file.h"
#include "engine/core/desktop.h"
#include "engine/core/display.h"
#include "engine/core/engine_state.h"
#include "engine/core/file_utils.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/player_files.h"
#include "engine/core/shutdown.h"
#include "engine/core/string_utils.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/screen_capture.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/texture.h"
#include "engine/input/input_devices.h"
#include "engine/input/input_polling.h"
#include "engine/input/rumble.h"
#include "engine/platform/process.h"
#include "engine/platform/system.h"
#include "engine/platform/window.h"
#include "engine/screens/text_entry.h"

namespace {

// Both tests compare the whole word in lower case, so callers lower-case the value first, as the
// key helper in applyConfiguration does.
bool isOnWord(const std::string& value) { return value == "1" || value == "true" || value == "on"; }
bool isOffWord(const std::string& value) { return value == "0" || value == "false" || value == "off"; }

// Sets `target` to 0 or 1 when `value` is an off- or on-word; anything else
// leaves it as it was.
void applySwitch(const std::string& value, int32_t& target)
{
    if (isOffWord(value)) target = 0;
    else if (isOnWord(value)) target = 1;
}

std::string getenvText(const char* name)
{
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    // Unset and empty therefore look the same to callers.
    const char* value = getenv(name);
    return value ? value : "";
}

struct SizeOption {
    const char* name;
    int32_t width, height;
};

// Serves two readers: applyCommandLine matches the names, which must be in lower case because the
// option is lower-cased first, and windowSizesFitting offers the sizes. A new row shows up in
// both.
const SizeOption sizeOptions[] = {
    {"-320x200", 320, 200},     {"-320x240", 320, 240},     {"-400x300", 400, 300},
    {"-640x400", 640, 400},     {"-640x480", 640, 480},     {"-640x512", 640, 512},
    {"-720x480", 720, 480},     {"-720x576", 720, 576},     {"-800x480", 800, 480},
    {"-800x512", 800, 512},     {"-800x600", 800, 600},     {"-832x624", 832, 624},
    {"-840x525", 840, 525},     {"-896x672", 896, 672},     {"-928x696", 928, 696},
    {"-960x600", 960, 600},     {"-960x720", 960, 720},     {"-1024x600", 1024, 600},
    {"-1024x768", 1024, 768},   {"-1152x768", 1152, 768},   {"-1152x864", 1152, 864},
    {"-1280x720", 1280, 720},   {"-1280x768", 1280, 768},   {"-1280x800", 1280, 800},
    {"-1280x854", 1280, 854},   {"-1280x960", 1280, 960},   {"-1280x1024", 1280, 1024},
    {"-1360x768", 1360, 768},   {"-1360x800", 1360, 800},   {"-1366x768", 1366, 768},
    {"-1400x1050", 1400, 1050}, {"-1440x900", 1440, 900},   {"-1600x900", 1600, 900},
    {"-1600x1024", 1600, 1024}, {"-1600x1200", 1600, 1200}, {"-1680x1050", 1680, 1050},
    {"-1920x1080", 1920, 1080}, {"-1920x1200", 1920, 1200}, {"-hdtv", 1280, 720},
    {"-fullhd", 1920, 1080},
};

// Printed in this order by writeHelpText. The list is separate from the tests in applyCommandLine,
// so a new option needs a line here as well before the help shows it.
const char* const helpLines[] = {
    "-fullscreen : Run in fullscreen mode",
    "-window : Run in windowed mode",
    "-gfxswitch : Enable ALT+ENTER to switch between window / fullscreen",
    "-resolution <WIDTH> <HEIGHT> : Set screen resolution / window size",
    "-antialias : Turn on antialias screen filter",
    "-noantialias : Turn off antialias screen filter",
    "-filter : Turn on texture filter",
    "-nofilter : Turn off texture filter",
    "-nowide : Turn off widescreen mode",
    "-opengl : Use OpenGL for graphics (default)",
    "-software : Use software renderer (NOT FULLY SUPPORTED)",
    "-vsync : Set vertical sync on",
    "-novsync : Set vertical sync off",
    "-bgra : Use BGRA textures",
    "-nobgra : Disable BGRA textures (use if you're seeing swapped red / blue)",
    "-low : Low quality mode. Improves speed.",
    "-nospeedlimit : Program will not limit the frame rate",
    "-sleep : Consume less CPU cycles (can cause slowdowns)",
    "-quiet : Disable all console messages",
    "-debug : Enable debug messages",
    "-createshortcut : Create desktop / menu shortcuts",
};

// Whether a process of the given name runs, asked of "pidof".
bool processRuns(const char* name)
{
    // pidof ends with 0 when it finds at least one process of that name. Each call starts a child
    // process and waits for it.
    return runProgramWait("pidof", {name}) == 0;
}

constexpr int32_t maxScreenSide = 32767;

// A screen side asked for in the configuration or on the command line. No
// screen is wider or taller than the window system's coordinates reach; a
// side of 0 or below stays as it is, for the size check to name.
int32_t screenSideNumber(const std::string& text)
{
    // "99999" gives 32767, and "abc" gives 0 because textToNumber finds no number. Only the upper
    // end is limited here.
    return std::min(roundToInt(textToNumber(text)), maxScreenSide);
}

}  // namespace

void ZENT_PROGRAMSTART(int argc, char** argv)
{
    // The arguments are kept because ZENT_INIT, which runs later and has no argv, passes them to
    // applyCommandLine.
    commandArgs.assign(argv, argv + argc);

    // ZENT_END divides the frame total by the time since this moment, so the average rate includes
    // start-up and loading.
    startTime = platformTimer();
    uint64_t freeMemory = platformFreeMemory();
    startMemory = freeMemory > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(freeMemory);
    debugLog = 0;

    // The console is decided before the first log call, since the banner below would otherwise
    // already be written. The search looks inside each argument, so "--quiet" counts as well.
    bool quiet = false;
    for (int i = 0; i < argc && !quiet; i++) {
        std::string arg = lowerCase(argv[i]);
        quiet = arg.find("-quiet") != std::string::npos;
    }
    for (int i = 0; i < argc && !quiet; i++) {
        std::string arg = lowerCase(argv[i]);
        quiet = arg.find("-noconsole") != std::string::npos;
    }
    if (quiet) {
        consoleLog = 0;
    } else {
        logFile = stdout;
        consoleLog = 1;
    }

    logEmptyLine();
    logLine(" * Z E N T   E N G I N E * ");
    logEmptyLine();
    logLine("by the vokri developers");
    logEmptyLine();
    logLine(std::string("version 0.2.") + ZENT_BUILD_DATE);
    logEmptyLine();

    STRING2ARRAY(getenvText("PATH"), ":", execPath, 0);
    for (size_t i = 1; i < execPath.size(); i++) {
        // Each folder gets its slash before the comparison, so the test has to include it. The
        // entry that a swap moves back to place i was visited earlier and already has its own.
        // "/bin:/usr/bin" ends up as "/usr/bin/" at 1 and "/bin/" at 2.
        execPath[i] += "/";
        if (execPath[i] == "/usr/bin/") std::swap(execPath[i], execPath[1]);
    }

    // Set before ZENT_INIT, whose settings files, log lines and size source all take the path from
    // here.
    configPath = playerFilePath(APPNAME() + ".conf", PlayerFolder::config);
    preparePlayerFolders();

    inputThreadProc = ZENT_POLLINPUT;
    // The texture table is made here already because the first ZENT_CLEAR, early in ZENT_INIT,
    // deletes textures before it makes the tables anew.
    createTextureTable();
    createSpriteTable();
    intervalThreadProc = ZENT_INTERFRAMEINTERVAL;
    sortThreadProc = ZENT_SORTSPRITES;
    fillInputKeys();

    loadRumbleLibrary();
}

int32_t detectDesktop()
{
    // The first match wins, so the order settles which desktop is reported when processes of two
    // are running. With no match at all, five pidof runs are made and waited for.
    if (processRuns("ksmserver")) {
        engine.desktopKind = 1;
        logLine("Init : Detected KDE");
    } else if (processRuns("gnome-session")) {
        engine.desktopKind = 2;
        logLine("Init : Detected GNOME");
    } else if ((static_cast<int>(processRuns("xfce-mcs-manage")) | static_cast<int>(processRuns("xfce4-session"))) != 0) {
        // The condition joins its two answers with a bitwise or, which does not stop early: both
        // names are asked even when the first is found.
        engine.desktopKind = 3;
        logLine("Init : Detected XFCE");
    } else if (processRuns("lxsession")) {
        engine.desktopKind = 4;
        logLine("Init : Detected LXDE");
    } else {
        engine.desktopKind = 0;
        logLine("Init : Could not determine your window manager.");
    }
    return engine.desktopKind;
}

// Runs before applyCommandLine, so whatever it sets can still be overridden for the run. Most keys
// change a setting only when their value is a known word; volumes, sound levels and frame skipping
// are set even when there is no settings text at all.
void applyConfiguration(const std::string& content, InitSettings& settings)
{
    // Values come back in lower case, so "ON" and "on" are the same. A missing key gives the empty
    // fallback, which is neither an on-word nor an off-word and so leaves a switch alone.
    auto key = [&](const char* name, const char* fallback = "") {
        return lowerCase(INIGETSTRING(content, "CONFIG", name, fallback));
    };

    if (!content.empty()) {
        std::string value = key("resolution");
        // Without an "x" the size the caller passed stays. "1280x720" is split into part 1, 1280,
        // and part 2, 720.
        if (value.find('x') != std::string::npos) {
            settings.screenWidth = screenSideNumber(STRINGFROMLIST(value, 1, "x"));
            settings.screenHeight = screenSideNumber(STRINGFROMLIST(value, 2, "x"));
            settings.sizeSource = configPath;
        }

        value = key("windowsize");
        if (value.find('x') != std::string::npos) {
            // Unlike the resolution above, a size with a side of 0 or below is refused as a whole
            // by screenSizeFromText. ZENT_INIT uses the result only when the width is above 0.
            ScreenSize size = screenSizeFromText(value);
            settings.windowWidth = size.width;
            settings.windowHeight = size.height;
        }

        // The fallback is "wide", so a missing key selects widescreen just as an unknown word
        // does, whatever the engine held before.
        value = key("widescreen", "wide");
        if (value == "0" || value == "no" || value == "off" || value == "disabled" || value == "disable" ||
            value == "4:3") {
            engine.widescreen = 0;
            engine.fakeWidescreen = 0;
        } else if (value == "fake" || value == "fakewide") {
            engine.widescreen = 1;
            engine.fakeWidescreen = 1;
        } else {
            engine.widescreen = 1;
            engine.fakeWidescreen = 0;
        }

        value = key("renderer");
        if (value == "software" || value == "soft") engine.openglRenderer = 0;
        else if (value == "opengl" || value == "hardware") engine.openglRenderer = 1;

        applySwitch(key("fullscreen"), settings.fullscreen);

        value = key("vsync");
        // -1 is a third state that applySwitch cannot give, so its words are tested before the on
        // and off words.
        if (value == "-1" || value == "nochange" || value == "dontchange") settings.vsync = -1;
        else applySwitch(value, settings.vsync);

        applySwitch(key("3dstereo"), engine.stereo3d);
        applySwitch(key("bgra"), engine.bgraTextures);
        applySwitch(key("texturecompression"), engine.textureCompression);
        applySwitch(key("antialias"), settings.antialias);
        applySwitch(key("filter"), engine.textureFilter);

        value = key("console");
        // This key moves both logs together, and the debug key read after it has the last word:
        // console=on with debug=off leaves the console on and debug lines off.
        if (isOffWord(value)) {
            consoleLog = 0;
            debugLog = 0;
        } else if (isOnWord(value)) {
            // logFile is not touched here. When it is null, logStream falls back to standard
            // output.
            consoleLog = 1;
            debugLog = 1;
        }

        applySwitch(key("debug"), debugLog);

        // These keys work one way: an off-word for audio, or an on-word for sleep and gfxswitch.
        // The opposite word changes nothing.
        if (isOffWord(key("audio"))) ZENT_DISABLEAUDIO();
        if (isOnWord(key("sleep"))) engine.sleepMode = 1;
        if (isOnWord(key("gfxswitch"))) engine.noSwitch = 0;
        applySwitch(key("debugfps"), engine.debugFps);

        value = key("gamelevel");
        if (value == "0" || value == "easy") gameLevel = 0;
        else if (value == "1" || value == "normal") gameLevel = 1;
        else if (value == "2" || value == "hard") gameLevel = 2;
        else if (value == "3" || value == "ultimate") gameLevel = 3;
    }

    // A missing key gives full volume, 10. "15" is cut to 10 and "-3" raised to 0, while "abc"
    // reads as 0 and is therefore silent. "7.5" rounds to 8 and "6.5" to 6, as ties go to the even
    // number.
    settings.musicVolume = std::clamp(roundToInt(textToNumber(INIGETSTRING(content, "CONFIG", "musicvolume", "10"))), 0, 10);
    settings.sfxVolume = std::clamp(roundToInt(textToNumber(INIGETSTRING(content, "CONFIG", "sfxvolume", "10"))), 0, 10);
    // The switch is handed over beside the volumes instead of setting them to 0, so the chosen
    // levels are kept while sound is off.
    int32_t soundSwitch = 1;
    applySwitch(key("sound"), soundSwitch);
    setSoundLevels(settings.sfxVolume, settings.musicVolume, soundSwitch);

    // The mode has three values: 1 for on, 0 for auto and -1 for off. An unknown word ends in the
    // last branch and means off. Auto starts with skipping inactive.
    std::string frameskip = key("frameskip", "off");
    if (frameskip == "on" || frameskip == "1") {
        engine.frameskipMode = 1;
        engine.frameskipActive = 1;
    } else if (frameskip == "auto") {
        engine.frameskipMode = 0;
        engine.frameskipActive = 0;
    } else {
        engine.frameskipMode = -1;
        engine.frameskipActive = 0;
    }
}

CommandLineStop applyCommandLine(const std::vector<std::string>& args, InitSettings& settings)
{
    // Index 0 is the program's own name, so reading starts at 1, and at most 255 arguments after
    // it are looked at.
    size_t last = std::min<size_t>(args.size(), 256);
    for (size_t i = 1; i < last; i++) {
        const std::string option = lowerCase(args[i]);

        if (option == "-createshortcut") return CommandLineStop::CreateShortcut;
        if (option == "-help") return CommandLineStop::Help;
        if (option == "-resolution" || option == "-res") {
            // The two following arguments are checked against the full list, not against the 256
            // limit. A side that was not given becomes 0: "-res 800" leaves 800 by 0.
            settings.screenWidth = i + 1 < args.size() ? screenSideNumber(args[i + 1]) : 0;
            settings.screenHeight = i + 2 < args.size() ? screenSideNumber(args[i + 2]) : 0;
            settings.sizeSource = "the command line";
            // Reading ends here, so options meant to take effect have to stand before -resolution
            // and its two numbers.
            return CommandLineStop::None;
        }

        // The flag carries the match out of the inner loop, where a continue would only move on to
        // the next size.
        bool sized = false;
        for (const SizeOption& size : sizeOptions) {
            if (option == size.name) {
                settings.screenWidth = size.width;
                settings.screenHeight = size.height;
                settings.sizeSource = "the command line";
                sized = true;
                break;
            }
        }
        if (sized) continue;

        if (option == "-nospeedlimit") settings.fps = 0;
        else if (option == "-window") settings.fullscreen = 0;
        else if (option == "-windownoframe") {
            engine.noFrame = 1;
            settings.fullscreen = 0;
        } else if (option == "-desktopmode") {
            engine.noFrame = 1;
            settings.fullscreen = 0;
            settings.screenWidth = 0;
            settings.screenHeight = 0;
            // Naming the command line as the source also protects the two zeros: ZENT_INIT would
            // otherwise put the saved window size in their place.
            settings.sizeSource = "the command line";
        } else if (option == "-fullscreen") settings.fullscreen = 1;
        else if (option == "-gfxswitch") engine.noSwitch = 0;
        else if (option == "-3dstereo" || option == "-stereo3d" || option == "-anaglyph") engine.stereo3d = 1;
        else if (option == "-low") {
            // A bundle of single settings. Options are applied from left to right, so a later one
            // can take back a part: "-low -filter" keeps the rest and turns the texture filter on
            // again.
            settings.antialias = 0;
            engine.textureFilter = 0;
            settings.vsync = 0;
            engine.frameskipMode = 1;
            engine.frameskipActive = 1;
            engine.textureScaler = 0;
        } else if (option == "-antialias") settings.antialias = 1;
        else if (option == "-noantialias") settings.antialias = 0;
        else if (option == "-texturescaler") engine.textureScaler = 1;
        else if (option == "-notexturescaler") engine.textureScaler = 0;
        else if (option == "-filter") engine.textureFilter = 1;
        else if (option == "-nofilter") engine.textureFilter = 0;
        else if (option == "-software") engine.openglRenderer = 0;
        else if (option == "-opengl") engine.openglRenderer = 1;
        else if (option == "-altsync" || option == "-altsync1") engine.altSync = 1;
        else if (option == "-altsync2") engine.altSync = 2;
        else if (option == "-normalsync") engine.altSync = 0;
        else if (option == "-nobgra") engine.bgraTextures = 0;
        else if (option == "-bgra") engine.bgraTextures = 1;
        else if (option == "-notexturecompression") engine.textureCompression = 0;
        else if (option == "-texturecompression" || option == "-compresstextures") engine.textureCompression = 1;
        else if (option == "-widescreen" || option == "-wide") {
            engine.widescreen = 1;
            engine.fakeWidescreen = 0;
        } else if (option == "-nowidescreen" || option == "-nowide" || option == "-4:3") {
            engine.widescreen = 0;
            engine.fakeWidescreen = 0;
        } else if (option == "-fakewidescreen" || option == "-fakewide") {
            engine.widescreen = 1;
            engine.fakeWidescreen = 1;
        } else if (option == "-debug") debugLog = 1;
        else if (option == "-nodebug") debugLog = 0;
        else if (option == "-vsync") settings.vsync = 1;
        else if (option == "-vsyncnochange") settings.vsync = -1;
        else if (option == "-novsync" || option == "-vsyncoff") settings.vsync = 0;
        else if (option == "-debugfps") engine.debugFps = 1;
        else if (option == "-benchmark") {
            // Shows the rate and removes both brakes on it: the wait for the display, and the
            // frame limit, with the same 0 that -nospeedlimit sets.
            engine.debugFps = 1;
            settings.vsync = 0;
            settings.fps = 0;
        } else if (option == "-32bpp") settings.depth = 32;
        else if (option == "-24bpp") settings.depth = 24;
        else if (option == "-16bpp") settings.depth = 16;
        else if (option == "-15bpp") settings.depth = 15;
        else if (option == "-8bpp") settings.depth = 8;
        else if (option == "-frameskip") {
            engine.frameskipMode = 1;
            engine.frameskipActive = 1;
        } else if (option == "-noframeskip") {
            engine.frameskipMode = -1;
            engine.frameskipActive = 0;
        } else if (option == "-autoframeskip") {
            engine.frameskipMode = 0;
            engine.frameskipActive = 0;
        } else if (option == "-sleep") engine.sleepMode = 1;
        else if (option == "-busywait") engine.busyWait = 1;
        else if (option == "-exactbackdrop") engine.exactBackdrop = 1;
        else if (option == "-high") {
            // Sets three of the values that -low sets, and no more: after "-low -high" frame
            // skipping is still on and the texture scaler still off.
            engine.textureFilter = 1;
            settings.antialias = 1;
            settings.vsync = 1;
        } else if (option == "-rumble") rumbleEnabled = 1;
        else if (option == "-norumble") rumbleEnabled = 0;
        else if (option == "-suspendscreensaver") engine.suspendScreensaver = 1;
        else if (option == "-dontsuspendscreensaver" || option == "-nosuspendscreensaver") engine.suspendScreensaver = 0;
        else if (option == "-easy") gameLevel = 0;
        else if (option == "-normal") gameLevel = 1;
        else if (option == "-hard") gameLevel = 2;
        else if (option == "-ultimate") gameLevel = 3;
    }
    // An option that matched nothing has passed through the whole chain without a message and
    // without any effect.
    return CommandLineStop::None;
}

std::vector<ScreenSize> windowSizesFitting(int32_t desktopWidth, int32_t desktopHeight)
{
    std::vector<ScreenSize> sizes;
    for (const SizeOption& option : sizeOptions) {
        ScreenSize size{option.width, option.height};
        // A size has to be smaller than the desktop on both sides; an equal side is already too
        // large. On a desktop of 1366x768, 1280x720 is offered, but 1280x768 and 1360x768 are not.
        if (size.width >= desktopWidth || size.height >= desktopHeight) continue;
        // Some sizes have two names: "-hdtv" repeats 1280x720 and "-fullhd" repeats 1920x1080. The
        // first one found is kept.
        if (std::find(sizes.begin(), sizes.end(), size) != sizes.end()) continue;
        sizes.push_back(size);
    }
    // The table is not wholly in order of size, its named sizes standing last. Sorting goes by
    // width, then by height, so 640x400 comes before 640x480.
    std::sort(sizes.begin(), sizes.end(), [](const ScreenSize& a, const ScreenSize& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    return sizes;
}

ScreenSize screenSizeFromText(const std::string& text)
{
    std::string value = lowerCase(text);
    if (value.find('x') == std::string::npos) return {};
    const int32_t width = screenSideNumber(STRINGFROMLIST(value, 1, "x"));
    ScreenSize size{width, screenSideNumber(STRINGFROMLIST(value, 2, "x"))};
    // Both sides have to be usable or neither is returned, so "0x600" gives an empty size and
    // callers need not test the sides one by one.
    if (size.width <= 0 || size.height <= 0) return {};
    return size;
}

void writeHelpText()
{
    logEmptyLine();
    logLine("Command line options: ");
    logEmptyLine();
    // The help goes through the log, so nothing appears while the console is off.
    for (const char* line : helpLines) logLine(line);
    logEmptyLine();
}

// Settings are layered, each step overriding the one before: the arguments given here, the
// configuration, the command line, and then the saved window size under its own conditions. The
// display, audio and input are opened only once the result is settled.
void ZENT_INIT(const std::string& title, int32_t virtualWidth, int32_t virtualHeight, int32_t fps,
               int32_t numPlayers, int32_t screenWidth, int32_t screenHeight, int32_t depth,
               int32_t fullscreen, int32_t antialias, int32_t vsync, int32_t audio)
{
    // A second call leaves the running engine as it is; its arguments are not looked at.
    if (engine.engineStarted == 1) {
        logLine("Init : Already started!");
        return;
    }
    playerCount = numPlayers;

    logLine("Init : Are you unix-like?");
    logLine("Init : Hi Linux!!!");
    logLine("Init : ''Freedom is the most precious thing.''  ;) ");
    logLine("Init : LANG = " + getenvText("LANG"));
    logLine("Init : LANGUAGE = " + getenvText("LANGUAGE"));

    detectDesktop();
    // Comes before the settings are read, so none of the values it resets can undo a configuration
    // key or an option.
    ZENT_CLEAR();
    logDebug("Init : Starting program...");

    logLine("Init : Current directory is : curdir = " + platformCurrentDir());
    logLine("Init : Executable directory is : exepath = " + platformExecutableDir());
    logLine("Init : Home directory is : homedir = " + HOMEDIR());
    logLine("Init : Configuration file is = " + configPath);

    removeStaleTemporaryFiles(configPath);
    std::string content = loadSettings("Init", true);

    InitSettings settings;
    settings.title = title;
    settings.virtualWidth = virtualWidth;
    settings.virtualHeight = virtualHeight;
    settings.fps = fps;
    settings.screenWidth = screenWidth;
    settings.screenHeight = screenHeight;
    settings.depth = depth;
    settings.fullscreen = fullscreen;
    settings.antialias = antialias;
    settings.vsync = vsync;
    settings.audio = audio;
    applyConfiguration(content, settings);

    if (commandArgs.size() > 1) {
        switch (applyCommandLine(commandArgs, settings)) {
            case CommandLineStop::Help:
                writeHelpText();
                // ZENT_END does not return, so this case cannot run on into the next one although
                // it has no break.
                ZENT_END();
            case CommandLineStop::CreateShortcut:
                ZENT_CREATESHORTCUT();
                ZENT_END();
            case CommandLineStop::None:
                break;
        }
    }

    // NOTE: the window size kept from the options counts only for a window,
    // and a size given on the command line wins for the run.
    if (settings.fullscreen == 0 && settings.windowWidth > 0 && settings.sizeSource != "the command line") {
        // The source is compared as text, so its wording must stay the same as in
        // applyCommandLine. With resolution=1280x720 and windowsize=800x600 a window opens at
        // 800x600; adding "-1024x768" makes it 1024x768.
        settings.screenWidth = settings.windowWidth;
        settings.screenHeight = settings.windowHeight;
        settings.sizeSource = configPath;
    }

    // Installed before the display is set up, so that a connection lost during the setup is
    // handled too.
    windowSetDisplayLostHandler(endOnLostDisplay);
    setupDisplay(settings);
    // NOTE: one place for the close button: every screen, the engine's and
    // the game's, takes its window events through the window layer.
    windowSetCloseHandler(endOnCloseButton);

    if (engine.framebufferTexture == 0) {
        // Made after setupDisplay because it takes its size from the engine's screen size. A
        // texture that already exists is kept.
        ZENT_CREATETEXTURE(engine.framebufferTexture, engine.screenWidth, engine.screenHeight);
    }

    // ZENT_CLEAR filled these before the settings were read, so they are taken again from the
    // target rate as it stands after setupDisplay.
    engine.currentFps = engine.targetFps;
    engine.framesThisSecond = engine.targetFps;
    engine.fpsTimer = 0;
    engine.frameStartTime = platformTimer();

    // The caller's audio argument takes effect here, before audio is opened. An off-word in the
    // configuration has already made the same call by itself.
    if (settings.audio == 0) ZENT_DISABLEAUDIO();
    ZENT_SDLDYLOAD();
    ZENT_INITAUDIO();

    // These sizes are fixed and do not follow numPlayers, which only goes into playerCount.
    int32_t inputPlayers = 4, inputButtons = 32, inputAxes = 16;
    ZENT_INITINPUT(inputPlayers, inputButtons, inputAxes);

    // The first frame, a black with a trace of blue, also tells whether the
    // picture on the screen can be read back; the next one starts black.
    ZENT_CLS(0, 0, 1, 255);
    ZENT_SYNC(0);
    // Has to follow the sync that shows the bluish frame and come before the next clear.
    probeFrontBuffer();
    ZENT_CLS(0, 0, 0, 255);
}

int32_t ZENT_GAMELEVEL_() { return gameLevel; }

int32_t ZENT_WINDOWSVERSION() { return 0; }

void ZENT_ENABLEDEBUG()
{
    // Written with logLine, because logDebug would drop the message while debug lines are still
    // off.
    logLine("Debug : Enabled!");
    debugLog = 1;
}

void ZENT_DISABLEDEBUG()
{
    logLine("Debug : Disabled!");
    debugLog = 0;
}

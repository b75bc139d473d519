// Program start, ZENT_INIT's settings from the configuration file and the
// command line, desktop detection and the start-up log of the real program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "engine/audio/audio_device.h"
#include "engine/core/build_info.h"
#include "engine/core/engine_state.h"
#include "engine/core/file_utils.h"
#include "engine/core/startup.h"
#include "test_support.h"

namespace {

// The code under test writes some results straight into globals, so the table tests call this
// before each case; otherwise a value set by one case would decide the outcome of the next.
void resetEngine()
{
    // A fresh EngineState brings back the defaults of all its fields at once. The globals below
    // live outside that struct, so each needs a line of its own, and so would another one that a
    // case checks.
    engine = EngineState{};
    gameLevel = 1;
    debugLog = 0;
    consoleLog = 0;
    rumbleEnabled = 1;
    audioDisabled = 0;
}

// The check gets the local InitSettings as its argument but reads engine and the other globals
// directly, so it has to run before the next resetEngine.
struct Case {
    const char* input;
    std::function<void(const InitSettings&)> check;
};

// The settings as they stand before the file or the command line is applied. Fullscreen starts at
// 1, so a check for 0 proves an option took effect and a check for 1 that nothing cleared it.
InitSettings gameArguments()
{
    InitSettings settings;
    settings.virtualWidth = 320;
    settings.virtualHeight = 200;
    settings.fps = 60;
    settings.fullscreen = 1;
    return settings;
}

}  // namespace

// Each text is applied to a reset state, and its check looks only at the values that this text is
// about.
TEST(Configuration, KeysOfTheConfigSection)
{
    const Case cases[] = {
        {"[CONFIG]\r\nresolution=1024X768\r\n", [](const InitSettings& s) {
             // A capital X separates the numbers as well as a small one; the asterisk in the next
             // case does not, and the width stays 0.
             EXPECT_EQ(s.screenWidth, 1024);
             EXPECT_EQ(s.screenHeight, 768);
         }},
        {"[CONFIG]\r\nresolution=1024*768\r\n", [](const InitSettings& s) { EXPECT_EQ(s.screenWidth, 0); }},
        {"[CONFIG]\r\nresolution=xx800xx600\r\n", [](const InitSettings& s) {
             // Leading and doubled x characters produce no empty numbers: "xx800xx600" still gives
             // 800 first and 600 second.
             EXPECT_EQ(s.screenWidth, 800);
             EXPECT_EQ(s.screenHeight, 600);
         }},
        {"[CONFIG]\r\nwidescreen=fake\r\n", [](const InitSettings&) {
             // "fake" raises both flags, so fakeWidescreen comes on top of widescreen and not in
             // place of it; "4:3" clears both.
             EXPECT_EQ(engine.widescreen, 1);
             EXPECT_EQ(engine.fakeWidescreen, 1);
         }},
        {"[CONFIG]\r\nwidescreen=4:3\r\n", [](const InitSettings&) {
             EXPECT_EQ(engine.widescreen, 0);
             EXPECT_EQ(engine.fakeWidescreen, 0);
         }},
        {"[CONFIG]\r\nfilter=0\r\n", [](const InitSettings&) {   // no widescreen key means wide
             EXPECT_EQ(engine.widescreen, 1);
             EXPECT_EQ(engine.textureFilter, 0);
         }},
        {"[CONFIG]\r\nrenderer=Soft\r\nfullscreen=off\r\nvsync=nochange\r\nantialias=true\r\n",
         [](const InitSettings& s) {
             EXPECT_EQ(engine.openglRenderer, 0);
             EXPECT_EQ(s.fullscreen, 0);
             // "nochange" has a value of its own, -1, apart from the 0 of switching vsync off.
             EXPECT_EQ(s.vsync, -1);
             EXPECT_EQ(s.antialias, 1);
         }},
        {"[CONFIG]\r\nfullscreen=maybe\r\nvsync=sometimes\r\n", [](const InitSettings& s) {
             EXPECT_EQ(s.fullscreen, 1);   // unknown words leave the setting alone
             // gameArguments does not set vsync, so this 1 is the value InitSettings starts with.
             EXPECT_EQ(s.vsync, 1);
         }},
        {"[CONFIG]\r\nconsole=on\r\n", [](const InitSettings&) {
             EXPECT_EQ(consoleLog, 1);
             // Switching the console on brings the debug log with it; the next case shows that a
             // debug key still has the last word.
             EXPECT_EQ(debugLog, 1);
         }},
        {"[CONFIG]\r\nconsole=on\r\ndebug=off\r\n", [](const InitSettings&) {
             EXPECT_EQ(consoleLog, 1);
             EXPECT_EQ(debugLog, 0);
         }},
        {"[CONFIG]\r\ndebug=on\r\nconsole=off\r\n", [](const InitSettings&) {
             // "debug" is read after "console", whatever the order in the file.
             EXPECT_EQ(consoleLog, 0);
             EXPECT_EQ(debugLog, 1);
         }},
        {"[CONFIG]\r\naudio=off\r\nsleep=on\r\ngamelevel=Hard\r\nbgra=0\r\n3dstereo=1\r\n",
         [](const InitSettings&) {
             EXPECT_EQ(audioDisabled, 1);
             EXPECT_EQ(engine.sleepMode, 1);
             EXPECT_EQ(gameLevel, 2);
             EXPECT_EQ(engine.bgraTextures, 0);
             EXPECT_EQ(engine.stereo3d, 1);
         }},
        {"[CONFIG]\r\nmusicvolume=2.5\r\nsfxvolume=7.5\r\nframeskip=auto\r\n", [](const InitSettings& s) {
             // Halves go to the even neighbour: 2.5 becomes 2 while 7.5 becomes 8. Adding 0.5 and
             // cutting off would give 3 for the first.
             EXPECT_EQ(s.musicVolume, 2);
             EXPECT_EQ(s.sfxVolume, 8);
             // "auto" is mode 0 and "1" is mode 1; a word that is not known gives -1, as the case
             // after next shows.
             EXPECT_EQ(engine.frameskipMode, 0);
             EXPECT_EQ(engine.frameskipActive, 0);
         }},
        {"[CONFIG]\r\nframeskip=1\r\n", [](const InitSettings&) {
             EXPECT_EQ(engine.frameskipMode, 1);
             EXPECT_EQ(engine.frameskipActive, 1);
         }},
        {"[CONFIG]\r\nframeskip=sometimes\r\n", [](const InitSettings&) { EXPECT_EQ(engine.frameskipMode, -1); }},
        // Binary junk, no sections: only the volume and frame-skip defaults apply.
        {"\x01\xff\x00garbage=1\n\n\n", [](const InitSettings& s) {
             EXPECT_EQ(s.musicVolume, 10);
             EXPECT_EQ(s.sfxVolume, 10);
             EXPECT_EQ(engine.frameskipMode, -1);
             EXPECT_EQ(s.screenWidth, 0);
         }},
        {"", [](const InitSettings& s) {
             EXPECT_EQ(s.musicVolume, 10);
             EXPECT_EQ(engine.widescreen, 1);
         }},
    };
    for (const Case& c : cases) {
        // A failure inside a check then also prints the configuration text that led to it.
        SCOPED_TRACE(c.input);
        resetEngine();
        engine.frameskipMode = 5;   // so that the always-read key shows it was read
        InitSettings settings = gameArguments();
        // Takes the text of the file, not its path, so no file is needed here. It changes settings
        // that are already filled, which is why gameArguments comes first.
        applyConfiguration(c.input, settings);
        c.check(settings);
    }
}

// Options are handled from left to right, so of two that contradict each other the later one wins.
TEST(CommandLine, OptionsInOrder)
{
    const Case cases[] = {
        {"-window -fullscreen", [](const InitSettings& s) { EXPECT_EQ(s.fullscreen, 1); }},
        {"-FullScreen -window", [](const InitSettings& s) { EXPECT_EQ(s.fullscreen, 0); }},
        {"--window", [](const InitSettings& s) { EXPECT_EQ(s.fullscreen, 1); }},
        {"-res 1024 768 -window", [](const InitSettings& s) {
             EXPECT_EQ(s.screenWidth, 1024);
             EXPECT_EQ(s.screenHeight, 768);
             // The size option takes the two arguments after it and ends the scan, so the -window
             // behind them has no effect and fullscreen keeps its 1.
             EXPECT_EQ(s.fullscreen, 1);   // never examined
         }},
        {"-window -resolution 800 600", [](const InitSettings& s) {
             // The same option placed before the size is still applied.
             EXPECT_EQ(s.fullscreen, 0);
             EXPECT_EQ(s.screenWidth, 800);
             EXPECT_EQ(s.screenHeight, 600);
         }},
        {"-1280x720 -resolution", [](const InitSettings& s) {
             // A closing -resolution has no two values to take, and the size ends as 0 by 0 even
             // with -1280x720 in front of it.
             EXPECT_EQ(s.screenWidth, 0);
             EXPECT_EQ(s.screenHeight, 0);
         }},
        {"-res wide 600", [](const InitSettings& s) { EXPECT_EQ(s.screenWidth, 0); }},
        {"-fullhd", [](const InitSettings& s) { EXPECT_EQ(s.screenWidth, 1920); }},
        {"-desktopmode", [](const InitSettings& s) {
             EXPECT_EQ(engine.noFrame, 1);
             EXPECT_EQ(s.fullscreen, 0);
             // The frameless window gets no size from the option; the width stays 0.
             EXPECT_EQ(s.screenWidth, 0);
         }},
        {"-benchmark", [](const InitSettings& s) {
             EXPECT_EQ(engine.debugFps, 1);
             EXPECT_EQ(s.vsync, 0);
             // The frame rate of 60 from gameArguments is replaced by 0, and vsync goes off with
             // it.
             EXPECT_EQ(s.fps, 0);
         }},
        {"-low -filter", [](const InitSettings& s) {
             // The later -filter leaves the texture filter on, while the scaler, frame skip and
             // vsync values of -low stay.
             EXPECT_EQ(engine.textureFilter, 1);
             EXPECT_EQ(engine.textureScaler, 0);
             EXPECT_EQ(engine.frameskipMode, 1);
             EXPECT_EQ(s.vsync, 0);
         }},
        {"-fakewide -nowide", [](const InitSettings&) {
             EXPECT_EQ(engine.widescreen, 0);
             EXPECT_EQ(engine.fakeWidescreen, 0);
         }},
        {"-16bpp -norumble -hard -altsync2 -nosuspendscreensaver -debug", [](const InitSettings& s) {
             // Six options in a row, each checked on its own value, show that none of them ends
             // the scan the way the size option does.
             EXPECT_EQ(s.depth, 16);
             EXPECT_EQ(rumbleEnabled, 0);
             EXPECT_EQ(gameLevel, 2);
             EXPECT_EQ(engine.altSync, 2);
             EXPECT_EQ(engine.suspendScreensaver, 0);
             EXPECT_EQ(debugLog, 1);
         }},
        {"-unknown -x 12", [](const InitSettings& s) { EXPECT_EQ(s.fullscreen, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        resetEngine();
        // The first element is the program's name, as in argv; the options start at index 1.
        std::vector<std::string> args = {"vokri"};
        std::string text = c.input;
        // Cuts at single blanks. For "-res 1024 768" the pieces start at 0, 5 and 10; the last
        // finds no blank, ends at the length 13, and at becomes 14, which ends the loop.
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find(' ', at);
            if (end == std::string::npos) end = text.size();
            args.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        InitSettings settings = gameArguments();
        // None means that the scan met no option that asks the program to do something else and
        // stop.
        EXPECT_EQ(applyCommandLine(args, settings), CommandLineStop::None);
        c.check(settings);
    }
}

TEST(CommandLine, StopsAtHelpAndShortcutAndAfter255Arguments)
{
    InitSettings settings;
    // Option names match in any case, and the call reports Help although -window follows.
    EXPECT_EQ(applyCommandLine({"vokri", "-HELP", "-window"}, settings), CommandLineStop::Help);
    // Of two stopping options the first one decides the result.
    EXPECT_EQ(applyCommandLine({"vokri", "-createshortcut", "-help"}, settings), CommandLineStop::CreateShortcut);

    // Index 0 is the program's name, so 257 elements hold 256 arguments, one more than is
    // examined. The "x" fillers match no option.
    std::vector<std::string> args(257, "x");
    args[256] = "-window";
    // Sets a known start, so that a 1 after the call proves that the -window at index 256 was not
    // reached.
    settings.fullscreen = 1;
    applyCommandLine(args, settings);
    EXPECT_EQ(settings.fullscreen, 1);
    // Index 255 is the last one examined. The -window at 256 is still there, but the case above
    // showed that it does nothing, so the 0 comes from this one.
    args[255] = "-window";
    applyCommandLine(args, settings);
    EXPECT_EQ(settings.fullscreen, 0);
}

TEST(ProgramStart, SplitsPathWithUsrBinFirst)
{
    // Copied into a string, because the pointer from getenv may no longer be valid after setenv
    // changes the variable.
    std::string savedPath = getenv("PATH");
    setenv("PATH", "/bin::/opt/x:/usr/bin", 1);
    // Writable arrays and a closing null pointer give argv the form that main receives.
    char arg0[] = "/tmp/vokri";
    char arg1[] = "-quiet";
    char* argv[] = {arg0, arg1, nullptr};
    resetPathCaches();
    ZENT_PROGRAMSTART(2, argv);
    // Restored before the checks, because PATH belongs to the whole process and later tests and
    // their child processes would inherit the changed one.
    setenv("PATH", savedPath.c_str(), 1);
    // Entry 0 is an empty filler, since the list counts from one. The empty item between the two
    // colons is dropped, /usr/bin moves to the front, and each folder gains a closing slash.
    EXPECT_EQ(execPath, (std::vector<std::string>{"", "/usr/bin/", "/opt/x/", "/bin/"}));
    EXPECT_EQ(consoleLog, 0);
}

// Runs a copy of the real program as a child process, in a new folder for each test. The program
// looks for its configuration and save file beside itself, so tests can write a vokri.conf there
// without touching the game's folder.
class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = makeTempDir();
        program = isolatedGameCopy(folder);
        fakeBin = folder + "/bin";
        mkdir(fakeBin.c_str(), 0755);
    }
    void TearDown() override { removeTree(folder); }

    // Runs the program with a PATH whose "pidof" finds no desktop and a fixed environment.
    RunResult run(const std::vector<std::string>& args, const std::string& pidofScript = "exit 1")
    {
        // The script notes the name it was asked for before it runs pidofScript, whose exit status
        // becomes that of pidof: 0 means the process was found. Appending keeps all the names
        // asked during one run.
        writeFile(fakeBin + "/pidof", "#!/bin/sh\necho \"$1\" >> " + folder + "/pidof.log\n" + pidofScript + "\n");
        // writeFile does not make files executable, and without that permission the script could
        // not be run as a command.
        chmod((fakeBin + "/pidof").c_str(), 0755);
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        // fakeBin stands first, so this pidof is found before the system's. The entries replace
        // inherited variables of the same name, the others stay, and the dummy driver lets SDL run
        // without a sound device.
        return runProgram(argv, {"PATH=" + fakeBin + ":/usr/bin:/bin", "HOME=/home/u", "LANG=en_GB.UTF-8",
                                 "LANGUAGE=", "SDL_AUDIODRIVER=dummy"});
    }

    std::string folder, program, fakeBin;
};

// Compares the beginning of the output line by line, so an added, missing or moved start-up
// message shows at the place where it happens.
TEST_F(Program, StartUpLogInOrderThenHelp)
{
    RunResult result = run({"-help"});
    EXPECT_EQ(result.exitCode, 0);
    std::vector<std::string> expected = {
        "",
        " * Z E N T   E N G I N E * ",
        "",
        "by the vokri developers",
        "",
        std::string("version 0.2.") + ZENT_BUILD_DATE,
        "",
        "Init : Run Command : command(0) = " + program,
        "Init : Application Name : appname = vokri",
        "Init : Save file is = " + folder + "/save.dat",
        "Init : Are you unix-like?",
        "Init : Hi Linux!!!",
        "Init : ''Freedom is the most precious thing.''  ;) ",
        "Init : LANG = en_GB.UTF-8",
        "Init : LANGUAGE = ",
        "Init : Could not determine your window manager.",
        "Init : Current directory is : curdir = " + std::filesystem::current_path().string(),
        "Init : Executable directory is : exepath = " + folder,
        "Init : Home directory is : homedir = /home/u/",
        "Init : Configuration file is = " + folder + "/vokri.conf",
        "Init : No settings file at " + folder + "/vokri.conf",
        "",
        "Command line options: ",
        "",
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
        "",
        "System : zent_end",
    };
    std::vector<std::string> lines = splitLines(result.out);
    // Has to be an ASSERT: going on with fewer lines would make the loop below read past the end
    // of the list.
    ASSERT_GE(lines.size(), expected.size()) << result.out;
    for (size_t i = 0; i < expected.size(); i++) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;

    // The statistics come near the end: no frames were shown before the help.
    EXPECT_NE(result.out.find("Screen : Total Frames Rendered = 0\n"), std::string::npos);
    // The last four lines only, as the statistics before them are not compared here. The closing
    // "" is an empty line: the output ends with two line feeds.
    std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Bye bye!", "", "Leaving... Bye!", ""}));
}

TEST_F(Program, QuietSilencesEverything)
{
    // The option counts in any case and even inside a longer argument, as "x-quietx" shows.
    for (const char* quiet : {"-quiet", "-QUIET", "x-quietx", "-noconsole"}) {
        RunResult result = run({"-window", quiet, "-help"});
        EXPECT_EQ(result.exitCode, 0) << quiet;
        EXPECT_EQ(result.out, "") << quiet;
    }
}

TEST_F(Program, ConfigurationFileBesideTheProgram)
{
    // "console=off" stops the log once the settings are read; "debug" after it
    // turns the debug lines on again for a log that is on.
    writeFile(folder + "/vokri.conf", "[CONFIG]\r\nconsole=off\r\n");
    RunResult result = run({"-help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("Init : Loading settings from"), std::string::npos);
    EXPECT_EQ(result.out.find("Command line options"), std::string::npos);

    // Section and key are spelled in another case than in the first file, and are still found.
    writeFile(folder + "/vokri.conf", "[config]\r\nDebug=on\r\n");
    result = run({"-help"});
    EXPECT_NE(result.out.find("DEBUG:        System : zent_clear\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("DEBUG:        Memory : ini="), std::string::npos);

    // The command line wins over the file.
    result = run({"-nodebug", "-help"});
    EXPECT_EQ(result.out.find("DEBUG:"), std::string::npos);
}

TEST_F(Program, DetectsTheDesktopThroughPidof)
{
    struct { const char* running; const char* line; } cases[] = {
        {"ksmserver", "Init : Detected KDE"},
        {"gnome-session", "Init : Detected GNOME"},
        {"xfce-mcs-manage", "Init : Detected XFCE"},
        {"xfce4-session", "Init : Detected XFCE"},
        {"lxsession", "Init : Detected LXDE"},
    };
    for (auto c : cases) {
        // Starting each run with no log makes the file checked after the loop belong to the last
        // run alone. That run looks for lxsession, the last name asked, so the other four come
        // before it.
        unlink((folder + "/pidof.log").c_str());
        // The test command succeeds for one name only: with "lxsession" the script ends with [
        // "$1" = "lxsession" ].
        RunResult result = run({"-help"}, std::string("[ \"$1\" = \"") + c.running + "\" ]");
        EXPECT_NE(result.out.find(std::string(c.line) + "\n"), std::string::npos) << c.running;
    }
    // Each name goes to pidof as its own argument, and both XFCE names are asked.
    EXPECT_EQ(readFile(folder + "/pidof.log"),
              "ksmserver\ngnome-session\nxfce-mcs-manage\nxfce4-session\nlxsession\n");
}

// The display set-up, the first frames and the end of the program, each in a
// child process: this program started again with "--engine-child" runs the
// engine's start with the options that follow, reports what it made, runs
// the asked number of frames and ends through ZENT_END.
//
// The expectations are for the test display's 1280 x 1024 desktop.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/shutdown.h"
#include "engine/core/startup.h"
#include "engine/platform/window.h"
#include "test_support.h"

namespace {

// Starts the engine with the options from `argv[2]` on, then writes its state as one line that the
// parent searches for single fields.
int runChild(int argc, char** argv)
{
    std::vector<char*> args = {argv[0]};
    for (int i = 2; i < argc; i++) args.push_back(argv[i]);
    ZENT_PROGRAMSTART(static_cast<int>(args.size()), args.data());
    // The expected values follow from the 320 x 200 area and the 60 frames per second asked for
    // here. On a 1280 x 1024 full screen the scale is 1280 / 320 = 4 across and 1024 / 200 = 5.12
    // down.
    ZENT_INIT("", 320, 200, 60, 4, 0, 0, 32, 1, 0, 1, 1);

    int windowWidth = 0, windowHeight = 0, sdlFull = 0, borderless = 0;
    // The engine's window is looked up by trying SDL's small window ids. If none is found the
    // values stay 0; if there were several, the last would be reported.
    for (Uint32 id = 1; id < 16; id++) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (!window) continue;
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        Uint32 flags = SDL_GetWindowFlags(window);
        // SDL's desktop full screen mode contains this bit too, so both kinds of full screen count
        // as 1.
        sdlFull = (flags & SDL_WINDOW_FULLSCREEN) ? 1 : 0;
        borderless = (flags & SDL_WINDOW_BORDERLESS) ? 1 : 0;
    }
    // Read after the start, these show what the engine put into its own environment. A missing
    // variable is printed as "unset", which keeps it apart from an empty one.
    const char* vsyncEnv = getenv("__GL_SYNC_TO_VBLANK");
    const char* refreshEnv = getenv("LIBGL_SYNC_REFRESH");
    char cwd[4096] = {};
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
    // The report goes to stderr, apart from the engine's log on stdout, so a quiet run can still
    // be checked for an empty log. Single blanks part the fields because `Child::reports` matches
    // on them. `%g` drops trailing zeros ("4,5.12"), while the fixed decimals make rounded values
    // comparable as text.
    fprintf(stderr,
            "CHILD size=%dx%d scale=%g,%g full=%d flags=%d window=%dx%d sdlfull=%d borderless=%d interval=%g "
            "sleep=%d side=%d aspect=%.4f sidescaled=%d menu=%d camz=%.2f far=%d fov=%.7f vsync=%s,%s pages=%d "
            "xid=%s scaler=%d compression=%d format=0x%X bgra=%d imaging=%d cwd=%s\n",
            engine.screenWidth, engine.screenHeight, engine.scaleX, engine.scaleY, engine.fullscreen,
            engine.screenFlags, windowWidth, windowHeight, sdlFull, borderless, engine.frameInterval,
            engine.sleepMode, engine.sideMargin, engine.aspectRatio, engine.sideMarginScaled, engine.menuMargin,
            engine.cameraZ, engine.farPlane, engine.fovFactor, vsyncEnv ? vsyncEnv : "unset",
            refreshEnv ? refreshEnv : "unset", engine.screenPages, engine.windowXid != 0 ? "yes" : "no",
            engine.textureScaler, engine.textureCompression, engine.textureFormat, engine.bgraTextures,
            engine.arbImaging, cwd);
    // `startChild` passes the number of frames this way, which keeps it out of the options the
    // engine reads.
    int frames = getenv("CHILD_FRAMES") ? atoi(getenv("CHILD_FRAMES")) : 0;
    for (int i = 0; i < frames; i++) {
        // This loop draws nothing, so the flag is set by hand ahead of each ZENT_SYNC.
        engine.frameDrawn = 1;
        ZENT_SYNC(0);
    }
    // As no return follows, ZENT_END has to end the process, and its exit code is what the parent
    // sees.
    ZENT_END();
}

// What a finished child left behind: the engine's log in `lines`, split from stdout, and the state
// line in `report`, taken from stderr. `report` is empty when the child ended before writing it.
struct Child {
    RunResult run;
    std::vector<std::string> lines;
    std::string report;   // the CHILD line

    // The whole line must be equal, trailing blanks included; the desktop size warning ends in
    // one.
    bool has(const std::string& line) const
    {
        for (const std::string& l : lines) {
            if (l == line) return true;
        }
        return false;
    }
    // For lines whose end varies from run to run, such as the average frame rate.
    bool startsWith(const std::string& prefix) const
    {
        for (const std::string& l : lines) {
            if (l.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }
    // Each of `expected` appears, in this order (other lines may stand between).
    ::testing::AssertionResult inOrder(const std::vector<std::string>& expected) const
    {
        // `next` is the entry still waited for, and one log line can satisfy one entry at most, so
        // a text listed twice must appear twice. For {A, B} the log "A, x, B" passes; the log "B,
        // A" stops after A and names B.
        size_t next = 0;
        for (const std::string& l : lines) {
            if (next < expected.size() && l == expected[next]) next++;
        }
        if (next == expected.size()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "missing or out of order: \"" << expected[next] << "\"\n"
                                             << run.out;
    }
    // Blanks are added around both strings so that a field matches only as a whole: "flags=2" is
    // not found in "flags=262146", nor "full=1" in "sdlfull=1". The padding of the report lets its
    // first and last fields match too.
    bool reports(const std::string& field) const { return (" " + report + " ").find(" " + field + " ") != std::string::npos; }
};

// Runs this program once more in child mode and waits for its end. A fresh process is needed
// because the engine's start and end work on process-wide state and the end exits.
Child startChild(const std::vector<std::string>& options, int frames = 0, const std::vector<std::string>& env = {})
{
    std::vector<std::string> argv = {"/proc/self/exe", "--engine-child"};
    argv.insert(argv.end(), options.begin(), options.end());
    std::vector<std::string> environment = {"CHILD_FRAMES=" + std::to_string(frames)};
    environment.insert(environment.end(), env.begin(), env.end());
    Child child;
    child.run = runProgram(argv, environment, 120);
    child.lines = splitLines(child.run.out);
    for (const std::string& line : splitLines(child.run.err)) {
        // The mark "CHILD " is six characters long; what follows it is kept as the report.
        if (line.rfind("CHILD ", 0) == 0) child.report = line.substr(6);
    }
    return child;
}

class Display : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A missing display is a failure, not a skip, so a run without one cannot pass unnoticed.
        // A display of another size only skips, since the expected numbers would not fit it.
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display (DISPLAY)";
        int w = 0, h = 0;
        windowDesktopSize(w, h);
        if (w != 1280 || h != 1024) GTEST_SKIP() << "the expectations are for a 1280x1024 desktop, not " << w << "x" << h;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Two arguments are enough here: a child with no engine options at all is the plain default
    // start.
    if (argc >= 2 && std::string(argv[1]) == "--engine-child") return runChild(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// One child per option set, so no choice of mode can carry over into the next.
TEST_F(Display, ModeChoiceForOptionSets)
{
    // The trailing blank is part of the logged line, and `has` compares whole lines.
    const std::string warning = "Screen : Warning! Can't create a window bigger than the desktop. ";
    struct Case {
        std::vector<std::string> options;
        // These must appear in this order; other lines may stand between them.
        std::vector<std::string> lines;
        // The scale is the screen size over the 320 x 200 area: 800 / 320 = 2.5 and 600 / 200 = 3.
        // The screen flags build on the window's 2: full screen gives 3 and a window without a
        // frame gives 10.
        std::vector<std::string> fields;
        // Checked both ways, so a set with false here fails if the warning does appear. A window
        // asked for at the desktop's own size, such as "-res 1280 1024", gets the warning and
        // falls back to 320 x 200.
        bool warns;
    } cases[] = {
        {{}, {"Screen : Using 1280x1024, 32 bit, full screen."},
         {"size=1280x1024", "scale=4,5.12", "full=1", "flags=3", "window=1280x1024", "sdlfull=1"}, false},
        {{"-window"}, {"Screen : Using  320x200, 32 bit, window."},
         {"size=320x200", "scale=1,1", "full=0", "flags=2", "window=320x200", "sdlfull=0"}, true},
        {{"-window", "-res", "800", "600"}, {"Screen : Using  800x600, 32 bit, window."},
         {"size=800x600", "scale=2.5,3", "window=800x600", "sdlfull=0"}, false},
        // "-res" ends the examination: "-window" is never seen, full screen is
        // asked for at a size the display does not list, a window follows.
        {{"-res", "1024", "768", "-window"},
         {"Screen : 1024x768, 32 bit - resolution not supported!", "Screen : Using  1024x768, 32 bit, window."},
         {"size=1024x768", "full=0", "window=1024x768"}, false},
        {{"-res", "1600", "1200"},
         {"Screen : 1600x1200, 32 bit - resolution not supported!", warning, "Screen : Using  320x200, 32 bit, window."},
         {"size=320x200", "full=0"}, true},
        {{"-desktopmode"}, {warning, "Screen : Using  320x200, 32 bit, window."},
         {"size=320x200", "flags=10", "borderless=1", "sdlfull=0"}, true},
        {{"-windownoframe", "-fullscreen", "-640x480"}, {"Screen : Using  640x480, 32 bit, window."},
         {"flags=10", "borderless=1"}, false},
        {{"-nospeedlimit", "-window"}, {"Screen : Sync rate is 0 frames per second."},
         {"interval=0", "sleep=1"}, true},
        {{"-window", "-antialias", "-640x400"}, {"Screen : Using  640x400, 32 bit, window."},
         {"flags=262146", "window=640x400", "scale=2,2"}, false},
        {{"-window", "-24bpp", "-res", "1280", "1024"}, {warning, "Screen : Using  320x200, 24 bit, window."}, {}, true},
        {{"-24bpp"}, {"Screen : Using 1280x1024, 24 bit, full screen."}, {"full=1"}, false},
    };
    for (const Case& c : cases) {
        // The options joined together label each failed check, since the sets share the same lines
        // of test code.
        std::string name;
        for (const std::string& option : c.options) name += option + " ";
        Child child = startChild(c.options);
        // Without a clean exit the log and report may be incomplete, so the test stops here
        // instead of adding failures that follow from it.
        ASSERT_EQ(child.run.exitCode, 0) << name << child.run.out << child.run.err;
        EXPECT_TRUE(child.has("Screen : Detected 1280x1024 desktop.")) << name;
        EXPECT_TRUE(child.inOrder(c.lines)) << name;
        EXPECT_EQ(child.has(warning), c.warns) << name;
        EXPECT_TRUE(child.has("Screen : Setting screen mode . . . OK!")) << name;
        for (const std::string& field : c.fields) EXPECT_TRUE(child.reports(field)) << name << field << "\n" << child.report;
        EXPECT_TRUE(child.reports("xid=yes")) << name;
        // The engine is expected to end up in the folder of the test program, whichever options
        // were given.
        EXPECT_TRUE(child.reports("cwd=" + std::string(VOKRI_BUILD_DIR) + "/tests")) << name << child.report;
    }
}

TEST_F(Display, DefaultStartLogsLineForLine)
{
    Child child = startChild({}, 0);
    ASSERT_EQ(child.run.exitCode, 0) << child.run.out << child.run.err;
    // The display set-up's lines, one after the other; an entry ending in
    // "*" stands for any line starting with the text before it.
    std::vector<std::string> expected = {
        "Screen : Detected 1280x1024 desktop.",
        "Screen : Using 1280x1024, 32 bit, full screen.",
        "Screen : Sync rate is 60 frames per second.",
        "Screen : Setting screen mode . . . OK!",
        "Screen : Window XID is *",
        "OpenGL : GPU / Renderer = llvmpipe*",
        "OpenGL : Vendor = Mesa*",
        "OpenGL : Driver version = 4.5 (Compatibility Profile) Mesa*",
        "OpenGL : OpenGL Version = 4.5",
        "OpenGL : MAX texture size =  16384",
        "OpenGL : Texture scaler enabled by default.",
        "OpenGL : extensions = GL_*",
        "OpenGL : Found OpenGL version 3.1 or newer.",
        "OpenGL : GL_ARB_compatibility detected! Ok!",
        "OpenGL : video card supports BGRA textures : using it.",
        "OpenGL : texture compression is disabled by default ( Mesa / Intel ). ",
        "OpenGL : video card supports texture compression : NOT using it.",
        "OpenGL : GL_ARB_imaging is NOT supported.",
        "OpenGL : GL_ARB_vertex_buffer_object is supported.",
        "OpenGL : setting VSYNC ON...",
        "OpenGL : VSYNC : glXSwapIntervalSGI : OK",
    };
    // Lines before the display set-up are passed over; from there on the comparison allows no gap.
    size_t first = 0;
    while (first < child.lines.size() && child.lines[first].rfind("Screen : Detected", 0) != 0) first++;
    // Also catches a log without the "Detected" line: `first` then equals the number of lines and
    // the sum is too large. After it, indexing up to `first + i` stays inside the list.
    ASSERT_LT(first + expected.size(), child.lines.size()) << child.run.out;
    for (size_t i = 0; i < expected.size(); i++) {
        const std::string& want = expected[i];
        const std::string& got = child.lines[first + i];
        // The star is cut off and the rest must stand at position 0. `back()` needs an entry that
        // is not empty, which holds for the list above.
        if (want.back() == '*') EXPECT_EQ(got.rfind(want.substr(0, want.size() - 1), 0), 0u) << got;
        else EXPECT_EQ(got, want);
    }
    // The audio set-up follows, then the input set-up.
    EXPECT_TRUE(child.inOrder({"OpenGL : VSYNC : glXSwapIntervalSGI : OK", "Input: Player 1 > Keyboard",
                               "Input: 0 joystick(s) detected.", "System : zent_end"}));
    EXPECT_TRUE(child.reports("scaler=1"));
    EXPECT_TRUE(child.reports("bgra=1"));
    // The software renderer names Mesa only in its vendor and version.
    EXPECT_TRUE(child.reports("compression=0"));
    EXPECT_TRUE(child.reports("format=0x1908"));
    EXPECT_TRUE(child.reports("imaging=0"));
    // With sync on by default both variables are set to 1, the first for `__GL_SYNC_TO_VBLANK` and
    // the second for `LIBGL_SYNC_REFRESH`.
    EXPECT_TRUE(child.reports("vsync=1,1"));
    // Geometry of the 320 x 200 area, widescreen on.
    EXPECT_TRUE(child.reports("side=0")) << child.report;
    // 320 / 200 = 1.6, with no side margin taken off.
    EXPECT_TRUE(child.reports("aspect=1.6000"));
    EXPECT_TRUE(child.reports("menu=27"));
    // This agrees with the field of view factor checked below: 200 x 1.2071068 = 241.42, with a
    // minus sign.
    EXPECT_TRUE(child.reports("camz=-241.42"));
    EXPECT_TRUE(child.reports("far=5241"));
    EXPECT_TRUE(child.reports("fov=1.2071068"));
}

TEST_F(Display, RendererAndSyncOptions)
{
    // These switches act on separate fields, so one child can check them together.
    Child narrow = startChild({"-nowide", "-window", "-notexturecompression", "-nobgra", "-notexturescaler"});
    ASSERT_EQ(narrow.run.exitCode, 0);
    // The three numbers belong together: with a margin of 27 the aspect is 320 / (200 + 2 x 27) =
    // 1.2598, and 27 x 1.2598 is just over 34, the scaled margin.
    EXPECT_TRUE(narrow.reports("side=27")) << narrow.report;
    EXPECT_TRUE(narrow.reports("aspect=1.2598"));
    EXPECT_TRUE(narrow.reports("sidescaled=34"));
    EXPECT_TRUE(narrow.reports("scaler=0"));
    EXPECT_TRUE(narrow.reports("format=0x1908"));   // compression off: plain RGBA
    EXPECT_TRUE(narrow.has("OpenGL : video card supports BGRA textures : NOT using it."));
    EXPECT_TRUE(narrow.has("OpenGL : video card supports texture compression : NOT using it."));
    // Switched off by option, the scaler must not log its "enabled by default" line either.
    EXPECT_FALSE(narrow.startsWith("OpenGL : Texture scaler"));

    // Asked for, compression is used on Mesa too.
    Child compressed = startChild({"-window", "-texturecompression"});
    ASSERT_EQ(compressed.run.exitCode, 0);
    EXPECT_TRUE(compressed.reports("compression=1")) << compressed.report;
    // The default start reports 0x1908 here, so the option changes the texture format and not just
    // the flag.
    EXPECT_TRUE(compressed.reports("format=0x84EE"));
    EXPECT_TRUE(compressed.has("OpenGL : video card supports texture compression : using it."));
    EXPECT_FALSE(compressed.startsWith("OpenGL : texture compression is disabled by default"));

    // "-debug" is needed for the check on the missing DEBUG line: without it that line would be
    // absent in any case.
    Child keep = startChild({"-vsyncnochange", "-window", "-debug"});
    ASSERT_EQ(keep.run.exitCode, 0);
    EXPECT_TRUE(keep.has("OpenGL : not changing VSYNC"));
    EXPECT_FALSE(keep.startsWith("OpenGL : VSYNC :"));
    EXPECT_FALSE(keep.startsWith("DEBUG:        Screen : __GL_SYNC_TO_VBLANK"));
    // Leaving sync alone covers the environment as well as the swap interval call.
    EXPECT_TRUE(keep.reports("vsync=unset,unset")) << keep.report;

    Child off = startChild({"-novsync", "-window", "-debug"});
    ASSERT_EQ(off.run.exitCode, 0);
    // The variable must be set before the screen mode, and the swap interval after it, so the
    // order is checked and not just the presence.
    EXPECT_TRUE(off.inOrder({"DEBUG:        Screen : __GL_SYNC_TO_VBLANK=0", "Screen : Setting screen mode . . . OK!",
                             "OpenGL : setting VSYNC OFF...", "OpenGL : VSYNC : glXSwapIntervalSGI : OK"}));
    EXPECT_TRUE(off.reports("vsync=0,0"));

    Child software = startChild({"-software", "-window"}, 3);
    ASSERT_EQ(software.run.exitCode, 0) << software.run.out << software.run.err;
    EXPECT_TRUE(software.inOrder({"Screen : Using  320x200, 32 bit, window.",
                                  "Screen : WARNING! Using SOFTWARE RENDERER. This is NOT fully supported!!!",
                                  "Screen : Setting screen mode . . . OK!"}));
    // The software renderer skips the whole OpenGL set-up, so not one line of it may show.
    EXPECT_FALSE(software.startsWith("OpenGL :"));
    EXPECT_TRUE(software.reports("pages=2"));
    EXPECT_TRUE(software.reports("flags=0"));
    EXPECT_TRUE(software.reports("size=320x200"));
    // The total is one more than the frames asked for: 3 here give 4.
    EXPECT_TRUE(software.has("Screen : Total Frames Rendered = 4"));
}

TEST_F(Display, EndWritesStatisticsAndExitsWithZero)
{
    Child window = startChild({"-window"}, 30);
    ASSERT_EQ(window.run.exitCode, 0) << window.run.out << window.run.err;
    // 30 loop rounds are counted as 31. The two empty entries need two empty lines in the log, one
    // after each farewell.
    EXPECT_TRUE(window.inOrder({"System : zent_end", "Screen : Total Frames Rendered = 31", "Bye bye!", "",
                                "Leaving... Bye!", ""}));
    EXPECT_TRUE(window.startsWith("Screen : Average FPS = "));
    // A window never changed the desktop's mode, so there is nothing to restore; the full screen
    // run below must log it.
    EXPECT_FALSE(window.startsWith("Screen : Restoring"));
    // Guards the index two from the end in the next check.
    ASSERT_GE(window.lines.size(), 4u);
    // One further line may follow the farewell and nothing more, so no late message can slip in
    // after it.
    EXPECT_EQ(window.lines[window.lines.size() - 2], "Leaving... Bye!");

    Child full = startChild({}, 5, {});
    ASSERT_EQ(full.run.exitCode, 0);
    EXPECT_TRUE(full.inOrder({"Screen : Total Frames Rendered = 6", "Screen : Restoring 1280x1024 desktop . . . OK!",
                              "Bye bye!"}));

    Child debug = startChild({"-window", "-debug"}, 0);
    EXPECT_TRUE(debug.inOrder({"System : zent_end", "DEBUG:        System : zent_clear"}));
    EXPECT_TRUE(debug.startsWith("DEBUG:        Memory : ini="));
    EXPECT_TRUE(debug.startsWith("DEBUG:        Memory : end="));

    // Frames are run on purpose, so the end has statistics it could write. The child's own report
    // is on stderr and does not disturb the check for an empty log.
    Child quiet = startChild({"-window", "-quiet"}, 10);
    EXPECT_EQ(quiet.run.exitCode, 0);
    EXPECT_EQ(quiet.run.out, "");

    // "-help" ends before any window: no frame was run.
    Child help = startChild({"-help"});
    EXPECT_EQ(help.run.exitCode, 0);
    EXPECT_TRUE(help.has("Screen : Total Frames Rendered = 0"));
    EXPECT_FALSE(help.startsWith("Screen : Detected"));
    // The child ended inside the engine's start, before `runChild` could write its report.
    EXPECT_EQ(help.report, "");
}

// No fixture is used, because this must run without a real display. The address names a display
// where no server is expected.
TEST(DisplayFailure, NoScreenEndsWithExitCodeOne)
{
    Child child = startChild({"-window"}, 0, {"DISPLAY=:7999"});
    EXPECT_EQ(child.run.exitCode, 1) << child.run.out << child.run.err;
    // The unreachable display shows first as a desktop of 0x0 and then as the failed screen mode.
    EXPECT_TRUE(child.inOrder({"Screen : Detected 0x0 desktop.",
                               "Screen : Setting screen mode . . . ERROR! Can't set video mode!"}));
    EXPECT_FALSE(child.startsWith("OpenGL"));
    // The failure leaves by another way than the normal end, so its farewell must be missing.
    EXPECT_FALSE(child.has("Bye bye!"));
    EXPECT_EQ(child.report, "");
}

namespace {

// The line right after `line` in the child's log, or "".
std::string lineAfter(const Child& child, const std::string& line)
{
    // Stopping at `i + 1 < size` leaves out the last line, which has none after it, and also holds
    // for an empty log, where `size - 1` would wrap around. The first match counts.
    for (size_t i = 0; i + 1 < child.lines.size(); i++) {
        if (child.lines[i] == line) return child.lines[i + 1];
    }
    return "";
}

}  // namespace

// When no screen can be made, the line after "Can't set video mode!" says
// why: the size asked for and who asked for it, or the display that could
// not be reached.
TEST(DisplayFailure, ReasonFollowsTheFailure)
{
    const std::string failure = "Screen : Setting screen mode . . . ERROR! Can't set video mode!";
    // A copy of this program in a folder of its own, with a configuration file beside it.
    const std::string folder = makeTempDir();
    // The configuration file is found by the program's own path and name, "display_child" beside
    // "display_child.conf". With a copy, the setting cannot reach the other tests that run the
    // real program.
    const std::string copy = folder + "/display_child";
    // Copied by its real name: under a user-mode emulator /proc/self/exe
    // opens the emulator's own handle of the program, already read partway.
    copyFile(std::filesystem::read_symlink("/proc/self/exe"), copy);
    // The copy has to be executable to be started as a child.
    chmod(copy.c_str(), 0755);
    // The minus sign makes the width negative, the same fault as on the command line, but the
    // reason must name this file as its source.
    writeFile(folder + "/display_child.conf", "[CONFIG]\nresolution=-800x600\n");

    struct {
        const char* name;
        std::string program;
        std::vector<std::string> options;
        // Added for the child alone; this process keeps its own DISPLAY.
        std::vector<std::string> environment;
        std::string reason;   // the start of the line after the failure
    } cases[] = {
        {"negative width on the command line", "/proc/self/exe", {"-window", "-res", "-640", "480"}, {},
         "Screen : The size -640x480 asked for by the command line is not a size a screen can have."},
        {"negative height in full screen", "/proc/self/exe", {"-fullscreen", "-res", "640", "-5"}, {},
         "Screen : The size 640x-5 asked for by the command line is not a size a screen can have."},
        {"negative width in the configuration file", copy, {"-window"}, {},
         "Screen : The size -800x600 asked for by " + folder + "/display_child.conf is not a size a screen can have."},
        {"no display there", "/proc/self/exe", {"-window"}, {"DISPLAY=:7999"},
         "Screen : No display could be opened (DISPLAY=:7999): "},
        {"no display named", "/proc/self/exe", {"-window"}, {"DISPLAY="}, "Screen : No display could be opened (DISPLAY=)"},
    };
    // `startChild` is not used here because it runs this program itself, and one case needs the
    // copy.
    for (const auto& c : cases) {
        std::vector<std::string> argv = {c.program, "--engine-child"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        Child child;
        child.run = runProgram(argv, c.environment, 120);
        child.lines = splitLines(child.run.out);
        EXPECT_EQ(child.run.exitCode, 1) << c.name << "\n" << child.run.out;
        // Only the start is compared, since the case ending in ": " is followed by a text that may
        // vary. If the failure line is missing, `lineAfter` gives "" and the check fails.
        EXPECT_EQ(lineAfter(child, failure).substr(0, c.reason.size()), c.reason) << c.name << "\n" << child.run.out;
    }
    // Removed after the loop, as the copy is run from this folder.
    removeTree(folder);
}

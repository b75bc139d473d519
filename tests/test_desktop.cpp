// The desktop integration against stand-in desktop programs: small shell
// scripts in a temporary folder that append their name and then each of
// their arguments, one per line, to a calls file. The exec path and PATH
// point at that folder only, so no real dialog can ever appear.
//
// What needs the engine's start or end runs in a child: this program started
// again with "--engine-child MODE ...".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/desktop.h"
#include "engine/core/engine_state.h"
#include "engine/core/file_utils.h"
#include "engine/core/shutdown.h"
#include "engine/core/startup.h"
#include "engine/platform/process.h"
#include "log_capture.h"
#include "test_support.h"

namespace {

using Calls = std::vector<std::vector<std::string>>;

// "--engine-child start OPTIONS..." starts the engine (window and all) and
// ends it; "--engine-child open NAME" hands NAME to a threaded opener and
// ends at once.
int runChild(int argc, char** argv)
{
    // Reading `argv[2]` is allowed because main sends a run here only with three arguments or
    // more. In "open" mode `argv[3]` is read as well, so the NAME must be there.
    const std::string mode = argv[2];
    std::vector<char*> args = {argv[0]};
    for (int i = mode == "start" ? 3 : 4; i < argc; i++) args.push_back(argv[i]);
    ZENT_PROGRAMSTART(static_cast<int>(args.size()), args.data());
    if (mode == "start") {
        ZENT_INIT("", 320, 200, 60, 4, 0, 0, 32, 1, 0, 1, 1);
        // The line goes to stderr, where `Desktop::child` looks for exactly this prefix; the two
        // must change together.
        fprintf(stderr, "CHILD xid=%d\n", engine.windowXid);
    } else {
        // The 1 asks for the threaded opener, so the call can return while the opener still runs
        // and ZENT_END meets it in that state.
        ZENT_OPENFILE(argv[3], 1);
    }
    // No return statement follows, so ZENT_END has to end the process itself.
    ZENT_END();
}

// Most tests call the engine inside this process, so the fixture swaps the globals they touch
// (PATH, `execPath`, the desktop kind and the window number) and puts them back afterwards.
// Without that, one test's fake programs would be searched for by the next.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = makeTempDir();
        bin = folder + "/bin";
        mkdir(bin.c_str(), 0755);
        callsFile = folder + "/calls";
        // The value is copied into a string because the setenv below may invalidate the pointer
        // from getenv. An unset PATH is saved as "" and comes back as an empty variable.
        savedPath = getenv("PATH") ? getenv("PATH") : "";
        savedExecPath = execPath;
        savedKind = engine.desktopKind;
        savedXid = engine.windowXid;
        // With this folder as the whole PATH, the fake scripts must use shell built-ins or
        // absolute paths such as /bin/sleep.
        setenv("PATH", bin.c_str(), 1);
        // The folder ends in a slash because the search puts the program name straight after it.
        // The empty first entry stays in front, as in the tests that set their own path.
        execPath = {"", bin + "/"};
        // Zero for both gives the tests a known start: no window, and a desktop kind for which
        // zenity is tried before kdialog.
        engine.desktopKind = 0;
        engine.windowXid = 0;
    }
    void TearDown() override
    {
        setenv("PATH", savedPath.c_str(), 1);
        execPath = savedExecPath;
        engine.desktopKind = savedKind;
        engine.windowXid = savedXid;
        removeTree(folder);
    }

    // A stand-in program in `dir` (the fake bin by default) that records its
    // call and exits with `status`; `before` runs first.
    void tool(const std::string& name, int status = 0, const std::string& before = "", std::string dir = "")
    {
        // The fixture's `bin` is not static and so cannot be a default argument; an empty `dir`
        // stands for it.
        if (dir.empty()) dir = bin;
        const std::string path = dir + "/" + name;
        // One write per call, so that programs running at the same time do
        // not mix their lines.
        writeFile(path, "#!/bin/sh\n" + before + "\nr=\"== ${0##*/}\n\"\nfor a in \"$@\"; do r=\"$r$a\n\"; done\nprintf '%s' \"$r\" >> " +
                            callsFile + "\nexit " + std::to_string(status) + "\n");
        // A file without the execute bit could not be started, and the search would go past it.
        chmod(path.c_str(), 0755);
    }
    // Gives one loop step a fresh start: the folder comes back under the same path, so PATH and
    // `execPath` stay valid, and the old record is gone. A calls file that was never written does
    // no harm here.
    void clearTools()
    {
        removeTree(bin);
        mkdir(bin.c_str(), 0755);
        unlink(callsFile.c_str());
    }

    // Turns the calls file back into one list per call, the program name first: "== prog", "a b",
    // "z" becomes {"prog", "a b", "z"}. An argument that starts with "== " or holds a line break
    // would be misread, so tests must not pass one. Tests that expect no call rely on a missing
    // file giving an empty result.
    Calls calls() const
    {
        Calls found;
        for (const std::string& line : splitLines(readFile(callsFile))) {
            // Searching backwards from position 0 can match only at the very start, so this asks
            // whether the line begins with the mark.
            if (line.rfind("== ", 0) == 0) {
                found.push_back({line.substr(3)});
            } else if (!found.empty()) {
                // The check before this keeps `back()` from being used on an empty list when the
                // file does not begin with a mark.
                found.back().push_back(line);
            }
        }
        return found;
    }

    // Waits (bounded, so that a fault fails rather than hangs) until the
    // calls file holds `count` calls.
    Calls waitForCalls(size_t count) const
    {
        // 6000 rounds of 10 ms give at least a minute before giving up. The result may then hold
        // fewer calls than asked for, so callers check its size.
        for (int i = 0; i < 6000 && calls().size() < count; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return calls();
    }

    // `xid` stays 0 when the child printed no CHILD line, as in "open" mode or when the start
    // fails before the window is made.
    struct Child {
        RunResult run;
        int xid = 0;
    };
    // Runs this same program again and waits for it, so a test can look at what the engine does at
    // its start and end without ending the test run itself.
    Child child(const std::vector<std::string>& args, const std::vector<std::string>& env = {})
    {
        std::vector<std::string> argv = {"/proc/self/exe", "--engine-child"};
        argv.insert(argv.end(), args.begin(), args.end());
        // The child gets the fake programs as its PATH, a home inside the temporary folder, and
        // SDL's dummy audio driver, so it needs no sound device.
        std::vector<std::string> environment = {"PATH=" + bin, "HOME=" + folder, "SDL_AUDIODRIVER=dummy"};
        environment.insert(environment.end(), env.begin(), env.end());
        Child result;
        result.run = runProgram(argv, environment, 120);
        for (const std::string& line : splitLines(result.run.err)) {
            // 10 is the length of "CHILD xid=", so "CHILD xid=4242" gives 4242.
            if (line.rfind("CHILD xid=", 0) == 0) result.xid = atoi(line.c_str() + 10);
        }
        return result;
    }

    // `bin` and `callsFile` lie inside `folder`, so removing that one tree in TearDown clears them
    // as well.
    std::string folder, bin, callsFile, savedPath;
    std::vector<std::string> savedExecPath;
    int32_t savedKind = 0, savedXid = 0;
};

// Compares the name and the whole argument list but not the position, for programs that run at the
// same time and may record in either order.
bool hasCall(const Calls& calls, const std::vector<std::string>& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

}  // namespace

int main(int argc, char** argv)
{
    // This comes before InitGoogleTest, so the engine's options are never handed to the test
    // framework.
    if (argc >= 3 && std::string(argv[1]) == "--engine-child") return runChild(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// A status other than 255 ends the search and becomes the result. Folder "a" has no such program,
// "b" answers 255 and "c" answers 3, so 3 is returned.
TEST_F(Desktop, Exec2SearchesTheExecPathInOrder)
{
    const std::string a = folder + "/a", b = folder + "/b", c = folder + "/c";
    for (const std::string& dir : {a, b, c}) mkdir(dir.c_str(), 0755);
    tool("prog", 255, "", b);   // 255 counts as not run: the search goes on
    tool("prog", 3, "", c);
    execPath = {"", a + "/", b + "/", c + "/"};
    {
        LogCapture log;
        EXPECT_EQ(EXEC2("prog", "x"), 3);
        // Three attempts are logged but two calls recorded below, because "a" holds no file to
        // run. The empty first entry leaves no line.
        EXPECT_EQ(log.text(), a + "/prog\n" + b + "/prog\n" + c + "/prog\n");
    }
    EXPECT_EQ(calls(), (Calls{{"prog", "x"}, {"prog", "x"}}));
    EXPECT_EQ(EXEC2("missing", ""), -1);

    // A file of that name in the current folder is run without any search.
    const std::string savedDir = std::filesystem::current_path();
    // This copy lies in `folder` itself, which is on no search path, so its status 7 can come only
    // from the current folder.
    tool("prog", 7, "", folder);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    {
        LogCapture log;
        EXPECT_EQ(EXEC2("prog", ""), 7);
        EXPECT_EQ(log.text(), "");
    }
    // The current folder belongs to the whole process: later tests need the old one back, and the
    // "prog" in `folder` must not be at hand for the next check.
    ASSERT_EQ(chdir(savedDir.c_str()), 0);

    // Before the program-start steps there is no exec path to search.
    execPath = {""};
    LogCapture log;
    EXPECT_EQ(EXEC2("prog", ""), -1);
    EXPECT_EQ(log.text(), "ERROR : exec2 : zent not initialized!\n");
}

TEST_F(Desktop, Exec2SplitsItsArgumentLineAtBlanksOutsideQuotes)
{
    tool("prog");
    // Quotes group blanks and are themselves dropped, without ending the argument: `say"one
    // two"three` becomes the single argument `sayone twothree`. An empty pair of quotes still
    // makes an argument, while doubled or trailing blanks make none.
    struct { const char* line; std::vector<std::string> args; } cases[] = {
        {"a  b ", {"a", "b"}},
        {"--title \"My Game\" --msgbox \"x\" 0 0", {"--title", "My Game", "--msgbox", "x", "0", "0"}},
        {"\"\" z", {"", "z"}},
        {"say\"one two\"three", {"sayone twothree"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // A fresh calls file per line lets the comparison below demand exactly one call.
        unlink(callsFile.c_str());
        EXPECT_EQ(EXEC2("prog", c.line), 0);
        std::vector<std::string> expected = {"prog"};
        expected.insert(expected.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(calls(), Calls{expected}) << c.line;
    }
}

TEST_F(Desktop, DialogToolOrderFollowsTheDesktop)
{
    // `installed` pairs each fake tool with its exit status. Kind 1 starts with kdialog, kinds 0
    // and 2 with zenity. In the third row zenity answers 255, which counts as not run, so kdialog
    // is tried too; a status of 0 stops the search even with the other tool at hand.
    struct { int kind; std::vector<std::pair<const char*, int>> installed; std::vector<std::string> tried; } cases[] = {
        {1, {{"kdialog", 0}, {"zenity", 0}}, {"kdialog"}},
        {0, {{"kdialog", 0}, {"zenity", 0}}, {"zenity"}},
        {2, {{"zenity", 255}, {"kdialog", 0}}, {"zenity", "kdialog"}},
        {1, {{"gdialog", 0}, {"Xdialog", 0}}, {"gdialog"}},
        {3, {{"Xdialog", 0}}, {"Xdialog"}},
    };
    for (const auto& c : cases) {
        clearTools();
        for (auto [name, status] : c.installed) tool(name, status);
        engine.desktopKind = c.kind;
        ZENT_POPUP("T", "X");
        std::vector<std::string> tried;
        // The first element is there for each call, since `calls` opens a list with the program
        // name.
        for (const auto& call : calls()) tried.push_back(call[0]);
        EXPECT_EQ(tried, c.tried) << "desktop " << c.kind << ", first " << c.installed[0].first;
    }
}

TEST_F(Desktop, OutsideTextReachesEachProgramAsOneArgument)
{
    // The double blank and the odd number of quotes in the text would be split or swallowed if the
    // strings were pasted into an argument line like the one EXEC2 takes.
    const std::string title = "Say \"hi\"  to me", text = "a \"b\" c\" d";
    // The question forms differ: kdialog and Xdialog take the text after "--yesno", zenity and
    // gdialog take "--question" and then "--text".
    struct { const char* tool; bool question; std::vector<std::string> args; } cases[] = {
        {"kdialog", false, {"--title", title, "--embed", "0", "--msgbox", text, "0", "0"}},
        {"kdialog", true, {"--title", title, "--embed", "0", "--yesno", text, "0", "0"}},
        {"zenity", false, {"--title", title, "--msgbox", text, "0", "0"}},
        {"zenity", true, {"--title", title, "--question", "--text", text, "0", "0"}},
        {"gdialog", false, {"--title", title, "--msgbox", text, "0", "0"}},
        {"gdialog", true, {"--title", title, "--question", "--text", text, "0", "0"}},
        {"Xdialog", false, {"--title", title, "--msgbox", text, "0", "0"}},
        {"Xdialog", true, {"--title", title, "--yesno", text, "0", "0"}},
    };
    for (const auto& c : cases) {
        clearTools();
        tool(c.tool);
        if (c.question) {
            ZENT_YESNO(title, text);
        } else {
            ZENT_POPUP(title, text);
        }
        std::vector<std::string> expected = {c.tool};
        expected.insert(expected.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(calls(), Calls{expected}) << c.tool << (c.question ? " question" : " message");
    }

    clearTools();
    tool("wmctrl");
    ZENT_CLOSEPROGRAM(title);
    EXPECT_EQ(calls(), (Calls{{"wmctrl", "-c", title}}));
}

TEST_F(Desktop, YesNoAnswersFromTheToolStatusAndLogsWithoutTools)
{
    // Only exit status 0 means yes. Both 1 and 5 give 0, so a tool that fails in its own way is
    // not taken for consent.
    for (auto [status, answer] : {std::pair{0, 1}, {1, 0}, {5, 0}}) {
        clearTools();
        tool("zenity", status);
        EXPECT_EQ(ZENT_YESNO("Quit?", "Really"), answer) << "status " << status;
    }

    // With no tool installed the question is answered with no, and the words go to the log
    // instead.
    clearTools();
    LogCapture log;
    EXPECT_EQ(ZENT_YESNO("Quit?", "Really"), 0);
    ZENT_POPUP("Problem?", "Oh crap! Where are my files?");
    const std::string written = log.text();
    // The line breaks at both ends of the searched text make it match a whole line, not a part of
    // a longer one.
    EXPECT_NE(written.find("\nQuit? : Really : Could not open dialog.\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\nProblem? : Oh crap! Where are my files?\n"), std::string::npos) << written;
}

TEST_F(Desktop, ScreensaverCommandsGoThroughTheShell)
{
    // The scripts exit with 0 and do nothing but record, so the commands can be checked without
    // touching a real screensaver.
    for (const char* name : {"xset", "xdg-screensaver", "xscreensaver-command", "qdbus", "gnome-screensaver-command"}) {
        tool(name);
    }
    // No window: nothing is started.
    ZENT_SCREENSAVER(0);
    EXPECT_EQ(calls(), Calls{});

    // The number only has to turn up as an argument of the commands; no such window needs to
    // exist.
    engine.windowXid = 4242;
    {
        LogCapture log(true);
        ZENT_SCREENSAVER(0);
        EXPECT_NE(log.text().find("Screen : suspend screensaver\n"), std::string::npos);
    }
    // "dcop" is not installed: the commands after it still run.
    EXPECT_EQ(calls(), (Calls{{"xset", "s", "off", "-dpms"}, {"xdg-screensaver", "suspend", "4242"}}));

    // Drops the suspend calls, so the next comparison sees the resume pair alone.
    unlink(callsFile.c_str());
    ZENT_SCREENSAVER(1);
    EXPECT_EQ(calls(), (Calls{{"xset", "s", "default", "+dpms"}, {"xdg-screensaver", "resume", "4242"}}));

    unlink(callsFile.c_str());
    ZENT_POKESCREENSAVER();
    EXPECT_EQ(calls(), (Calls{{"xdg-screensaver", "reset"},
                              {"xscreensaver-command", "-deactivate"},
                              {"qdbus", "org.freedesktop.ScreenSaver", "/ScreenSaver", "SimulateUserActivity"},
                              {"gnome-screensaver-command", "--poke"}}));
}

// Whether starting a program that does not exist fails at the start itself.
// It does on Linux; qemu's user-mode emulator, which runs the 32-bit build on
// kernels without IA-32 emulation, starts the child as a plain fork, and the
// failure shows only in the child's exit status.
bool missingProgramsFailToStart()
{
    // -1 means the start itself failed. Any other value means a child came up first and failed
    // afterwards.
    return runProgramWait("vokri-no-such-program", {}) == -1;
}

TEST_F(Desktop, OpenFileTriesTheOpenersThenTheFallbacks)
{
    struct { std::vector<std::pair<const char*, int>> installed; const char* name; Calls expected; } cases[] = {
        {{{"xdg-open", 0}}, "www.Example.org", {{"xdg-open", "http://www.Example.org"}}},
        {{{"xdg-open", 0}}, "WwW.e.org/a b", {{"xdg-open", "http://WwW.e.org/a b"}}},
        {{{"xdg-open", 0}}, "/home/u/my \"file\".txt", {{"xdg-open", "/home/u/my \"file\".txt"}}},
        {{{"xdg-open", 255}, {"kde-open", 4}}, "x.pdf", {{"xdg-open", "x.pdf"}, {"kde-open", "x.pdf"}}},
        {{{"firefox", 0}, {"konqueror", 0}}, "www.e.org", {{"firefox", "http://www.e.org"}}},
        {{{"firefox", 255}, {"opera", 0}}, "HTTP://e.org", {{"firefox", "HTTP://e.org"}, {"opera", "HTTP://e.org"}}},
        {{{"nautilus", 0}, {"firefox", 0}}, "my docs", {{"nautilus", "my docs"}}},
        {{{"dolphin", 0}}, "readme.txt", {{"dolphin", "readme.txt"}}},   // no nautilus
    };
    for (const auto& c : cases) {
        // The dolphin row depends on the missing nautilus failing at its start, so it is left out
        // where that cannot be seen. Making one side a string compares the text, not two pointers.
        if (c.installed[0].first == std::string("dolphin") && !missingProgramsFailToStart()) continue;
        clearTools();
        for (auto [name, status] : c.installed) tool(name, status);
        // With 0 the opener runs before the call returns, so the calls can be read at once.
        ZENT_OPENFILE(c.name, 0);
        EXPECT_EQ(calls(), c.expected) << c.name;
        EXPECT_EQ(openFileName, "");
    }
}

TEST_F(Desktop, ThreadedOpenersAreEachKeptUntilWaitedFor)
{
    tool("xdg-open");
    ZENT_OPENFILE("first.txt", 1);
    ZENT_OPENFILE("second.txt", 1);   // while the first is still held
    EXPECT_EQ(openFileName, "");
    // Both openers must have finished before the calls file is read; without this wait it could
    // still lack one or both.
    waitForFileOpeners();
    Calls made = calls();
    // The two threads may record in either order, so the count and the contents are checked
    // separately.
    EXPECT_EQ(made.size(), 2u);
    EXPECT_TRUE(hasCall(made, {"xdg-open", "first.txt"}));
    EXPECT_TRUE(hasCall(made, {"xdg-open", "second.txt"}));
}

TEST_F(Desktop, BackgroundRunnersWorkOnTheirOwnCopies)
{
    tool("prog");
    // The command goes through a shell, so this one string makes two calls, the first with the
    // quoted 'a b' as one argument.
    std::string command = "prog 'a b'; prog second";
    std::string arguments = "\"x y\" z";
    ZENT_EXECUTECOMMAND(command);
    EXECMT("prog", arguments);
    // Both strings are overwritten while the runners may not have read them yet. A runner that
    // kept a reference to the caller's string could record "changed" here.
    command = "prog changed";
    arguments = "changed";
    // Nothing here can join the runners, so the test polls: two calls from the shell line and one
    // from EXECMT.
    Calls made = waitForCalls(3);
    EXPECT_EQ(made.size(), 3u);
    EXPECT_TRUE(hasCall(made, {"prog", "a b"}));
    EXPECT_TRUE(hasCall(made, {"prog", "second"}));
    EXPECT_TRUE(hasCall(made, {"prog", "x y", "z"}));
}

TEST_F(Desktop, EndWaitsForTheFileOpener)
{
    // The sleep comes before the record. If the engine ended without waiting, the child would be
    // gone about a second before the line is written.
    tool("xdg-open", 0, "/bin/sleep 1");
    Child run = child({"open", "www.e.org"}, {"DISPLAY="});
    EXPECT_EQ(run.run.exitCode, 0) << run.run.out << run.run.err;
    // Read straight after the child's exit and without polling, since the call must already be
    // recorded by then.
    EXPECT_EQ(calls(), (Calls{{"xdg-open", "http://www.e.org"}}));
}

TEST_F(Desktop, EngineStartSuspendsAndEndResumesTheScreensaver)
{
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
    tool("xset");
    tool("xdg-screensaver");
    Child run = child({"start", "-window"});
    ASSERT_EQ(run.run.exitCode, 0) << run.run.out << run.run.err;
    // A 0 would mean that no window was reported, and the calls below could not be matched to one.
    ASSERT_NE(run.xid, 0);
    const std::string xid = std::to_string(run.xid);
    // The first pair comes from the engine's start and the second from its end, both naming the
    // same window.
    EXPECT_EQ(calls(), (Calls{{"xset", "s", "off", "-dpms"},
                              {"xdg-screensaver", "suspend", xid},
                              {"xset", "s", "default", "+dpms"},
                              {"xdg-screensaver", "resume", xid}}));

    unlink(callsFile.c_str());
    // The tools are still installed, so an empty record shows that neither the start nor the end
    // called them.
    run = child({"start", "-window", "-nosuspendscreensaver"});
    EXPECT_EQ(run.run.exitCode, 0);
    EXPECT_EQ(calls(), Calls{});
}

TEST_F(Desktop, ScreenModeFailureShowsTheErrorBox)
{
    tool("zenity");
    // No display server is expected at this number, so making the screen fails. The test therefore
    // needs no real display and is not skipped without one.
    Child run = child({"start", "-window"}, {"DISPLAY=:7999"});
    EXPECT_EQ(run.run.exitCode, 1) << run.run.out << run.run.err;
    EXPECT_TRUE(hasCall(calls(), {"zenity", "--title", "ERROR", "--msgbox", "Can't set video mode!", "0", "0"}));
}

TEST_F(Desktop, CreateShortcutOptionWritesTheShortcutFiles)
{
    // The blank in the folder name checks that the Path, Exec and Icon lines carry it as it
    // stands, without quotes or escapes.
    const std::string gameFolder = folder + "/game folder";
    mkdir(gameFolder.c_str(), 0755);
    const std::string program = isolatedGameCopy(gameFolder);
    const std::string home = folder + "/home";
    const std::string menuDir = home + "/.local/share/applications";
    // The comparison is byte for byte, including the "\r\n" line ends.
    const std::string expected =
        "[Desktop Entry]\r\nName=VOKRI\r\nGenericName=VOKRI\r\nDescription=VOKRI\r\nComment=Game\r\n"
        "Path=" + gameFolder + "\r\nExec=" + gameFolder + "/vokri\r\nIcon=" + gameFolder +
        "/vokri.png\r\nTerminal=false\r\nType=Application\r\nCategories=Game;ArcadeGame;Arcade;\r\n";
    // The same command is run three times; only the folders under `home` change in between.
    auto run = [&] {
        return runProgram({program, "-createshortcut"}, {"PATH=" + bin, "HOME=" + home, "SDL_AUDIODRIVER=dummy"});
    };
    // Cuts the log down to the part from `first` up to and including "System : zent_end", leaving
    // out the "Init : " lines in between. If `first` is missing the result is empty and the
    // comparison fails.
    auto linesFrom = [](const std::string& out, const std::string& first) {
        std::vector<std::string> lines = splitLines(out), from;
        auto start = std::find(lines.begin(), lines.end(), first);
        for (auto it = start; it != lines.end(); ++it) {
            if (it->rfind("Init : ", 0) != 0) from.push_back(*it);
            if (*it == "System : zent_end") break;
        }
        return from;
    };

    // Neither folder: both are reported, and none is created.
    mkdir(home.c_str(), 0755);
    RunResult result = run();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(linesFrom(result.out, "Createshortcut : Creating shortcuts..."),
              (std::vector<std::string>{"Createshortcut : Creating shortcuts...", "Createshortcut : OS = Linux",
                                        "Createshortcut : saving in `" + home + "/.local/share/applications/`",
                                        "Createshortcut : ERROR - could not save in " + home + "/.local/share/applications/",
                                        "Createshortcut : saving in `" + home + "/Desktop/`",
                                        "Createshortcut : ERROR - could not save in ~/Desktop/",
                                        "Createshortcut : Done!", "System : zent_end"}));
    // The option must not create the missing folders itself, not even the parent of the menu
    // folder.
    EXPECT_FALSE(std::filesystem::exists(home + "/.local"));
    EXPECT_FALSE(std::filesystem::exists(home + "/Desktop"));

    // The menu folder only: the menu shortcut and the desktop's error line.
    std::filesystem::create_directories(menuDir);
    result = run();
    EXPECT_EQ(readFile(menuDir + "/vokri.desktop"), expected);
    EXPECT_NE(result.out.find("\nCreateshortcut : ERROR - could not save in ~/Desktop/\n"), std::string::npos);
    // With the menu folder there, its error line must be gone while the desktop's line remains.
    EXPECT_EQ(result.out.find("could not save in " + home + "/.local"), std::string::npos);

    // Both folders: an old desktop shortcut is replaced.
    mkdir((home + "/Desktop").c_str(), 0755);
    // The old content differs from the new, so a file left alone or appended to would fail the
    // comparison.
    writeFile(home + "/Desktop/vokri.desktop", "old");
    result = run();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(readFile(home + "/Desktop/vokri.desktop"), expected);
    EXPECT_EQ(result.out.find("ERROR"), std::string::npos) << result.out;
}

TEST(DesktopPlaces, AppDefaultInstallDirAndWine)
{
    // This test has no fixture, so it saves what it changes by itself.
    const std::vector<std::string> savedArgs = commandArgs;
    const char* savedHome = getenv("HOME");
    commandArgs = {"/opt/games/vokri"};
    // Paths worked out from `commandArgs` are kept in caches, so they must be dropped after each
    // change of it, here and after restoring it. The answer joins HOME and the program's name:
    // "/home/u" and "vokri" give "/home/u/vokri/".
    resetPathCaches();
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(ZENT_APPDEFAULTINSTALLDIR(), "/home/u/vokri/");
    commandArgs = savedArgs;
    resetPathCaches();
    if (savedHome) setenv("HOME", savedHome, 1);

    // A library that answers for "ntdll.dll" in the current folder stands
    // for the compatibility layer; without one the answer is 0.
    const std::string savedDir = std::filesystem::current_path();
    // A new folder is sure to hold no library of that name.
    const std::string empty = makeTempDir();
    ASSERT_EQ(chdir(empty.c_str()), 0);
    EXPECT_EQ(ZENT_DETECTWINE(), 0);
    ASSERT_EQ(chdir(FAKE_WINE_DIR), 0);
    EXPECT_EQ(ZENT_DETECTWINE(), 1);
    // Leaves the folders used here before the empty one is removed, and gives later tests their
    // old current folder.
    ASSERT_EQ(chdir(savedDir.c_str()), 0);
    removeTree(empty);
}

// desktop.cpp -- message boxes, screensaver, shortcuts, file opening and
// background commands through the desktop's own programs.
//
// Depends on the process layer (run and wait, shell), the exec path built at
// program start, the window id of the display set-up and the file utilities.
#include "engine/core/desktop.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include "engine/core/config_file.h"
#include "engine/core/display.h"
#include "engine/core/engine_state.h"
#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/platform/process.h"
#include "engine/platform/shared_library.h"
#include "engine/platform/system.h"
#include "engine/platform/window.h"

std::string openFileName;

namespace {

// The game's short title, the name the shortcuts show.
const char* const shortcutTitle = "VOKRI";

// One threaded file opener: ZENT_END joins every one still here. `done` lets
// later calls join the finished ones, so that a game opening many pages keeps
// no dead threads around.
struct FileOpener {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};
std::vector<FileOpener> openFileThreads;

// NOTE: a status of 255 counts as a failure, like a program that could not be
// started: the openers and dialog tools then move on to the next candidate.
int32_t runAndWait(const std::string& path, const std::vector<std::string>& arguments)
{
    int status = runProgramWait(path, arguments);
    return status == 255 ? -1 : status;
}

enum class Dialog { Message, Question };

std::vector<std::string> dialogArguments(const std::string& tool, Dialog kind, const std::string& title,
                                         const std::string& text, const std::string& handle)
{
    std::vector<std::string> arguments = {"--title", title};
    if (tool == "kdialog") {
        arguments.insert(arguments.end(), {"--embed", handle, kind == Dialog::Message ? "--msgbox" : "--yesno", text});
    } else if (kind == Dialog::Message) {
        arguments.insert(arguments.end(), {"--msgbox", text});
    } else if (tool == "Xdialog") {
        arguments.insert(arguments.end(), {"--yesno", text});
    } else {
        arguments.insert(arguments.end(), {"--question", "--text", text});
    }
    arguments.insert(arguments.end(), {"0", "0"});
    return arguments;
}

// The status of the first dialog tool that could be run, or -1 when none.
int32_t runDialog(Dialog kind, const std::string& title, const std::string& text)
{
    const std::string handle = std::to_string(windowNativeId());
    static const char* const kdeOrder[] = {"kdialog", "zenity", "gdialog", "Xdialog"};
    static const char* const otherOrder[] = {"zenity", "kdialog", "gdialog", "Xdialog"};
    const char* const* tools = engine.desktopKind == 1 ? kdeOrder : otherOrder;
    for (int i = 0; i < 4; i++) {
        int32_t status = execProgram(tools[i], dialogArguments(tools[i], kind, title, text, handle));
        if (status != -1) return status;
    }
    return -1;
}

bool startsWithLower(const std::string& text, const char* prefix)
{
    const std::string head = lowerCase(text.substr(0, std::char_traits<char>::length(prefix)));
    return head == prefix;
}

// Each candidate gets the name as one argument of its own: a file name with
// blanks must reach the opener whole.
void openWithDesktop(std::string name)
{
    if (startsWithLower(name, "www.")) name = "http://" + name;
    for (const char* opener : {"xdg-open", "gnome-open", "kde-open", "kfmclient"}) {
        if (execProgram(opener, {name}) != -1) return;
    }
    if (startsWithLower(name, "http://")) {
        if (runAndWait("firefox", {name}) != -1) return;
        for (const char* browser : {"google-chrome", "konqueror", "opera"}) {
            if (execProgram(browser, {name}) != -1) return;
        }
    } else {
        if (runAndWait("nautilus", {name}) != -1) return;
        for (const char* viewer : {"konqueror", "dolphin"}) {
            if (execProgram(viewer, {name}) != -1) return;
        }
    }
}

void joinFinishedOpeners()
{
    for (size_t i = 0; i < openFileThreads.size();) {
        if (openFileThreads[i].done->load()) {
            openFileThreads[i].thread.join();
            openFileThreads.erase(openFileThreads.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            i++;
        }
    }
}

std::string shortcutText()
{
    const std::string exeDir = platformExecutableDir();
    const std::string app = APPNAME();
    const std::string lines[] = {
        "[Desktop Entry]",
        std::string("Name=") + shortcutTitle,
        std::string("GenericName=") + shortcutTitle,
        std::string("Description=") + shortcutTitle,
        "Comment=Game",
        "Path=" + exeDir,
        "Exec=" + exeDir + "/" + app,
        "Icon=" + exeDir + "/" + app + ".png",
        "Terminal=false",
        "Type=Application",
        "Categories=Game;ArcadeGame;Arcade;",
    };
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace

std::vector<std::string> splitArgumentLine(const std::string& arguments)
{
    std::vector<std::string> split;
    std::string current;
    bool inArgument = false, quoted = false;
    for (char c : arguments) {
        if (c == '"') {
            quoted = !quoted;
            inArgument = true;  // "" stands for an empty argument
        } else if (c == ' ' && !quoted) {
            if (inArgument) split.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) split.push_back(current);
    return split;
}

int32_t execProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    if (execPath.size() <= 1) {
        logLine("ERROR : exec2 : zent not initialized!");
        return -1;
    }
    if (platformIsPlainFile(program)) {
        // NOTE: "./" keeps the program search from looking for a plain name
        // on PATH when the file in the current folder is the one meant.
        return runAndWait(program.find('/') == std::string::npos ? "./" + program : program, arguments);
    }
    for (size_t i = 1; i < execPath.size(); i++) {
        const std::string candidate = execPath[i] + program;
        logLine(candidate);
        if (!platformIsPlainFile(candidate)) continue;
        int32_t status = runAndWait(candidate, arguments);
        if (status != -1) return status;
    }
    return -1;
}

int32_t EXEC2(const std::string& program, const std::string& arguments)
{
    return execProgram(program, splitArgumentLine(arguments));
}

void ZENT_POPUP(const std::string& title, const std::string& text)
{
    if (runDialog(Dialog::Message, title, text) == -1) logLine(title + " : " + text);
}

int32_t ZENT_YESNO(const std::string& title, const std::string& text)
{
    int32_t status = runDialog(Dialog::Question, title, text);
    if (status == -1) {
        logLine(title + " : " + text + " : Could not open dialog.");
        return 0;
    }
    return status == 0 ? 1 : 0;
}

void ZENT_SCREENSAVER(int32_t resume)
{
    if (engine.windowXid == 0) ZENT_GETWINDOWXID();
    if (engine.windowXid == 0) return;
    const std::string xid = std::to_string(engine.windowXid);
    if (resume == 0) {
        logDebug("Screen : suspend screensaver");
        runShellWait("xset s off -dpms");
        runShellWait("dcop kdesktop KScreensaverIface enable false");
        runShellWait("xdg-screensaver suspend " + xid);
    } else {
        logDebug("Screen : resume screensaver");
        runShellWait("xset s default +dpms");
        runShellWait("dcop kdesktop KScreensaverIface enable true");
        runShellWait("xdg-screensaver resume " + xid);
    }
}

void ZENT_POKESCREENSAVER()
{
    runShellWait("xdg-screensaver reset");
    runShellWait("xscreensaver-command -deactivate");
    runShellWait("qdbus org.freedesktop.ScreenSaver /ScreenSaver SimulateUserActivity");
    runShellWait("gnome-screensaver-command --poke");
}

void ZENT_CREATESHORTCUT()
{
    logLine("Createshortcut : Creating shortcuts...");
    GETAPPNAME();
    logLine("Createshortcut : OS = Linux");
    const std::string text = shortcutText();
    const std::string fileName = APPNAME() + ".desktop";

    const std::string menuDir = HOMEDIR() + ".local/share/applications/";
    logLine("Createshortcut : saving in `" + menuDir + "`");
    if (platformIsDirectory(HOMEDIR() + ".local/share/applications")) {
        ZENT_SAVESTRING(text, menuDir + fileName);
    } else {
        logLine("Createshortcut : ERROR - could not save in " + menuDir);
    }

    logLine("Createshortcut : saving in `" + HOMEDIR() + "Desktop/`");
    if (platformIsDirectory(HOMEDIR() + "Desktop")) {
        ZENT_SAVESTRING(text, HOMEDIR() + "Desktop/" + fileName);
    } else {
        logLine("Createshortcut : ERROR - could not save in ~/Desktop/");
    }
    logLine("Createshortcut : Done!");
}

void ZENT_OPENFILE(const std::string& name, int32_t threaded)
{
    openFileName = name;
    if (threaded == 0) {
        ZENT_OPENFILEMT();
    } else {
        joinFinishedOpeners();
        // NOTE: every opener is kept, not only the latest: a second call while
        // a browser started by the first is still open must neither wait for
        // it nor let ZENT_END cut it off.
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread opener([name = openFileName, done] {
            openWithDesktop(name);
            done->store(true);
        });
        openFileThreads.push_back({std::move(opener), done});
    }
    openFileName.clear();
}

void ZENT_OPENFILEMT()
{
    openWithDesktop(openFileName);
}

void waitForFileOpeners()
{
    for (FileOpener& opener : openFileThreads) opener.thread.join();
    openFileThreads.clear();
}

void ZENT_EXECUTECOMMANDMT(const std::string& command)
{
    runShellWait(command);
}

void ZENT_EXECUTECOMMAND(const std::string& command)
{
    // std::thread copies the text before it returns, so the caller may change
    // or free its own at once.
    std::thread(ZENT_EXECUTECOMMANDMT, command).detach();
}

void EXECMTINTERNAL(const std::string& program, const std::string& arguments)
{
    EXEC2(program, arguments);
}

void EXECMT(const std::string& program, const std::string& arguments)
{
    std::thread(EXECMTINTERNAL, program, arguments).detach();
}

void ZENT_CLOSEPROGRAM(const std::string& windowTitle)
{
    execProgram("wmctrl", {"-c", windowTitle});
}

int32_t ZENT_DETECTWINE()
{
    void* library = platformOpenLibrary("ntdll.dll");
    if (!library) return 0;
    const bool found = platformLibrarySymbol(library, "wine_get_version") != nullptr;
    platformCloseLibrary(library);
    return found ? 1 : 0;
}

std::string ZENT_APPDEFAULTINSTALLDIR()
{
    const char* home = getenv("HOME");
    return std::string(home ? home : "") + "/" + APPNAME() + "/";
}

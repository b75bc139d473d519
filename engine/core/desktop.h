// desktop.h -- the engine's dealings with the Linux desktop: programs found on
// the exec path, message boxes and questions through the dialog tools, the
// screensaver, shortcut files, opening files and web addresses, background
// commands and closing another program's window.
//
// Everything here starts ordinary desktop programs and waits for them (or lets
// a thread of its own wait); a program that is not installed simply counts as
// failed and the next candidate is tried.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runs `program` with an argument line split at blanks (text between double
// quotes kept together, without the quotes). A file of that name relative to
// the current folder (or an absolute path) is run as it is; otherwise each
// entry of execPath is tried in turn. Returns the exit status 0 to 254, or -1
// when nothing could be run (or the program ended by a signal or with 255).
int32_t EXEC2(const std::string& program, const std::string& arguments);
// The same search with the arguments already apart: each one reaches the
// program whole, whatever blanks or quotes it holds. The engine's own calls
// go through here so that outside text (a title, a file name) is never
// re-split.
int32_t execProgram(const std::string& program, const std::vector<std::string>& arguments);
// How EXEC2 splits its argument line.
std::vector<std::string> splitArgumentLine(const std::string& arguments);

// Message box, waited for until it is closed. Without any dialog tool the
// message goes to the log as "title : text".
void ZENT_POPUP(const std::string& title, const std::string& text);
// Yes/no question: 1 for yes, 0 for no or when no dialog tool could be run.
int32_t ZENT_YESNO(const std::string& title, const std::string& text);

// resume 0 suspends the screensaver and power saving, non-zero resumes them.
// Needs the game window's id; without a window nothing is done.
void ZENT_SCREENSAVER(int32_t resume);
// Tells the screensavers that the player is active.
void ZENT_POKESCREENSAVER();

// Writes the game's menu shortcut and desktop shortcut under the home folder
// (run by "-createshortcut"). Folders that do not exist are reported, never
// created.
void ZENT_CREATESHORTCUT();

// Opens a file or web address with the desktop's default program. With
// `threaded` non-zero the opener runs in a thread of its own and the call
// returns at once; ZENT_END waits for such threads (waitForFileOpeners).
void ZENT_OPENFILE(const std::string& name, int32_t threaded);
// The opener itself, for openFileName.
void ZENT_OPENFILEMT();
// Called by ZENT_END before the program ends, so that a file viewer being
// started is not cut off.
void waitForFileOpeners();

// Runs a shell command line in a thread of its own; not waited for.
void ZENT_EXECUTECOMMAND(const std::string& command);
void ZENT_EXECUTECOMMANDMT(const std::string& command);
// Runs EXEC2(program, arguments) in a thread of its own; not waited for.
void EXECMT(const std::string& program, const std::string& arguments);
void EXECMTINTERNAL(const std::string& program, const std::string& arguments);

// Asks the window manager to close the window with that title.
void ZENT_CLOSEPROGRAM(const std::string& windowTitle);
// 1 when the program runs under the Windows compatibility layer, else 0.
int32_t ZENT_DETECTWINE();
// HOME + "/" + the application name + "/".
std::string ZENT_APPDEFAULTINSTALLDIR();

// The name handed to ZENT_OPENFILEMT.
extern std::string openFileName;

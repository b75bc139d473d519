// process.h -- running outside programs.
#pragma once

#include <string>
#include <vector>

// Runs a program found on PATH with the given arguments, each passed as its own
// argument (never through a shell), with its output discarded, and waits for
// it. Returns its exit status, or -1 when it could not be started or did not
// exit normally.
int runProgramWait(const std::string& program, const std::vector<std::string>& args);

// Hands a command line to the system shell (/bin/sh -c) and waits for it,
// with its output discarded. Returns the shell's exit status as above.
int runShellWait(const std::string& command);

// test_support.h -- helpers the test programs share: running a program as a
// child with captured output, temporary folders and whole-file access.
#pragma once

#include <string>
#include <vector>

struct RunResult {
    int exitCode = -1;   // -1 when it did not exit normally or timed out
    std::string out;
    std::string err;
};

// Runs argv[0] (a path) with the given arguments. `environment` entries
// ("NAME=value") are added to, or replace, the current environment.
RunResult runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
                     int timeoutSeconds = 120);

// A fresh empty folder under /tmp, removed by removeTree.
std::string makeTempDir();
void removeTree(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
void copyFile(const std::string& from, const std::string& to);

// The built game program and its folder.
std::string gameDir();
std::string gameProgram();
// A copy of the game program in a fresh folder of its own, so that a test can
// put a configuration file beside it. Returns the program's path.
std::string isolatedGameCopy(const std::string& folder, const std::string& name = "vokri");

// Lines of a text, without their line ends.
std::vector<std::string> splitLines(const std::string& text);

// test_support.cpp -- child processes, temporary folders and files for the tests.
#include "test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

extern char** environ;

// Leaks the leak checker of the sanitizer builds does not report: the
// system's D-Bus library, which SDL connects through when it starts its
// subsystems, keeps its connection's read buffer for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

// Runs a program to its end and collects both its outputs. argv must hold at least the program's
// path, which is not searched for in PATH. The exit code is -1 after a timeout or a death by
// signal.
RunResult runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                     int timeoutSeconds)
{
    // Keyed by name, so an entry of the caller replaces the inherited one and the child never gets
    // the same variable twice.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; e++) {
        std::string entry = *e;
        env[entry.substr(0, entry.find('='))] = entry;
    }
    for (const std::string& entry : environment) env[entry.substr(0, entry.find('='))] = entry;
    std::vector<std::string> envStrings;
    for (auto& [name, entry] : env) envStrings.push_back(entry);
    // The pointers are taken only once envStrings is complete, since a vector that grows moves its
    // strings and would leave earlier pointers dangling.
    std::vector<char*> envp;
    for (std::string& entry : envStrings) envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& arg : args) argp.push_back(arg.data());
    argp.push_back(nullptr);

    int outPipe[2], errPipe[2];
    RunResult result;
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copies made by dup2 as
    // 1 and 2 do not carry the flag and stay open there.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    pid_t child = 0;
    int started = posix_spawn(&child, args[0].c_str(), &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its writing ends, or the reads below would never see the end of the
    // output.
    close(outPipe[1]);
    close(errPipe[1]);
    if (started != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        result.err = "could not start " + args[0];
        return result;
    }

    timespec begin{};
    clock_gettime(CLOCK_MONOTONIC, &begin);
    bool outOpen = true, errOpen = true, timedOut = false;
    while (outOpen || errOpen) {
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        // Waiting on both pipes keeps a child from blocking on a full one while the other is being
        // read. The 200 ms limit lets the clock be checked even when the child is silent.
        poll(fds, 2, 200);
        char buffer[65536];
        for (int i = 0; i < 2; i++) {
            bool& open = i == 0 ? outOpen : errOpen;
            // A hang-up also leads to a read, because output may still be waiting in the pipe;
            // only a read of 0 or an error closes it.
            if (!open || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) open = false;
            else (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
        }
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Compares whole seconds, so the child gets up to one second more: with a limit of 10, a
        // start at 5.9 is stopped once the clock reaches 16.0.
        if (now.tv_sec - begin.tv_sec > timeoutSeconds) {
            kill(child, SIGKILL);
            timedOut = true;
            break;
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    // Needed after a kill as well, or the ended child would remain as a zombie.
    waitpid(child, &status, 0);
    result.exitCode = !timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string makeTempDir()
{
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char pattern[] = "/tmp/vokri-test-XXXXXX";
    char* made = mkdtemp(pattern);
    return made ? made : "";
}

void removeTree(const std::string& path)
{
    std::error_code ignored;
    // Deletes only below /tmp/, so the empty path of a failed makeTempDir does nothing. Errors go
    // into ignored and are not thrown.
    if (path.rfind("/tmp/", 0) == 0) std::filesystem::remove_all(path, ignored);
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string readFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void copyFile(const std::string& from, const std::string& to)
{
    // Throws when the copy fails, so a test does not go on without its program.
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

std::string gameDir() { return VOKRI_GAME_DIR; }
std::string gameProgram() { return gameDir() + "/vokri"; }

std::string isolatedGameCopy(const std::string& folder, const std::string& name)
{
    std::string program = folder + "/" + name;
    copyFile(gameProgram(), program);
    chmod(program.c_str(), 0755);
    return program;
}

std::vector<std::string> splitLines(const std::string& text)
{
    // A final line feed adds no empty entry: "a\n" gives one line, "a\n\n" gives "a" and "".
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

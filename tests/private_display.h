// private_display.h -- an X server of the test's own (Xvfb on a display
// number it picks itself), so that keys and pointer moves sent through XTEST
// reach only this test's window.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

inline pid_t privateServer = 0;

inline void stopPrivateDisplay()
{
    if (privateServer > 0) {
        kill(privateServer, SIGTERM);
        waitpid(privateServer, nullptr, 0);
        privateServer = 0;
    }
}

// Starts Xvfb on a display number it picks itself, with one screen of the
// given size and depth, and points DISPLAY at it.
inline bool startPrivateDisplay(const char* screen = "1280x1024x24")
{
    int numberPipe[2];
    if (pipe(numberPipe) != 0) return false;
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(numberPipe[0]);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        std::string fd = std::to_string(numberPipe[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(numberPipe[1]);
    privateServer = child;
    atexit(stopPrivateDisplay);
    std::string number;
    pollfd wait{numberPipe[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&wait, 1, 20000) > 0) {
        char buffer[16];
        ssize_t n = read(numberPipe[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(numberPipe[0]);
    if (number.empty() || number.find('\n') == std::string::npos) return false;
    number.pop_back();
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

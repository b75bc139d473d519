// log_capture.h -- turns the engine's console log on into a temporary file for
// the life of the object, so that a test can read what was written.
#pragma once

#include <cstdio>
#include <string>

#include "engine/core/engine_state.h"

struct LogCapture {
    FILE* file = tmpfile();
    int32_t savedConsole = consoleLog, savedDebug = debugLog;
    FILE* savedFile = logFile;

    explicit LogCapture(bool debug = false)
    {
        logFile = file;
        consoleLog = 1;
        debugLog = debug ? 1 : 0;
    }
    ~LogCapture()
    {
        logFile = savedFile;
        consoleLog = savedConsole;
        debugLog = savedDebug;
        if (file) fclose(file);
    }
    std::string text() const
    {
        std::string out;
        fflush(file);
        rewind(file);
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
        return out;
    }
};

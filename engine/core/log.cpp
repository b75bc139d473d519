// log.cpp -- the console log. Writes to the console stream opened at program
// start, or to standard output when the log was switched on later by the
// configuration file.
#include "engine/core/log.h"

#include <cmath>
#include <cstdio>

#include "engine/core/engine_state.h"

namespace {

FILE* logStream()
{
    return logFile ? logFile : stdout;
}

void writeRaw(std::string_view text)
{
    if (!consoleLog) return;
    FILE* out = logStream();
    fwrite(text.data(), 1, text.size(), out);
}

void endLine()
{
    if (!consoleLog) return;
    FILE* out = logStream();
    fputc('\n', out);
    // NOTE: the log is a running record; flush each line so that a crash or a
    // child process that is killed leaves everything written before it.
    fflush(out);
}

}  // namespace

void logLine(std::string_view text)
{
    writeRaw(text);
    endLine();
}

void logPiece(std::string_view text)
{
    writeRaw(text);
    if (consoleLog) fflush(logStream());
}

void logNumber(int64_t value)
{
    writeRaw(value >= 0 ? " " + std::to_string(value) : std::to_string(value));
}

void logNumber(double value)
{
    std::string text = numberText(value);
    writeRaw(value >= 0 ? " " + text : text);
}

void logEmptyLine()
{
    endLine();
}

void logDebug(std::string_view message)
{
    if (!consoleLog || !debugLog) return;
    writeRaw("DEBUG:        ");
    writeRaw(message);
    endLine();
}

std::string numberText(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<int64_t>(value));
    }
    char text[32];
    snprintf(text, sizeof text, "%.7g", value);
    return text;
}

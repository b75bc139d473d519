// log.h -- the console log through which every subsystem reports.
//
// Lines have the form "Subsystem : message". Nothing is written while
// consoleLog is off; the work around a log call still runs. Debug lines are
// written only while debugLog is on too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A whole line: the text and a line end.
void logLine(std::string_view text);
// The first piece of a two-piece line ("Screen : Setting screen mode . . . "),
// written without a line end; the outcome follows with logLine.
void logPiece(std::string_view text);
// A number written as a piece of its own: one leading blank stands for the
// sign of a non-negative number (" 4096", "-12").
void logNumber(int64_t value);
void logNumber(double value);
void logEmptyLine();
// "DEBUG:" in a field of 14 characters, then the message.
void logDebug(std::string_view message);

// Plain decimal text of a number as the log joins it into a message: no added
// blanks, whole numbers without a fraction, others with up to 7 significant digits.
std::string numberText(double value);

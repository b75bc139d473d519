// engine_state.cpp -- storage of the engine record and the engine-wide globals.
#include "engine/core/engine_state.h"

// Defines the shared record and globals once, with start values that hold until other code sets
// them.
EngineState engine;

int32_t gameLevel = 1;
int32_t debugLog = 0;
int32_t consoleLog = 0;
FILE* logFile = nullptr;
int32_t rumbleEnabled = 1;
thread_local bool quietThread = false;
int32_t playerCount = 4;
int32_t engineEnded = 0;
double startTime = 0;
uint32_t startMemory = 0;
std::string configPath;
// Starts with the empty slot 0, so the first folder appended lands at 1.
std::vector<std::string> execPath(1);

EngineThreadProc inputThreadProc = nullptr;
std::thread inputThread;
EngineThreadProc intervalThreadProc = nullptr;
std::thread intervalThread;

std::vector<std::string> commandArgs;

// engine_state.h -- the engine's one settings and run-time record, and the
// engine-wide globals beside it.
//
// Every subsystem reads and writes these fields by name. The record is created
// with its defaults before anything else runs and is never re-created.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

struct EngineState {
    int32_t engineStarted = 0;
    int32_t virtualWidth = 0;
    int32_t virtualHeight = 0;
    int32_t screenDepth = 32;
    int32_t vsyncMode = 1;
    int32_t windowXid = 0;
    float aspectRatio = 0;
    int32_t stereo3d = 0;
    int32_t coordMode3d = 0;
    int32_t coordScale3d = 8;
    int32_t drawToTexture = 0;
    int32_t framebufferTexture = 0;
    // 0 when the driver cannot read back the picture on the screen (the
    // front buffer reads black); captures of it then read the back buffer,
    // which such drivers keep after showing it.
    int32_t frontBufferReadable = 1;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    float scaleX = 0;
    float scaleY = 0;
    float fieldOfView = 45;
    float fovFactor = 1.207f;
    float cameraZ = 0.000001f;
    int32_t nearPlane = 10;
    int32_t farPlane = 5000;
    float cameraPosX = 0, cameraPosY = 0, cameraPosZ = 0;
    float cameraTargetX = 0, cameraTargetY = 0, cameraTargetZ = 0;
    float savedCamera[6] = {0, 0, 0, 0, 0, 0};
    float cameraPitch = 0, cameraYaw = 0, cameraRoll = 0;
    int32_t quadMode3d = 0;
    int32_t widescreen = 1;
    int32_t fakeWidescreen = 0;
    int32_t sideMargin = 0;
    int32_t sideMarginScaled = 0;
    int32_t menuMargin = 0;
    int32_t fullscreen = 0;
    int32_t noFrame = 0;
    int32_t mouseX = 0, mouseY = 0;
    int32_t mouseRawX = 0, mouseRawY = 0;
    int32_t mouseButtons = 0;
    // Latched presses, indexed -1..4 through mouseClick(): -1 any button, 0..4 one each.
    int32_t mouseClicks[6] = {0, 0, 0, 0, 0, 0};
    int32_t mouseHidden = 0;
    int32_t mouseIdle = 999999;
    int32_t mouseTouchscreen = 0;
    int32_t desktopWidth = 0;
    int32_t desktopHeight = 0;
    int32_t textRowHeight = 8;
    int32_t altSync = 0;
    int32_t frameDrawn = 0;
    int32_t sleepMode = 0;
    // 1: the clock wait spins to the frame's time without sleeping ("-busywait").
    int32_t busyWait = 0;
    // 1: layered backgrounds drawn as their separate quads, pixel for pixel
    // as ever ("-exactbackdrop"), not in one pass.
    int32_t exactBackdrop = 0;
    int32_t depthDirty = 0;
    int32_t boundTexture = 0;
    int32_t blendMode = 0;
    int32_t maxTextureSize = 0;
    int32_t bgraTextures = -1;
    int32_t arbImaging = 1;
    int32_t openglRenderer = 1;
    int32_t textureCompression = -1;
    int32_t textureFormat = 0x84EE;  // GL_COMPRESSED_RGBA
    int32_t screenPages = 1;
    int32_t antialias = 0;
    int32_t textureFilter = 1;
    int32_t alphaPrimitives = 0;
    int32_t noSwitch = 0;
    int32_t screenFlags = 0;
    std::string glVersion, glRenderer, glVendor, glExtensions;
    uint64_t totalFrames = 0;
    int32_t fadeLevel = 0;
    int32_t fadeKind = 0;
    float fadeSpeed = 0;
    int32_t currentFps = 0;
    double fpsTimer = 0;
    int32_t framesThisSecond = 0;
    int32_t targetFps = 0;
    double frameStartTime = 0;
    double frameInterval = 0;
    double nextFrameTime = 0;
    int32_t frameskipMode = -1;
    int32_t frameskipActive = 0;
    int32_t skipThisFrame = 0;
    int32_t slowSeconds = 0;
    int32_t textureScaler = -1;
    int32_t debugFps = 0;
    int32_t suspendScreensaver = 1;
    int32_t desktopKind = 0;

    int32_t& mouseClick(int32_t button) { return mouseClicks[button + 1]; }
};

extern EngineState engine;

// Engine-wide globals outside the record.
extern int32_t gameLevel;       // 0 easy, 1 normal, 2 hard, 3 ultimate
extern int32_t debugLog;        // debug lines are written
extern int32_t consoleLog;      // log lines are written
extern FILE* logFile;           // console stream opened at program start, or null
extern int32_t rumbleEnabled;
// Set by a thread that runs the game's rules out of sight (a check of a
// pack's plays, the editor's proof): the sounds and rumbles of what it
// replays would reach the player all at once, and from the wrong thread.
extern thread_local bool quietThread;
extern int32_t playerCount;
extern int32_t engineEnded;     // set by ZENT_END; the next ZENT_SYNC ends the program
extern double startTime;
extern uint32_t startMemory;
extern std::string configPath;
// Directories of PATH, each ending in "/". Like every list of the engine it is
// numbered from 1: element 0 is an unused empty slot.
extern std::vector<std::string> execPath;

using EngineThreadProc = void (*)();
extern EngineThreadProc inputThreadProc;
extern std::thread inputThread;
extern EngineThreadProc intervalThreadProc;
extern std::thread intervalThread;

// The program's arguments as it was started (element 0 is the program itself).
extern std::vector<std::string> commandArgs;

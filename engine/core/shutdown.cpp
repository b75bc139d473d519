// shutdown.cpp -- ZENT_CLEAR and ZENT_END.
#include "engine/core/shutdown.h"

#include <unistd.h>

#include <cstdio>

#include "engine/audio/audio_device.h"
#include "engine/audio/music.h"
#include "engine/audio/sound_effects.h"
#include "engine/audio/sound_library.h"
#include "engine/core/desktop.h"
#include "engine/core/display.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/texture.h"
#include "engine/input/player_input.h"
#include "engine/input/rumble.h"
#include "engine/platform/system.h"
#include "engine/platform/window.h"

// Drops what is loaded first and makes the tables anew last. ZENT_END runs it too, so it has to
// work both before the window exists and at the end.
void ZENT_CLEAR()
{
    logDebug("System : zent_clear");
    engine.fadeLevel = 0;
    inputStarted = 0;
    engine.slowSeconds = 0;
    engine.fpsTimer = 0;
    engine.currentFps = engine.targetFps;
    engine.framesThisSecond = engine.targetFps;

    ZENT_CAMERA(0, 0, 0, 0, 0, 0, 0);
    ZENT_CLEARPARTICLES();
    ZENT_DELETETEXTURE(-1);
    ZENT_DELETESOUND(-1);
    ZENT_DELETEMUSIC();
    ZENT_LIGHT(0, -100, -100, -100, 0, 255, 255, 255, 255);
    ZENT_FOG(0, 0.0015f, 0, 0, 0);
    ZENT_CLS(0, 0, 0, 255);

    windowProcessEvents();
    displayRestoreAttributes();

    createTextureTable();
    createSoundTable();
    createSpriteTable();
}

namespace {

int endStatus = 0;

}  // namespace

void setEndStatus(int status)
{
    endStatus = status;
}

void ZENT_END()
{
    logLine("System : zent_end");
    if (engine.suspendScreensaver == 1) ZENT_SCREENSAVER(1);
    // Sounds and music are deleted in here while audio is still open, so closeAudio and the unload
    // calls stay after it.
    ZENT_CLEAR();
    engineEnded = 1;

    closeAudio();
    // Libraries opened at run time are released in order; the rumble library comes last.
    unloadSoundLibraries();
    unloadRumbleLibrary();

    uint64_t freeMemory = platformFreeMemory();
    // Capped rather than cut: 8 GiB is 2^33 bytes, which a bare cast would turn into 0, while this
    // gives 0xFFFFFFFF. startMemory is capped the same way, so the two log lines compare.
    uint32_t endMemory = freeMemory > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(freeMemory);
    logDebug("Memory : ini=" + std::to_string(startMemory));
    logDebug("Memory : end=" + std::to_string(endMemory));

    double seconds = platformTimer() - startTime;
    logLine("Screen : Total Frames Rendered = " + std::to_string(engine.totalFrames));
    // When no time has passed the rate is 0 instead of a division by zero. 3600 frames in 61
    // seconds are 59.02, logged as 59.
    logLine("Screen : Average FPS = " +
            std::to_string(roundToInt64(seconds > 0 ? static_cast<double>(engine.totalFrames) / seconds : 0)));

    if (engine.fullscreen == 1) {
        // logPiece flushes, so this text is already out while the desktop is being restored.
        logPiece("Screen : Restoring " + std::to_string(engine.desktopWidth) + "x" +
                 std::to_string(engine.desktopHeight) + " desktop . . . ");
        windowReturnToDesktop();
        logLine("OK!");
    }

    logLine("Bye bye!");
    if (consoleLog) {
        fflush(logFile);
        logFile = nullptr;
        // From here on log calls write nothing; the farewell goes through printf and does not
        // depend on the log.
        consoleLog = 0;
        printf("\nLeaving... Bye!\n\n");
    }
    // _exit does not write out the stdio buffers, so every output stream is flushed first.
    fflush(nullptr);
    fcloseall();
    waitForFileOpeners();

    // NOTE: _exit rather than exit: the engine's worker threads (input, mixer)
    // may still be running, and the global destructors must not pull the
    // tables away from under them (a joinable std::thread destroyed at exit
    // would end the program abnormally).
    _exit(endStatus);
}

void endOnCloseButton()
{
    logLine("System : The window was closed.");
    ZENT_END();
}

void endOnLostDisplay()
{
    logLine("Screen : ERROR! The connection to the display was lost; the program ends.");
    // ZENT_END cannot serve here, because ZENT_CLEAR goes back to the window layer. The flush is
    // still needed, since _exit would drop buffered log text.
    fflush(nullptr);
    _exit(1);
}

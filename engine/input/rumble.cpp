// rumble.cpp -- the rumble library binding: loading, ZENT_TREMBLO, unloading.
//
// The program never links the library; it finds "tremblo" in it at run time.
// The library starts its own worker thread per request and returns at once.
#include "engine/input/rumble.h"

#include <string>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/input/player_input.h"
#include "engine/platform/shared_library.h"
#include "engine/platform/system.h"

void* rumbleLibrary = nullptr;
RumbleProc rumbleProc = nullptr;

void loadRumbleLibrary()
{
    if (rumbleLibrary) return;
    // NOTE: kept mapped after release: a rumble worker sleeps inside the
    // library until its effect is over and must not wake up in unmapped code
    // when the program releases the library on its way out.
    rumbleLibrary = platformOpenLibrary(platformExecutableDir() + "/lib32/libtremblo.so", true);
    rumbleProc = reinterpret_cast<RumbleProc>(platformLibrarySymbol(rumbleLibrary, "tremblo"));
}

void unloadRumbleLibrary()
{
    if (!rumbleLibrary) return;
    logPiece("Input : unloading libtremblo . . .");
    platformCloseLibrary(rumbleLibrary);
    rumbleLibrary = nullptr;
    rumbleProc = nullptr;
    logLine(" OK!");
}

void ZENT_TREMBLO(int32_t player, int32_t strong, int32_t weak, int32_t duration)
{
    if (quietThread) return;
    if (player < 1 || player > playerCount || player > maxPlayers) return;
    const PlayerInput& input = players[player];
    if (!rumbleProc || !rumbleEnabled || input.joystick == 0 || input.forceFeedback == 0) return;
    logDebug("Input : Rumble  P" + std::to_string(player));
    // The library names a pad by its device file: a pad plugged in later may
    // be js2 while it is the first one found.
    rumbleProc(input.jsNumber >= 0 ? input.jsNumber + 1 : input.joystick, strong, weak, duration);
}

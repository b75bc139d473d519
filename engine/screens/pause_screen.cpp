// pause_screen.cpp -- ZENT_PAUSE. Builds on the menus, the fades, screen
// capture, the camera, the frame sync and the audio volumes.
#include "engine/screens/pause_screen.h"

#include "engine/audio/audio_device.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/numbers.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/screen_capture.h"
#include "engine/graphics/texture.h"
#include "engine/screens/fades.h"
#include "engine/screens/menus.h"

namespace {

// The game picture as it was when the pause began, half darkened.
void darkenedBackdrop(int32_t& picture)
{
    // NOTE: the capture covers the whole screen only in the neutral view;
    // the game's camera would shift it.
    ZENT_SUSPENDCAMERA();
    ZENT_RESTORESCREENFROMTEXTURE(picture);
    ZENT_RESTORECAMERA();
    ZENT_FADEINDRAW(0, 127);
    ZENT_SYNC(0);
}

}  // namespace

int32_t ZENT_PAUSE(int32_t& quit)
{
    int32_t picture = 0;
    ZENT_CAPTURESCREENASTEXTURE(picture, 1);
    ZENT_SYNCBUFFERS();
    ZENT_SYNC(0);

    const int32_t sfx = roundToInt(10.0 * sfxVolume);
    const int32_t music = roundToInt(10.0 * musicVolume);
    ZENT_VOLUME(roundToInt(sfx / 2.0), roundToInt(music / 2.0));

    ZENT_WAITKEYRELEASE();
    ZENT_DELAY(5);

    for (;;) {
        darkenedBackdrop(picture);
        const int32_t choice = ZENT_MENU(0, 0, "Game Paused.", "Resume,Quit", -999);
        if (choice == 2) {
            darkenedBackdrop(picture);
            if (ZENT_MENU(0, 0, "Quit game. Are you sure?", "Yes,No", -999) == 1) {
                ZENT_DELETETEXTURE(picture);
                ZENT_FADEOUT(0);
                quit = 1;
                ZENT_VOLUME(sfx, music);
                return 1;
            }
            ZENT_DELAY(5);
        }
        if (choice == 1 || choice == -1) break;
    }

    ZENT_DELETETEXTURE(picture);
    ZENT_VOLUME(sfx, music);
    return 0;
}

// media.cpp -- the game's media handles and their loading.
// Depends on the FLC and PNG loaders, the sound table and the menus' sounds.
#include "game/media.h"

#include "engine/audio/sound_effects.h"
#include "engine/graphics/flc.h"
#include "engine/graphics/image_loading.h"
#include "engine/platform/system.h"
#include "engine/screens/menus.h"

int32_t titleTexture = 0;
int32_t tilesTexture = 0;
int32_t spaceTexture = 0;

int32_t sndVush = 0;
int32_t sndHit = 0;
int32_t sndBeep = 0;
int32_t sndBummer = 0;
int32_t sndTru = 0;
int32_t sndBall = 0;
int32_t sndZeum = 0;
int32_t sndLife = 0;
int32_t sndChpoint = 0;

void loadMedia(const std::string& folder)
{
    // The frame counts the sheet loader reports are not needed: cells are
    // addressed by number.
    int32_t lastFrame = 0;
    ZENT_LOADSPRITEFLC(titleTexture, folder + "/data/title.flc", lastFrame);
    lastFrame = 0;
    ZENT_LOADSPRITEFLC(tilesTexture, folder + "/data/tiles.flc", lastFrame);
    ZENT_LOADTEXTUREPNG2(spaceTexture, folder + "/data/space.png");
    ZENT_LOADSOUND(sndVush, folder + "/data/vush.wav");
    ZENT_LOADSOUND(sndHit, folder + "/data/hit.wav");
    ZENT_LOADSOUND(sndBeep, folder + "/data/beep.wav");
    ZENT_LOADSOUND(sndBummer, folder + "/data/bummer.wav");
    ZENT_LOADSOUND(sndTru, folder + "/data/tru.wav");
    ZENT_LOADSOUND(sndBall, folder + "/data/ball.wav");
    ZENT_LOADSOUND(sndZeum, folder + "/data/zeum.wav");
    ZENT_LOADSOUND(sndLife, folder + "/data/life.wav");
    ZENT_LOADSOUND(sndChpoint, folder + "/data/chpoint.wav");
    ZENT_SETMENUSOUNDS(sndTru, sndBeep);
}

void LOADMEDIA()
{
    loadMedia(platformExecutableDir());
}

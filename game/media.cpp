// media.cpp -- storage of the game's media handles.
#include "game/media.h"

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

// player.cpp -- the ball: its level start, its one-frame move as a small
// state machine (normal, climbing, hit, blinking, returning to the
// checkpoint, free flight) and its drawing.
//
// Depends on the map queries (GETTILE, GETGROUND), the sound effects, the
// rumble binding, the pop-up message and the level's colours. Everything is
// counted per frame in world units: x right, y down, 32 units a cell.
#include "game/player.h"

#include <cmath>
#include <cstdlib>

#include "engine/audio/sound_effects.h"
#include "engine/core/numbers.h"
#include "engine/graphics/sprites.h"
#include "engine/input/rumble.h"
#include "game/game_state.h"
#include "game/assist.h"
#include "game/level_colours.h"
#include "game/level_map.h"
#include "game/media.h"
#include "game/messages.h"

namespace {

constexpr double pi = 3.14159265358979323846;

int32_t sign(double value)
{
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

double clampTo(double value, double low, double high)
{
    return value < low ? low : (value > high ? high : value);
}

// Sine of an angle in degrees. The angle is first brought into one turn so
// that the blinking and the returning ball, whose counters grow for a long
// time, see the same phase at every turn.
double sinDegrees(double degrees)
{
    return std::sin(std::fmod(degrees, 360.0) * pi / 180.0);
}

// The spin angle brought into [-180, 180] by steps of 361 degrees.
int32_t wrapRoll(int64_t roll)
{
    if (roll > 180) roll -= 361 * ((roll - 180 + 360) / 361);
    if (roll < -180) roll += 361 * ((-180 - roll + 360) / 361);
    return static_cast<int32_t>(roll);
}

// A look value that decays towards 0 and snaps to it below 1 in size.
double settleLook(double look)
{
    look *= 0.8;
    return std::fabs(look) < 1 ? 0 : look;
}

bool solidAt(double x, double y) { return GETTILE(x, y).solid != 0; }

// With invulnerability on, spikes and spike balls are plain blocks and air.
bool spikesHurt() { return assist.invulnerable == 0; }
bool ladderAt(double x, double y) { return GETTILE(x, y).ladder != 0; }

// Sounds of the ball are placed where it is relative to the camera.
void playBallSound(const PLAYER& p, int32_t sound, int32_t channel)
{
    ZENT_PLAYSOUND3D(sound, static_cast<float>(p.x - p.camX), static_cast<float>(p.y - p.camY), 100, channel, 0);
}

void freeFlight(PLAYER& p)
{
    p.x += 5 * p.axisX;
    p.y += 5 * p.axisY;
    p.groundY = p.y;
    p.noShadow = 1;
    if (p.lives < 0) p.lives = 0;
    p.animCount = 0;
}

void hit(PLAYER& p)
{
    ZENT_TREMBLO(1, 100, 100, 800);
    playBallSound(p, sndBummer, 1);
    setMessage("OUCH!!!", "       ", lifeItemColor, 120);
    if (assist.unlimitedLives == 0) p.lives--;
    p.animCount = 0;
    p.state = -2;
    p.noShadow = 1;
    p.camGroundY = p.y;
}

void blinking(PLAYER& p)
{
    p.animFrame = 11;
    p.animCount++;
    p.noShadow = 1;
    if (sinDegrees(p.animCount * 40.0) < 0) p.animFrame = -1;
    if (p.animCount > 120) {
        p.animCount = 0;
        p.state = -1;
        p.animFrame = 0;
        if (p.lives < 0) gameOver = 1;
    }
}

// One coordinate of the way back: fast while far, then slower, then exact.
double stepTowards(double position, int32_t target)
{
    double d = position - target;
    if (std::fabs(d) > 500) position -= sign(d) * 20;
    d = position - target;
    if (std::fabs(d) > 60) position -= sign(d) * 6;
    d = position - target;
    if (std::fabs(d) > 3) return position - sign(d) * 3;
    return target;
}

void returning(PLAYER& p)
{
    p.roll -= 10;
    p.animFrame = sinDegrees(p.roll * 4.0) < 0 ? -1 : 8;
    p.x = stepTowards(p.x, p.startX);
    p.y = stepTowards(p.y, p.startY);
    p.groundY = p.camGroundY = p.y;
    if (p.x == p.startX && p.y == p.startY) {
        p.groundY = GETGROUND(p.x, p.y);
        p.vx = p.vy = 0;
        p.state = 0;
        p.invulnerable = 60;
        p.animFrame = 0;
        p.animCount = 0;
        ZENT_TREMBLO(1, 0, 40, 300);
    }
}

// Floor spikes under the ball: the hit sinks it a little into them.
bool spikesBelow(PLAYER& p)
{
    if (GETTILE(p.x, p.y + 1).spikeTop == 0 || !spikesHurt()) return false;
    p.y += 8;
    p.groundY += 8;
    p.state = -3;
    return true;
}

// The ball on the ground: landing, looking, climbing on, jumping, spinning.
// Returns false when the ball was hurt and the move ends here.
bool onGround(PLAYER& p)
{
    p.y = p.groundY;
    p.vy = 0;
    if (p.landPending) {
        playBallSound(p, sndTru, -1);
        p.landPending = 0;
        if (spikesBelow(p)) return false;
    } else if (std::fabs(p.vx) < 3) {
        // NOTE: at full speed the ball rolls over floor spikes unhurt.
        if (spikesBelow(p)) return false;
    }

    if (std::fabs(p.axisX) >= 0.1) {
        p.axisY = 0;
    } else {
        if (p.jumpButton == 0 && p.axisY < -0.1) {
            if (ladderAt(p.x, p.y - 16)) {
                p.y -= 2;
                p.state = 1;
                p.animCount = 0;
            } else if (p.roll == 0) {
                p.animFrame = 4;
                p.look -= 2;
            }
        }
        if (p.axisY > 0.1) {
            if (std::fabs(p.vx) < 1.5) {
                p.animFrame = 3;
                p.look += 2;
            } else if (p.roll == 0) {
                p.heading = sign(p.vx);
                p.roll = 25 * p.heading;
                p.vx *= 1.6;
                playBallSound(p, sndVush, 1);
            }
        }
    }

    if (std::fabs(p.axisY) < 0.1) p.look = settleLook(p.look);
    p.look = clampTo(p.look, -96, 144);

    if (p.jumpButton == 1) {
        p.landPending = 1;
        p.airborne = 1;
        playBallSound(p, sndVush, 1);
        p.y -= 1;
        p.vy = -9 - std::floor(std::fabs(p.vx) / 3);
        p.animFrame = 3;
    }

    if (std::abs(p.roll) < 16) {
        p.roll = 0;
    } else {
        p.animFrame = std::abs(p.roll) <= 90 ? 2 : 8;
        if (std::fabs(p.vx) > 0.2) {
            p.roll = wrapRoll(static_cast<int64_t>(p.roll) + 20 * p.heading);
            p.airborne = 1;
        } else {
            p.roll = wrapRoll(roundToInt(p.roll * 0.8));
        }
        if (std::abs(p.roll) >= 30) {
            p.airborne = 1;
        } else {
            p.roll = 0;
            p.airborne = 0;
            p.animFrame = 2;
            p.animCount = 30;
        }
    }
    return true;
}

// The ball in the air: gravity, the cut-short jump, ceilings, grabbing a
// ladder, side spikes and walls. Returns false when the ball was hurt.
bool inAir(PLAYER& p)
{
    p.roll = wrapRoll(static_cast<int64_t>(p.roll) + 20 * p.heading);
    p.airborne = 1;
    p.look = settleLook(p.look);

    p.vy = clampTo(p.vy + 0.5, -16, 16);
    p.y += p.vy;
    // Releasing the button cuts the jump short.
    if (p.jumpButton == 0 && p.vy < 0) p.vy += 0.5;

    const double headY = p.y - 67.0 / 3.0;
    const TILE above = GETTILE(p.x, headY);
    if (above.spikeBottom && spikesHurt()) {
        p.y -= 5;
        p.state = -3;
        return false;
    }
    if (above.solid) {
        p.y = p.prevY + 1;
        p.vy = 0.5;
    }

    if ((p.jumpButton == 0 || p.vy >= 0) && ladderAt(p.x, p.y - 16) && std::fabs(p.axisY) > 0.1) {
        p.state = 1;
        p.animCount = 0;
    }

    if (p.vx < 0 && GETTILE(p.x - 8, p.y - 15).spikeRight && spikesHurt()) {
        p.x -= 4;
        p.state = -3;
        return false;
    }
    if (p.vx > 0 && GETTILE(p.x + 8, p.y - 15).spikeLeft && spikesHurt()) {
        p.x += 4;
        p.state = -3;
        return false;
    }

    if (solidAt(p.x - 8, p.y - 15)) p.x += 8;
    if (solidAt(p.x + 8, p.y - 15)) p.x -= 8;
    return true;
}

void normal(PLAYER& p)
{
    p.noShadow = 0;
    const int32_t c = p.animCount;
    if (c > 200) {
        p.animCount = 0;
    } else {
        p.animFrame = (c >= 51 && c <= 100) ? 1 : ((c >= 151 && c <= 200) ? 2 : 0);
    }

    if (std::fabs(p.axisX) > 0.1) {
        if (p.y == p.groundY) p.heading = sign(p.axisX);
        if (sign(p.axisX) == -sign(p.vx)) p.vx *= 0.9;
        p.vx = clampTo(p.vx + p.axisX * 0.05, -3, 3);
        // The stick also moves the ball directly, on top of its speed.
        p.x += p.axisX * 2;
        p.animCount = roundToInt(p.animCount + 2 * std::fabs(p.vx) + 6);
    } else {
        p.vx *= p.airborne ? 0.95 : 0.93;
        if (std::fabs(p.vx) < 0.05) {
            p.vx = 0;
            p.animFrame = 0;
            p.animCount = 60;
        } else {
            p.animCount += 6;
        }
    }

    p.x += p.vx;

    const int32_t ahead = sign(p.heading);
    if (solidAt(p.x + ahead * 8, p.y - 15) || solidAt(p.x - ahead * 8, p.y - 15)) {
        if (GETTILE(p.x - 8, p.y).spikeRight && spikesHurt()) {
            p.x -= 4;
            p.state = -3;
            return;
        }
        if (GETTILE(p.x + 8, p.y).spikeLeft && spikesHurt()) {
            p.x += 4;
            p.state = -3;
            return;
        }
        p.vx = 0;
        p.x = p.prevX;
    }

    p.groundY = GETGROUND(p.x, p.y);
    if (std::fabs(p.y - p.groundY) > 16 && solidAt(p.x, p.y - 15)) {
        p.y += 16;
        p.vy = 0;
    }

    if (!p.airborne && p.y < p.groundY) {
        // Walked off an edge.
        playBallSound(p, sndVush, 1);
        p.landPending = 1;
        p.airborne = 1;
    }

    const bool unhurt = p.y >= p.groundY ? onGround(p) : inAir(p);
    if (!unhurt) return;

    if (solidAt(p.x, p.y)) {
        p.groundY = GETGROUND(p.x, p.y);
        p.y = p.groundY;
        p.vy = 0;
    }
}

void climbing(PLAYER& p)
{
    p.roll = 0;
    p.airborne = 0;
    p.vx = 0;
    p.look = 0;
    p.noShadow = 1;
    p.camGroundY = p.y + 60 * p.axisY / 2 + 30;

    if (std::fabs(p.axisX) > 0.1) {
        p.x += 2 * p.axisX;
        p.heading = sign(p.axisX);
        p.groundY = GETGROUND(p.x, p.y);
    }

    const int32_t ahead = sign(p.heading);
    if (solidAt(p.x + ahead * 8, p.y - 16)) {
        p.x = p.prevX;
        if (solidAt(p.x + ahead * 8, p.y - 16)) p.x -= p.heading;
    }
    if (solidAt(p.x - ahead * 8, p.y - 16)) p.x += p.heading;

    if (std::fabs(p.axisY) > 0.1) {
        p.y += 2 * p.axisY;
        if (p.axisY < -0.1 && solidAt(p.x, p.y - 33)) p.y = p.prevY;
    }

    if (std::fabs(p.axisX) > 0.1 || std::fabs(p.axisY) > 0.1) {
        p.animCount += 10;
        const int32_t c = p.animCount;
        if (c > 200) {
            p.animCount = 0;
        } else {
            p.animFrame = (c >= 51 && c <= 100) ? 6 : ((c >= 151 && c <= 200) ? 7 : 5);
        }
    }

    if (p.jumpButton == 1 || !ladderAt(p.x, p.y - 16) || solidAt(p.x, p.y + 1)) {
        playBallSound(p, sndVush, 1);
        p.state = 0;
        p.airborne = 1;
        p.landPending = 1;
        p.groundY = GETGROUND(p.x, p.y);
        if (p.y >= p.groundY) {
            p.vy = 0;
            p.y = p.groundY;
            p.roll = roundToInt(25.0 * sign(p.axisX));
            p.vx = 0.4 * sign(p.axisX);
        } else {
            // Pushing up at the top of a ladder jumps off it.
            p.vy = p.axisY < -0.1 ? -8 : 0;
        }
    }
}

}  // namespace

void INITPLAYER(PLAYER& p)
{
    if (p.lives < 0) {
        p.lives = 5;
        p.nextLifeAt = 0;
        p.score = 0;
    }
    p.dots = 0;
    p.vx = p.vy = 0;
    p.heading = 1;
    p.landPending = 0;
    p.airborne = 0;
    p.axisX = p.axisY = 0;
    p.jumpButton = 0;
    p.collected.clear();
    messageBox.messageText.clear();
    messageBox.messageTimer = 0;
    messageBox.messageAlpha = 0;
}

void MOVEPLAYER(PLAYER& p)
{
    p.prevX = p.x;
    p.prevY = p.y;
    if (p.invulnerable != 0) p.invulnerable--;

    switch (p.state) {
        case -99: freeFlight(p); break;
        case -3: hit(p); break;
        case -2: blinking(p); break;
        case -1: returning(p); break;
        case 0: normal(p); break;
        case 1: climbing(p); break;
        default: break;
    }

    p.x = wrapWorldPosition(p.x);
    p.y = wrapWorldPosition(p.y);
}

void DRAWPLAYER(const PLAYER& p)
{
    int32_t animFrame = p.animFrame;
    uint32_t colour = 0xFFFFFFFFu;
    // NOTE: the hit ball and the ball on its way back blink several times a
    // second; with less flashing they are shown steadily, half seen through.
    const bool blinks = p.state == -2 || p.state == -1;
    if (assist.lessFlashing && blinks) {
        animFrame = p.state == -2 ? 11 : 8;
        colour = 0x9FFFFFFFu;
    }
    if (animFrame == -1) return;
    const int32_t flip = p.heading == -1 ? 1 : 0;
    const int32_t frame = animFrame + 25;
    const float x = static_cast<float>(p.x);
    if (p.noShadow == 0) {
        ZENT_SPRITE(x, static_cast<float>(p.groundY - 0.1), 96, tilesTexture, frame, 0, static_cast<float>(-p.roll - 5),
                    1, 1, 1, 0.1f, flip, 0, 0, 0, 1, 1, shadowColor, 4);
    }
    // Drawn 15 units above the foot point, always turned to the viewer.
    ZENT_SPRITE(x, static_cast<float>(p.y), 98, tilesTexture, frame, 0, static_cast<float>(p.roll), 1, 1, 1, 1, flip, 0,
                0, -15, 1, 1, colour, -1);
}

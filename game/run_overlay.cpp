// run_overlay.cpp -- the run timer and the ghost of the best run.
#include "game/run_overlay.h"

#include <algorithm>

#include "engine/audio/audio_device.h"
#include "engine/core/engine_state.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/text.h"
#include "game/assist.h"
#include "game/game_state.h"
#include "game/hud.h"
#include "game/media.h"
#include "game/records.h"

RUNOVERLAY runOverlay;

namespace {

// Translucent and a little cold: the ghost never passes for the ball.
constexpr uint32_t ghostColour = 0x78B0D8FFu;
constexpr uint32_t timerColour = 0xFFFFFFFFu;
constexpr uint32_t bestColour = 0xFFFFD860u;

GhostPoint pointOf(const PLAYER& ball)
{
    return {static_cast<float>(ball.x), static_cast<float>(ball.y), ball.roll, ball.animFrame, ball.heading};
}

}  // namespace

std::vector<GhostPoint> followRun(const std::string& mapPath, const RunHeader& header, const LevelPlay& run)
{
    // NOTE: the replay runs the level's own rules, which play sounds and
    // shake the pad; none of that may reach the player.
    const int32_t sound = sfxEnabled, rumble = rumbleEnabled;
    const ASSISTOPTIONS own = assist;
    sfxEnabled = 0;
    rumbleEnabled = 0;
    std::vector<GhostPoint> points;
    startRunPlay(mapPath, header);
    points.reserve(static_cast<size_t>(playFrameCount(run)) + 1);
    points.push_back(pointOf(player));
    for (const PlayStretch& stretch : run.stretches) {
        for (int32_t i = 0; i < stretch.frames && !exitReached && !gameOver; i++) {
            updateLevelFrame(stretchInput(stretch, i));
            points.push_back(pointOf(player));
        }
    }
    // Nor may the sparks of what it took stay on the screen.
    ZENT_CLEARPARTICLES();
    sfxEnabled = sound;
    rumbleEnabled = rumble;
    assist = own;
    return points;
}

void drawGhost(int32_t frame)
{
    if (runOverlay.ghost.empty()) return;
    const size_t index = std::min(static_cast<size_t>(std::max(frame, 0)), runOverlay.ghost.size() - 1);
    const GhostPoint& ghost = runOverlay.ghost[index];
    if (ghost.animFrame == -1) return;
    ZENT_SPRITE(ghost.x, ghost.y, 97, tilesTexture, ghost.animFrame + 25, 0, static_cast<float>(ghost.roll), 1, 1, 1,
                1, ghost.heading == -1 ? 1 : 0, 0, 0, -15, 1, 0, ghostColour, -1);
}

void drawRunTimer(int32_t frame)
{
    if (!runOverlay.timeTrial && assist.runTimer == 0) return;
    const float y = static_cast<float>(engine.virtualHeight) / 2 - 14;
    const std::string time = recordTime(frame);
    if (runOverlay.bestTime <= 0) {
        drawTextHalo(0, y, time, 0.6f, 1, 1, timerColour);
        printOverHalo(0, y, time, 0.6f, 1, 1, timerColour);
        return;
    }
    // The run's time left of the middle, the best to beat right of it; the
    // time turns the best's colour once it is past it.
    const std::string best = "BEST " + recordTime(runOverlay.bestTime);
    const uint32_t colour = frame > runOverlay.bestTime ? 0xFFFF8060u : timerColour;
    drawTextHalo(-50, y, time, 0.6f, 1, 1, colour);
    printOverHalo(-50, y, time, 0.6f, 1, 1, colour);
    drawTextHalo(55, y + 1, best, 0.45f, 1, 1, bestColour);
    printOverHalo(55, y + 1, best, 0.45f, 1, 1, bestColour);
}

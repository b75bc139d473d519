// level_colours.cpp -- storage of the level's colour state, and how light a
// colour is.
#include "game/level_colours.h"

#include <cmath>
#include <initializer_list>

uint32_t lifeItemColor = 0xFFFFFFFFu;
uint32_t shadowColor = 0xFF000000u;
uint32_t skyColor = 0xFF000000u;
uint32_t starColor = 0x7F000000u;

namespace {

double linearChannel(uint32_t channel)
{
    const double c = static_cast<double>(channel & 0xFFu) / 255;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(uint32_t colour)
{
    return 0.2126 * linearChannel(colour >> 16) + 0.7152 * linearChannel(colour >> 8) +
           0.0722 * linearChannel(colour);
}

bool takesLightHalo(uint32_t colour)
{
    // Black reaches a contrast of 3 to 1 with every colour at least this bright.
    return relativeLuminance(colour) < 0.1;
}

uint32_t lightHaloColour(uint32_t colour)
{
    constexpr double paling = 0.75;   // the share of white
    uint32_t halo = colour & 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        const double channel = static_cast<double>((colour >> shift) & 0xFFu);
        halo |= static_cast<uint32_t>(std::lround(channel + (255 - channel) * paling)) << shift;
    }
    return halo;
}

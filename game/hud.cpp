// hud.cpp -- the HUD row and the pop-up message.
//
// Depends on the engine's text and quad drawing and its frame-count clock,
// the player's record, the level's colours, the pop-up record and the tile
// sheet's item frames.
#include "game/hud.h"

#include <algorithm>

#include "engine/core/frame_pacing.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/text.h"
#include "game/assist.h"
#include "game/game_state.h"
#include "game/level_colours.h"
#include "game/level_map.h"
#include "game/media.h"
#include "game/messages.h"

namespace {

constexpr uint32_t white = 0xFFFFFFFFu;
constexpr const char* lineBreak = "\r\n";
constexpr float hudScale = 0.5f;
constexpr float hudTop = -99;
constexpr int32_t itemSlots = 8;
// A glyph of the engine's font is 9 units wide, a line 21 high, at scale 1.
constexpr float glyphAdvance = 9;
// The colours' shapes under their HUD letters: wider apart than the letters,
// fanned out from the box's middle, so that each is big enough to be told.
constexpr float hudSymbolSize = 7;
constexpr float hudSymbolSpacing = 8;
constexpr float hudSymbolY = -76;

// Tile sheet frames of the HUD's icons.
constexpr int32_t frameDotIcon = 47;
constexpr int32_t frameLifeIcon = 44;

// The help mark, small, under the lives.
constexpr float assistMarkX = 106;
constexpr float assistMarkY = -77;
constexpr float assistMarkScale = 0.35f;
constexpr const char* assistMarkText = "ASSIST";
constexpr uint32_t assistMarkColour = 0xFFC8C8C8u;
// The pop-up's colour shape, at scale 1: its side and its middle below the
// line's top.
constexpr float popUpSymbolSize = 14;
constexpr float popUpLetterMiddle = 8;

bool hasGlyphs(const std::string& text)
{
    return text.find_first_not_of(" \r\n") != std::string::npos;
}

void hudText(float x, float y, const std::string& text, int32_t centred, uint32_t colour)
{
    if (takesLightHalo(colour)) {
        drawTextHalo(x, y, text, hudScale, centred, hudBlend, colour);
        printOverHalo(x, y, text, hudScale, centred, hudBlend, colour);
        return;
    }
    // NOTE: a bright text has the font's dark rim; a shadow one font pixel
    // down and to the right deepens it where the eye looks for it. A whole
    // halo around every figure would cost the frame many more text runs.
    ZENT_PRINT(x + hudScale, y + hudScale, 0, text, hudScale, hudScale, centred, hudBlend, colour & 0xFF000000u, -1,
               0, 0);
    ZENT_PRINT(x, y, 0, text, hudScale, hudScale, centred, hudBlend, colour, -1, 0, 0);
}

// A half-size item of the tile sheet, as in the level but turned to the viewer.
void hudIcon(float x, float y, int32_t frame, uint32_t colour)
{
    ZENT_RENDER(x, y, 0, 0, 0, tilesTexture, frame, 0, 0.5f, 0.5f, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, hudBlend, 0, colour,
                0);
}

char upperLetter(char letter)
{
    return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

}  // namespace

void drawTextHalo(float x, float y, const std::string& text, float scale, int32_t centred, int32_t blend,
                  uint32_t colour)
{
    if (scale <= 0 || !hasGlyphs(text)) return;
    const uint32_t alpha = colour & 0xFF000000u;
    // NOTE: one step is one pixel of the font's glyph cells at this scale,
    // the width of the dark rim the font gives every glyph. The halo reaches
    // two steps past the letters and fills the small holes inside them; a
    // light one is laid on additively, so that the dark rims of its copies
    // add nothing to it.
    const bool light = takesLightHalo(colour);
    const uint32_t halo = light ? lightHaloColour(colour) : alpha;
    const int32_t haloBlend = light ? 3 : blend;
    for (int32_t step = 1; step <= 2; step++) {
        const float d = scale * static_cast<float>(step);
        for (int32_t dx = -1; dx <= 1; dx++) {
            for (int32_t dy = -1; dy <= 1; dy++) {
                if (dx == 0 && dy == 0) continue;
                ZENT_PRINT(x + static_cast<float>(dx) * d, y + static_cast<float>(dy) * d, 0, text, scale, scale,
                           centred, haloBlend, halo, -1, 0, 0);
            }
        }
    }
}

void printOverHalo(float x, float y, const std::string& text, float scale, int32_t centred, int32_t blend,
                   uint32_t colour)
{
    if (scale <= 0 || !takesLightHalo(colour) || !hasGlyphs(text)) {
        ZENT_PRINT(x, y, 0, text, scale, scale, centred, blend, colour, -1, 0, 0);
        return;
    }
    // NOTE: the font's dark rim would stand between a dark letter and its
    // light halo. Printed with the texture blended into the colour (mode -1)
    // the rim takes the halo's colour and the letter turns black; the
    // letter's own colour is then added onto that black.
    ZENT_PRINT(x, y, 0, text, scale, scale, centred, -1, lightHaloColour(colour), -1, 0, 0);
    ZENT_PRINT(x, y, 0, text, scale, scale, centred, 3, colour, -1, 0, 0);
}

std::string hudItemSlot(char letter, int32_t index)
{
    const int32_t before = std::clamp(index - 1, 0, itemSlots);
    const int32_t after = std::max(itemSlots - index, 0);
    return std::string(" ") + lineBreak + std::string(static_cast<size_t>(before), ' ') + upperLetter(letter) +
           std::string(static_cast<size_t>(after), ' ');
}

std::string hudNumber(int64_t value)
{
    // NOTE: the magnitude as unsigned, so that the lowest int64 has one too.
    const bool negative = value < 0;
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string sign = negative ? "-" : "";
    if (magnitude < 1000000) return sign + std::to_string(magnitude);
    static const char suffixes[] = {'K', 'M', 'G', 'T', 'P', 'E'};
    size_t step = 0;
    magnitude /= 1000;
    while (magnitude >= 10000 && step + 1 < sizeof suffixes) {
        magnitude /= 1000;
        step++;
    }
    return sign + std::to_string(magnitude) + suffixes[step];
}

void drawHud(const PLAYER& player)
{
    hudText(-110, hudTop, "LEVEL" + std::string(lineBreak) + hudNumber(currentLevel), 1, white);
    hudText(-60, hudTop, "SCORE" + std::string(lineBreak) + hudNumber(player.score), 1, white);
    hudText(0, hudTop, "ITEMS" + std::string(lineBreak) + "[" + std::string(itemSlots, ' ') + "]", 1, white);
    int32_t index = 0;
    for (char letter : player.collected) {
        index++;
        hudText(0, hudTop, hudItemSlot(letter, index), 1, CHAR2COLOR(letter));
        const int32_t symbol = colourSymbolFrame(letter);
        if (assist.colorSymbols && symbol != -1) {
            ZENT_RENDER(hudSymbolCentre(index), hudSymbolY, 0, 0, 0, tilesTexture, symbol, 0, hudSymbolSize / cellSize,
                        hudSymbolSize / cellSize, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0, white, 0);
        }
    }
    hudText(60, hudTop, "TIME" + std::string(lineBreak) + ZENT_FRAMES2MINUTES(levelFrames), 1, white);
    hudIcon(111, -95, frameDotIcon, white);
    hudText(116, -98, "x" + hudNumber(player.dots), 0, white);
    hudIcon(110, -85, frameLifeIcon, lifeItemColor);
    // Just after the last life is lost the count is -1: nothing is shown.
    if (player.lives >= 0) hudText(116, -87, "x" + hudNumber(player.lives), 0, white);
    // NOTE: the mark says the score was made with a help; it is not a best.
    if (assistModeOn()) {
        ZENT_PRINT(assistMarkX + assistMarkScale, assistMarkY + assistMarkScale, 0, assistMarkText, assistMarkScale,
                   assistMarkScale, 0, hudBlend, assistMarkColour & 0xFF000000u, -1, 0, 0);
        ZENT_PRINT(assistMarkX, assistMarkY, 0, assistMarkText, assistMarkScale, assistMarkScale, 0, hudBlend,
                   assistMarkColour, -1, 0, 0);
    }
}

float hudSlotCentre(int32_t index)
{
    // "[" and the eight slots, centred on 0 at the HUD's scale.
    const float lineLeft = -static_cast<float>(itemSlots + 2) * glyphAdvance * hudScale / 2;
    return lineLeft + (static_cast<float>(index) + 0.5f) * glyphAdvance * hudScale;
}

float hudSymbolCentre(int32_t index)
{
    return hudSlotCentre(index) / (glyphAdvance * hudScale) * hudSymbolSpacing;
}

float popUpSymbolX(size_t textLength, float scale)
{
    const float lineLeft = -static_cast<float>(textLength) * glyphAdvance * scale / 2;
    return lineLeft - glyphAdvance * scale;
}

float advancePopUp()
{
    MESSAGEBOX& box = messageBox;
    if (box.messageTimer <= 0) return 0;
    box.messageTimer--;
    box.messageAlpha += 20;
    if (box.messageTimer < 50) box.messageAlpha -= 40;
    box.messageAlpha = std::clamp(box.messageAlpha, 0, 255);
    box.messageColor = (box.messageColor & 0x00FFFFFFu) | (static_cast<uint32_t>(box.messageAlpha) << 24);
    return static_cast<float>(box.messageAlpha * 0.75 / 255);
}

void drawPopUp()
{
    if (messageBox.messageTimer <= 0) return;
    const float scale = advancePopUp();
    // Both halos go under both layers: neither layer's halo may cover the other's letters.
    drawTextHalo(0, -5, messageBox.messageText, scale, 1, 1, messageBox.messageColor);
    drawTextHalo(0, -5, messageBox.messageShade, scale, 1, 1, white);
    printOverHalo(0, -5, messageBox.messageText, scale, 1, 1, messageBox.messageColor);
    printOverHalo(0, -5, messageBox.messageShade, scale, 1, 1, white);
    const int32_t symbol = colourSymbolFrame(messageBox.messageSymbol);
    if (assist.colorSymbols && symbol != -1 && scale > 0) {
        // The colour's shape stands before its name, as tall as the letters.
        const float size = popUpSymbolSize * scale;
        const uint32_t alpha = static_cast<uint32_t>(messageBox.messageAlpha) << 24;
        ZENT_RENDER(popUpSymbolX(messageBox.messageText.size(), scale), -5 + popUpLetterMiddle * scale, 0, 0, 0,
                    tilesTexture, symbol, 0, size / cellSize, size / cellSize, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0,
                    alpha | 0x00FFFFFFu, 0);
    }
}

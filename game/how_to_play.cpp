// how_to_play.cpp -- the "How to play" screen.
//
// Depends on player 1's bindings and the key labels, the engine's text,
// boxes, sprites, fades, input and frame sync, the tile sheet and the
// colours of the colour letters.
#include "game/how_to_play.h"

#include <algorithm>

#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/text.h"
#include "engine/input/input_devices.h"
#include "engine/input/input_polling.h"
#include "engine/input/player_input.h"
#include "engine/platform/window.h"
#include "engine/screens/fades.h"
#include "game/assist.h"
#include "game/level_map.h"
#include "game/media.h"
#include "game/screen_text.h"

namespace {

// Shows the help pages and turns them by key or pad. Page 1 is a table of controls built from
// player 1's current bindings; pages 2 and 3 draw fixed tables of tile pictures with a line of
// text. showHowToPlay redraws the page each frame and acts on a press only after it has seen all
// input released, so one press turns one page. howToPlayPage holds the page while the screen is
// open and is 0 otherwise.
constexpr uint32_t white = 0xFFFFFFFFu;
constexpr uint32_t grey = 0xFFB8B8B8u;
constexpr uint32_t gold = 0xFFFFD860u;
constexpr float textScale = 0.45f;
constexpr int32_t keyEscape = 1;
constexpr int32_t keyLeft = 75;

// Tile sheet frames of the pictures.
constexpr int32_t frameCheckpointMark = 3;
constexpr int32_t frameLadder = 17;
constexpr int32_t frameGhostBlock = 18;
constexpr int32_t frameSpikesUp = 20;
constexpr int32_t frameBall = 25;
constexpr int32_t frameWalker = 39;
constexpr int32_t frameOrb = 41;
constexpr int32_t frameKey = 42;
constexpr int32_t frameDoor = 43;
constexpr int32_t frameLife = 44;
constexpr int32_t frameSpikeBall = 45;
constexpr int32_t frameDot = 47;

// A colour of 0 is a marker, not a tint: drawThings replaces it with the next of the letter
// colours.
struct Thing {
    int32_t frame;
    uint32_t colour;
    const char* text;
};

// Row order decides the tints: the orb is the first marked row and gets 'r', the ghost block gets
// 'g'. Eight rows, 17 units apart from -58, end at 61; a tenth would reach 95 and run past the
// foot line at 88.
const Thing thingsToTake[] = {
    {frameDot, white, "Dot: 5 points. Every 100th dot is an extra life."},
    {frameLife, white, "Extra life."},
    {frameOrb, 0, "Colour orb: the blocks of its colour turn solid."},
    {frameGhostBlock, 0, "Ghost block: you fall through until its orb."},
    {frameKey, white, "Key: it shows the exit door."},
    {frameDoor, white, "Exit door: roll into it to finish the level."},
    {frameCheckpointMark, white, "Checkpoint: after a hit you come back here."},
    {frameLadder, white, "Ladder: Up climbs; at the top hold Up and jump."},
};

const Thing thingsThatHurt[] = {
    {frameSpikesUp, white, "Spikes: they hurt from their sharp side."},
    {frameSpikeBall, white, "Spike ball: it hurts from every side."},
    {frameWalker, white, "Walker: land on it or spin into it."},
    {frameSpikeBall, white, "Bouncer: it never stops; time your way past."},
    {frameBall, white, "A hit costs a life. Lose them all: game over."},
};

// A tile sheet picture half its size in the level: 16 units, centred on (x, y).
void picture(float x, float y, int32_t frame, uint32_t colour)
{
    ZENT_RENDER(x, y, 0, 0, 0, tilesTexture, frame, 0, 0.5f, 0.5f, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0, colour, 0);
}

// Puts one space between words and skips empty ones, so "A", "", "B" becomes "A B" without a
// double gap. No words at all give an empty string.
std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words) {
        if (word.empty()) continue;
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

void drawControls()
{
    printLine(-150, -66, "", textScale, 0, gold);
    printLine(-45, -66, "KEYS", textScale, 0, gold);
    printLine(95, -66, "PAD", textScale, 0, gold);
    float y = -50;
    // Built anew for each frame drawn, so the page follows the bindings as they are now. Five rows
    // from -50 leave y at 35, which puts the two hints at 43 and 57.
    for (const ControlRow& row : controlRows()) {
        printLine(-150, y, row.action, textScale, 0, white);
        printLine(-45, y, row.keys, textScale, 0, white);
        printLine(95, y, row.pad, textScale, 0, white);
        y += 17;
    }
    printLine(0, y + 8, "Let go of jump early for a short jump.", textScale, 1, grey);
    printLine(0, y + 22, "Spin: roll fast, then press Down.", textScale, 1, grey);
}

// The array is taken by reference so that N comes from the table itself; a row added to a table
// needs no count changed.
template <size_t N>
void drawThings(const Thing (&things)[N])
{
    static const char colourCycle[] = {'r', 'g', 'b', 'y', 'o', 'p', 'd'};
    float y = -58;
    int32_t tint = 0;
    for (const Thing& thing : things) {
        uint32_t colour = thing.colour;
        char letter = 0;
        if (colour == 0) {
            // The counter moves on marked rows alone, so plain rows between them do not use up a
            // colour.
            letter = colourCycle[tint++ % 7];
            colour = CHAR2COLOR(letter);
        }
        picture(-140, y + 4, thing.frame, colour);
        // With the colours' shapes on, the pictures show them as the level does.
        if (letter != 0 && assist.colorSymbols) {
            // Drawn after the picture and smaller, 0.3 against 0.5, so that the tinted tile stays
            // visible around the symbol.
            ZENT_RENDER(-140, y + 4, 0, 0, 0, tilesTexture, colourSymbolFrame(letter), 0, 0.3f, 0.3f, 0, 0, 1, 1, 0, 0,
                        1, 1, 0, 0, 1, 0, white, 0);
        }
        printLine(-124, y, thing.text, textScale, 0, white);
        y += 17;
    }
}

}  // namespace

std::vector<ControlRow> controlRows()
{
    const PlayerInput& one = players[1];
    std::vector<std::string> jumpKeys;
    for (int b = 1; b <= 4; b++) jumpKeys.push_back(keyLabel(one.buttonKey[b]));
    // Enter, Delete and Space always stand in for the first three buttons;
    // Space is the one a new player finds.
    if (std::find(jumpKeys.begin(), jumpKeys.end(), "Space") == jumpKeys.end()) jumpKeys.push_back("Space");
    // A player without a pad yet gets the mapping a pad would be given.
    auto padButton = [&](int32_t logical) {
        // The range is tested before the index is used. If button 2 is mapped to 5 the label says
        // 5; if its entry is 0 or above 32 the label falls back to 2.
        const int32_t mapped = logical >= 1 && logical <= 32 ? one.jbutton[logical] : 0;
        return std::to_string(mapped >= 1 && mapped <= 32 ? mapped : logical);
    };
    const std::string jumpButtons = joined({padButton(1), padButton(2), padButton(3), padButton(4)});
    return {
        {"Roll", joined({keyLabel(one.axisKey[1]), keyLabel(one.axisKey[2])}), "stick"},
        {"Climb, look up", keyLabel(one.axisKey[3]), "stick up"},
        {"Look down", keyLabel(one.axisKey[4]), "stick down"},
        {"Jump", joined(jumpKeys), "buttons " + jumpButtons},
        {"Pause", "Esc", "button " + padButton(one.pausebutton)},
    };
}

void drawHowToPlay(int32_t page)
{
    static const char* const titles[howToPlayPages] = {"HOW TO PLAY", "THINGS TO TAKE", "THINGS THAT HURT"};
    // Keeps the index into titles valid: 0 or less shows the first page, a number past the end the
    // last.
    page = page < 1 ? 1 : (page > howToPlayPages ? howToPlayPages : page);
    blackScreen();
    printLine(0, -88, titles[page - 1], 0.75f, 1, white);
    printLine(138, -88, std::to_string(page) + "/" + std::to_string(howToPlayPages), 0.4f, 0, grey);
    if (page == 1) drawControls();
    if (page == 2) drawThings(thingsToTake);
    if (page == 3) drawThings(thingsThatHurt);
    printLine(0, 88, "Any key: next page    Left: back    Esc: title", 0.4f, 1, grey);
}

int32_t howToPlayPage = 0;

void showHowToPlay()
{
    ZENT_FADEIN(0, 2);
    // A reference, so each page turn below is at once visible through howToPlayPage.
    int32_t& page = howToPlayPage;
    page = 1;
    // Starts false because the press that chose "How to play" may still be down; it must be let go
    // before anything here reacts.
    bool released = false;
    for (;;) {
        drawHowToPlay(page);
        ZENT_SYNC(0);
        // Read before anyInputDown, which empties the key buffer.
        const bool escape = windowKeyHeld(keyEscape) || ZENT_PAUSEBUTTON(1) != 0;
        const bool back = windowKeyHeld(keyLeft) || ZENT_AXIS(1, 1, 0.5f) < 0;
        const bool down = anyInputDown();
        if (!down) {
            released = true;
            // The page is still drawn and synced at the top of the next pass, so waiting for input
            // does not freeze the screen.
            continue;
        }
        if (!released) continue;
        // Holding a key does nothing more until a frame with no input sets this again.
        released = false;
        // Tested before the other two, since Escape and Left are also among the keys that would
        // otherwise turn the page.
        if (escape) break;
        if (back) {
            // On page 1 Left does nothing: it neither closes the screen nor moves forward.
            if (page > 1) page--;
            continue;
        }
        // Going forward from the last page closes the screen, just as Escape does.
        if (++page > howToPlayPages) break;
    }
    page = 0;
    ZENT_FADEOUT(0);
    // Without this wait an Escape still held down could count as a start input on the title and
    // open its menu again.
    ZENT_WAITKEYRELEASE();
}

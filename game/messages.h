// messages.h -- the pop-up message of the level: a short text in the middle of
// the screen that swells in and fades out ("OUCH!!!", "1UP", "Checkpoint", a
// colour that is released...).
//
// One record for the whole run. The player's and the rules' routines set it;
// the level loop counts it down and draws it. INITPLAYER clears it at every
// level start.
#pragma once

#include <cstdint>
#include <string>

struct MESSAGEBOX {
    // Two layers printed centred on the same spot: the text in messageColor,
    // then the shade in opaque white over it. Each pads with spaces where the
    // other has letters, so a coloured word and a white remainder share a line.
    std::string messageText;
    std::string messageShade;
    uint32_t messageColor = 0xFFFFFFFFu;   // ARGB; the alpha byte is rewritten every frame
    int32_t messageTimer = 0;              // frames left to show
    int32_t messageAlpha = 0;              // 0..255, the swell-and-fade level
    char messageSymbol = 0;                // the colour letter whose shape leads the text, 0 for none
};

extern MESSAGEBOX messageBox;

// Replaces the running message at once. messageAlpha is left as it is: a
// message set while another is shown starts at that other's size. The new
// message has no colour shape.
void setMessage(const std::string& text, const std::string& shade, uint32_t colour, int32_t frames);

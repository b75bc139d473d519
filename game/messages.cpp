// messages.cpp -- storage of the pop-up message and the routine that sets it.
#include "game/messages.h"

MESSAGEBOX messageBox;

void setMessage(const std::string& text, const std::string& shade, uint32_t colour, int32_t frames)
{
    messageBox.messageText = text;
    messageBox.messageShade = shade;
    messageBox.messageColor = colour;
    messageBox.messageTimer = frames;
    messageBox.messageSymbol = 0;
}

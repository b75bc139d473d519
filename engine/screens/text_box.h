// text_box.h -- the paged message box that slides up from the bottom of the
// screen: ZENT_TEXTBOX shows a text page by page over a frozen picture, and
// ZENT_TEXTBOXTASK is its one-frame step for callers with a loop of their own.
//
// Pages are three lines of the text wrapped at 41 characters. A new page
// fades in for 12 frames before a confirm can turn it; after the last page
// the box slides down and fades out. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/screens/menus.h"

// State of the box, kept between ZENT_TEXTBOXTASK calls from the first frame
// of a box until the task returns 1.
extern int32_t boxSlide;   // offset of the sliding box: 200 when it opens, down to 1; -1 next page; 0 no box
extern int32_t boxClose;   // 0 while open, then up by 12 a frame; gone at 200
extern int32_t boxReady;   // 1 once the current page is built
extern int32_t boxFlash;   // fade-in of a new page, 45 down to 0
extern int32_t boxLine;    // first line of the current page, from 0
extern std::string boxPage;   // the current page: three lines joined by line feeds

// Shows `text` until the reader has confirmed every page; `style` a panel
// style (-999 menuColour); `b` has no effect.
void ZENT_TEXTBOX(const std::string& text, int32_t style, int32_t b);
// One frame of the box: 0 while it is shown, 1 once it has closed. `confirm`
// -999 reads the input, any other value is the confirm itself; `more` draws
// the bobbing arrow on the panel; `b` has no effect.
int32_t ZENT_TEXTBOXTASK(const std::string& text, int32_t confirm, int32_t style, int32_t b, int32_t more);

// The steps behind ZENT_TEXTBOXTASK, free of OpenGL.

// Opens the box, builds a page that is due and moves the slide and the
// closing on: the state the frame is drawn in. False once the box has
// closed, with its state cleared for the next box.
bool textBoxAdvance(const std::string& text);
// The frame's confirm, after drawing: the page fades in further, or a
// confirm turns to the next page once it has faded in.
void textBoxConfirm(bool confirm);
// Lines first + 1 to first + 3 of the text as the box shows it, joined by
// line feeds (exactly two line feeds once the text is exhausted).
std::string textBoxPageOf(const std::string& text, int32_t first);
// The panel and the opacities of the current frame.
MenuBox textBoxPanel();
float textBoxPanelAlpha();
int32_t textBoxTextAlpha();

// fades.h -- screen transitions: the fade-in that the frame sync draws by
// itself over the following frames, the blocking fade-outs, and the buffer
// synchronisation that modal screens use on entry and exit.
//
// Main thread only. The fade state lives in the engine record (fadeLevel,
// fadeKind, fadeSpeed).
#pragma once

#include <cstdint>
#include <vector>

// Starts a fade-in from a covered screen: kind 1 white, any other black;
// speed 1 takes 64 frames, 0 never ends.
void ZENT_FADEIN(int32_t kind, float speed);
// 1 once the fade-in has run out, else 0.
int32_t ZENT_FADEIN_COMPLETE();
// Called by the frame sync while a fade-in runs: covers the finished frame
// with white (kind 1) or black at opacity `level` (its low 8 bits).
void ZENT_FADEINDRAW(int32_t kind, int32_t level);
// Runs a fade-out to completion: 1 white, 2 red, 3 the picture spinning away,
// 4 a zoom into white then black, 5 the picture shrinking over a darkening
// screen, anything else black. Stops a running fade-in.
void ZENT_FADEOUT(int32_t kind);

// Makes every back buffer hold the current picture.
void ZENT_SYNCBUFFERS();
// The same through the window's pixels read into memory and drawn back.
void ZENT_SYNCBUFFERS2();
// The same through a copy of the window's pixels onto themselves.
void ZENT_SYNCBUFFERS__();
void ZENT_SYNCBUFFERS_();

// The computations behind the fade-outs, free of OpenGL.

// The levels of the plain fade-outs: 0, 5, ..., 250, 255.
constexpr int32_t fadeOutStep = 5;
constexpr int32_t fadeOutLast = 255;
// Opacity of the black fade-out's quad at a level.
int32_t blackFadeAlpha(int32_t level);
// The levels of the first phase of the zoom fade-out (kind 4), in order.
std::vector<int32_t> zoomFadeLevels();

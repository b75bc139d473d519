// screen_note.h -- a short line of text at the foot of the screen, over
// whatever screen runs, for a few seconds: a setting that could not be kept,
// a pad plugged in or pulled out.
//
// Drawn by the frame sync, like the frame-rate counter. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// Shows `text` for `frames` frames (a later note replaces it).
void ZENT_NOTE(const std::string& text, int32_t frames = 180);
// The note on show, empty when none.
std::string currentNote();
// Called by the frame sync once per frame, before the frame is shown.
void drawScreenNote();

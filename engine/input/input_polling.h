// input_polling.h -- reading the keyboard and joysticks into the players'
// logical buttons and axes once per frame, and the queries the game asks.
//
// The frame sync polls the keyboard on the main thread and hands the joystick
// poll to a worker thread; the worker's results reach the players only when
// the next frame sync joins it, so a frame sees exactly one poll.
#pragma once

#include <cstdint>

void ZENT_POLLINPUT_KEYBOARD();
// Reads the joysticks and combines them with the keyboard. Run as the input
// worker by the frame sync; a direct call (animation player, text box) first
// waits for a worker still polling.
void ZENT_POLLINPUT();

int32_t ZENT_BUTTON(int32_t player, int32_t button);   // 0 up, 1 pressed, 2 held
double ZENT_AXIS(int32_t player, int32_t axis, float threshold);
int32_t ZENT_AXISDIR(int32_t player, float threshold); // 0 centre, 1 to 8 clockwise from up
int32_t ZENT_PAUSEBUTTON(int32_t player);              // -999: any player with a joystick
int32_t ZENT_CANCELBUTTON(int32_t player);

void ZENT_MOUSEHIDE();
void ZENT_MOUSETOUCHSCREEN(int32_t flag);
int32_t ZENT_MOUSEX();
int32_t ZENT_MOUSEY();
int32_t ZENT_MOUSECLIP();
int32_t ZENT_MOUSEBUTTON(int32_t button);

// The keyboard poll on given key states (1 held), for all players that use
// the keyboard; ZENT_POLLINPUT_KEYBOARD passes the window layer's.
void foldKeyboard(const uint8_t held[128]);
// Joystick-free half of the poll: folds keyAxis/keyButton and the raw joystick
// state already in the records into axis, button and lastButton.
void combinePlayerInput();

// Called by the frame sync: joins the worker of the previous frame and
// publishes its poll (or, before the first worker, polls here)...
void finishInputWorker();
// ...and, after the keyboard poll, starts the worker for the next frame.
void startInputWorker();

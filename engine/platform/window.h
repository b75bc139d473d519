// window.h -- the window layer: one window or full screen with an OpenGL
// context (or software pages), its events, the keyboard and the pointer.
//
// Built on SDL2. Everything here runs on the main thread, the one that opened
// the screen, except windowKeyHeld and windowKeyStates, which any thread may
// call. Keys are PC set-1 scan codes 0 to 127.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Bits of the screen flags handed to windowOpen.
constexpr int32_t screenFlagFullscreen = 1;
constexpr int32_t screenFlagOpenGL = 2;
constexpr int32_t screenFlagNoSwitch = 4;
constexpr int32_t screenFlagNoFrame = 8;
constexpr int32_t screenFlagAlphaPrimitives = 64;
constexpr int32_t screenFlagMultisample = 0x40000;

// Size of the desktop; 0 x 0 when there is no display to ask.
void windowDesktopSize(int32_t& width, int32_t& height);
// The full-screen modes offered at `depth` bits per pixel, each packed as
// (width << 16) | height, largest first, ending in a 0 entry. A desktop whose
// pixels take four bytes (an X visual of depth 24) answers for 32 and 24 bits.
std::vector<uint32_t> windowModeList(int32_t depth);

// Opens the screen: a window, or the full screen when the flags say so, with
// an OpenGL context when screenFlagOpenGL is set, otherwise `pages` software
// pages of 32-bit pixels. An open screen is closed first. refreshRate 0 takes
// the display's own. Returns false when no screen could be made.
bool windowOpen(int32_t width, int32_t height, int32_t depth, int32_t pages, int32_t flags, int32_t refreshRate);
bool windowIsOpen();
// Whether the display could be reached at all, and the window system's last
// word on what failed.
bool windowDisplayAvailable();
std::string windowLastError();
// Changes the open screen between a window of width x height and the full
// screen in the display mode closest to that size, keeping its OpenGL
// context (and so every texture). False when there is no screen or the
// window system refused; the screen is then as it was.
bool windowChangeMode(int32_t width, int32_t height, bool fullscreen);
// Size of the open screen in pixels as the window system has it.
void windowSize(int32_t& width, int32_t& height);
// Whether the player asked for the switch between window and full screen
// (Alt+Enter or F11) since the last call.
bool windowTakeModeSwitch();
// Leaves full screen, which gives the desktop back its own mode, and closes the screen.
void windowReturnToDesktop();

// X11 id of the window, 0 when there is none.
uint32_t windowNativeId();
void windowSetTitle(const std::string& title);   // 8-bit text
void windowShowPointer(bool visible);
// Size of the text console the software text drawing lays its rows out in.
void windowSetTextConsole(int32_t columns, int32_t rows);
void windowTextConsole(int32_t& columns, int32_t& rows);

// OpenGL: function lookup by name (null when missing), the drawable's size in
// pixels (larger than the window on a high-density display), buffer swap, and
// a wait for the next vertical retrace.
void* windowGLFunction(const char* name);
void windowDrawableSize(int32_t& width, int32_t& height);
void windowSwapBuffers();
void windowWaitRetrace();
// Calls a swap-interval function of the driver, int (*)(int), with `interval`.
// X errors it raises are absorbed (some drivers refuse the call that way).
int32_t windowCallSwapInterval(void* function, int32_t interval);

// Software pages: drawing goes to the work page; the visible page is what the
// window shows. Pixels are 0xAARRGGBB, `pitch` in pixels.
int32_t windowPageCount();
void windowSetPages(int32_t workPage, int32_t visiblePage);
int32_t windowVisiblePage();
uint32_t* windowPagePixels(int32_t page, int32_t& width, int32_t& height, int32_t& pitch);
// Fills a rectangle of the work page (corners included, clipped to the page).
void windowFillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
// Copies one page over another; a copy onto the visible page shows it.
void windowCopyPage(int32_t from, int32_t to);

// Takes what the desktop sent since the last call: key presses and releases,
// pointer motion and buttons, a close request. Called once per frame by the
// frame sync and by the routines that wait.
void windowProcessEvents();

// Who is called when the desktop asks to close the window (its close
// button), from inside windowProcessEvents, whatever screen is running. With
// no handler the request waits in the event queue as a CloseRequest.
void windowSetCloseHandler(void (*handler)());
// The handler set now, so that a screen with its own can put it back.
void (*windowCloseHandler())();
// Who is called when the connection to the display is lost, from inside
// whatever window call found out; it must end the program and not return.
// Without one the program ends with exit status 1 after a line on stderr.
// Errors the display reports about single requests are absorbed: neither
// Xlib's own handling nor the window system's may call back into Xlib from
// there, which could wait forever on a display that is going away.
void windowSetDisplayLostHandler(void (*handler)());

enum class WindowEvent { Empty, CloseRequest, Other };
// Takes the oldest event of the event queue out of it.
WindowEvent windowTakeEvent();
// Takes the oldest key of the key buffer out of it: a character ("a", "\r"
// for Enter, "\b" for Backspace, "\x1b" for Esc), or "\xff" followed by the
// scan code for a key without a character (arrows, F1...). Empty when no key waits.
std::string windowReadKey();

// Whether the key with this scan code is held; codes outside 0 to 127 never are.
bool windowKeyHeld(int32_t code);
// All 128 key states at once (1 held, 0 not).
void windowKeyStates(uint8_t held[128]);

// Pointer position in window pixels and its buttons: bit 0 left, 1 right,
// 2 middle, 3 and 4 the side buttons.
void windowPointer(int32_t& x, int32_t& y, int32_t& buttons);

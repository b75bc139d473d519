// window.cpp -- the window layer on SDL2 and OpenGL (GLX on X11).
//
// The SDL video subsystem is started on first use. Key state is kept by PC
// set-1 scan code through one table from SDL scancodes; the arrows and the
// Home/End/Page/Insert/Delete block read as the keypad codes 71 to 83.
#include "engine/platform/window.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>

namespace {

struct Screen {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int32_t width = 0, height = 0;
    int32_t flags = 0;
    // Software pages, each width x height pixels.
    std::vector<std::vector<uint32_t>> pages;
    int32_t workPage = 0, visiblePage = 0;
    int32_t consoleColumns = 80, consoleRows = 25;
};

Screen screen;
bool videoStarted = false;
bool videoFailed = false;

// NOTE: the key states are written by the main thread's event processing and
// read by the keyboard poll, which the text box and the animation player may
// run from elsewhere; single atomic bytes keep every read whole.
std::atomic<uint8_t> keyState[128];
// Keys pressed since the key states were last refreshed. NOTE: a press that
// comes and goes between two frames (a quick tap while frames are slow) would
// otherwise never show in the states the frame reads; it shows as held once.
uint8_t keyPressedSince[128];

constexpr size_t maxQueuedEvents = 256;
constexpr size_t maxBufferedKeys = 128;
std::deque<WindowEvent> eventQueue;
std::deque<std::string> keyBuffer;

int32_t pointerX = 0, pointerY = 0, pointerButtons = 0;
// Buttons pressed since the pointer was last read: a click shorter than a
// frame still reads as held for one frame, as a key's press does.
int32_t pointerPressedSince = 0;

// Set by Alt+Enter and F11, taken by the frame sync.
bool modeSwitchAsked = false;
// NOTE: the Enter of an Alt+Enter only switches the screen: it must not also
// choose a menu item, so it reads as up until it is let go.
bool enterSwallowed = false;

// PC set-1 code for each SDL scancode; 0 = none.
int8_t pcCodeOf[SDL_NUM_SCANCODES];

void fillKeyTable()
{
    struct Pair { SDL_Scancode sdl; int8_t pc; };
    static const Pair pairs[] = {
        {SDL_SCANCODE_ESCAPE, 1},        {SDL_SCANCODE_1, 2},            {SDL_SCANCODE_2, 3},
        {SDL_SCANCODE_3, 4},             {SDL_SCANCODE_4, 5},            {SDL_SCANCODE_5, 6},
        {SDL_SCANCODE_6, 7},             {SDL_SCANCODE_7, 8},            {SDL_SCANCODE_8, 9},
        {SDL_SCANCODE_9, 10},            {SDL_SCANCODE_0, 11},           {SDL_SCANCODE_MINUS, 12},
        {SDL_SCANCODE_EQUALS, 13},       {SDL_SCANCODE_BACKSPACE, 14},   {SDL_SCANCODE_TAB, 15},
        {SDL_SCANCODE_Q, 16},            {SDL_SCANCODE_W, 17},           {SDL_SCANCODE_E, 18},
        {SDL_SCANCODE_R, 19},            {SDL_SCANCODE_T, 20},           {SDL_SCANCODE_Y, 21},
        {SDL_SCANCODE_U, 22},            {SDL_SCANCODE_I, 23},           {SDL_SCANCODE_O, 24},
        {SDL_SCANCODE_P, 25},            {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
        {SDL_SCANCODE_RETURN, 28},       {SDL_SCANCODE_LCTRL, 29},       {SDL_SCANCODE_A, 30},
        {SDL_SCANCODE_S, 31},            {SDL_SCANCODE_D, 32},           {SDL_SCANCODE_F, 33},
        {SDL_SCANCODE_G, 34},            {SDL_SCANCODE_H, 35},           {SDL_SCANCODE_J, 36},
        {SDL_SCANCODE_K, 37},            {SDL_SCANCODE_L, 38},           {SDL_SCANCODE_SEMICOLON, 39},
        {SDL_SCANCODE_APOSTROPHE, 40},   {SDL_SCANCODE_GRAVE, 41},       {SDL_SCANCODE_LSHIFT, 42},
        {SDL_SCANCODE_BACKSLASH, 43},    {SDL_SCANCODE_NONUSHASH, 43},   {SDL_SCANCODE_Z, 44},
        {SDL_SCANCODE_X, 45},            {SDL_SCANCODE_C, 46},           {SDL_SCANCODE_V, 47},
        {SDL_SCANCODE_B, 48},            {SDL_SCANCODE_N, 49},           {SDL_SCANCODE_M, 50},
        {SDL_SCANCODE_COMMA, 51},        {SDL_SCANCODE_PERIOD, 52},      {SDL_SCANCODE_SLASH, 53},
        {SDL_SCANCODE_RSHIFT, 54},       {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},
        {SDL_SCANCODE_SPACE, 57},        {SDL_SCANCODE_CAPSLOCK, 58},    {SDL_SCANCODE_F1, 59},
        {SDL_SCANCODE_F2, 60},           {SDL_SCANCODE_F3, 61},          {SDL_SCANCODE_F4, 62},
        {SDL_SCANCODE_F5, 63},           {SDL_SCANCODE_F6, 64},          {SDL_SCANCODE_F7, 65},
        {SDL_SCANCODE_F8, 66},           {SDL_SCANCODE_F9, 67},          {SDL_SCANCODE_F10, 68},
        {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70},  {SDL_SCANCODE_KP_7, 71},
        {SDL_SCANCODE_KP_8, 72},         {SDL_SCANCODE_KP_9, 73},        {SDL_SCANCODE_KP_MINUS, 74},
        {SDL_SCANCODE_KP_4, 75},         {SDL_SCANCODE_KP_5, 76},        {SDL_SCANCODE_KP_6, 77},
        {SDL_SCANCODE_KP_PLUS, 78},      {SDL_SCANCODE_KP_1, 79},        {SDL_SCANCODE_KP_2, 80},
        {SDL_SCANCODE_KP_3, 81},         {SDL_SCANCODE_KP_0, 82},        {SDL_SCANCODE_KP_PERIOD, 83},
        {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_F11, 87},       {SDL_SCANCODE_F12, 88},
        // The extended keys read as their plain counterparts.
        {SDL_SCANCODE_HOME, 71},         {SDL_SCANCODE_UP, 72},          {SDL_SCANCODE_PAGEUP, 73},
        {SDL_SCANCODE_LEFT, 75},         {SDL_SCANCODE_RIGHT, 77},       {SDL_SCANCODE_END, 79},
        {SDL_SCANCODE_DOWN, 80},         {SDL_SCANCODE_PAGEDOWN, 81},    {SDL_SCANCODE_INSERT, 82},
        {SDL_SCANCODE_DELETE, 83},       {SDL_SCANCODE_RCTRL, 29},       {SDL_SCANCODE_RALT, 56},
        {SDL_SCANCODE_KP_ENTER, 28},     {SDL_SCANCODE_KP_DIVIDE, 53},   {SDL_SCANCODE_LGUI, 91},
        {SDL_SCANCODE_RGUI, 92},         {SDL_SCANCODE_APPLICATION, 93},
    };
    for (const Pair& pair : pairs) pcCodeOf[pair.sdl] = pair.pc;
}

void (*closeHandler)() = nullptr;
void (*displayLostHandler)() = nullptr;

// NOTE: Xlib calls this with its display lock held; the program ends here
// without another Xlib call and without exit(), whose clean-up could call
// into Xlib again and wait forever.
int lostDisplay(Display*)
{
    if (displayLostHandler) displayLostHandler();
    static const char line[] = "Screen : ERROR! The connection to the display was lost.\n";
    ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
    (void)written;
    _exit(1);
}

int absorbXError(Display*, XErrorEvent*) { return 0; }

// Puts our handlers in place of Xlib's and the window system's. Called after
// each step that may install its own.
void guardDisplayConnection()
{
    XSetIOErrorHandler(lostDisplay);
    XSetErrorHandler(absorbXError);
    // NOTE: a write to a display that has gone away must come back as an
    // error for the handler above, not as a signal that kills the program
    // without its log line.
    signal(SIGPIPE, SIG_IGN);
}

bool startVideo()
{
    if (videoStarted) return true;
    if (videoFailed) return false;
    // NOTE: without this SDL turns Ctrl+C into a close request, and a game
    // screen that does not ask for those could not be interrupted from the terminal.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // NOTE: the game's window lives on the desktop; without one SDL would fall
    // back to an invisible off-screen driver and the game would run unseen.
    // A driver the user names in SDL_VIDEODRIVER still wins.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        videoFailed = true;
        return false;
    }
    fillKeyTable();
    guardDisplayConnection();
    videoStarted = true;
    return true;
}

void queueEvent(WindowEvent event)
{
    if (eventQueue.size() >= maxQueuedEvents) {
        // A close request is never lost to a full queue; other events are
        // dropped once nobody has taken them for a long while.
        if (event != WindowEvent::CloseRequest) return;
        eventQueue.pop_front();
    }
    eventQueue.push_back(event);
}

void queueKey(std::string key)
{
    if (keyBuffer.size() < maxBufferedKeys) keyBuffer.push_back(std::move(key));
}

// The key buffer's entry for a key that produces no text, or empty.
std::string keyText(SDL_Scancode scancode)
{
    switch (scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return "\r";
        case SDL_SCANCODE_BACKSPACE: return "\b";
        case SDL_SCANCODE_TAB: return "\t";
        case SDL_SCANCODE_ESCAPE: return "\x1b";
        default: break;
    }
    int8_t code = pcCodeOf[scancode];
    bool extended = (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) ||
                    (scancode >= SDL_SCANCODE_INSERT && scancode <= SDL_SCANCODE_UP);
    if (extended && code > 0) return std::string("\xff") + static_cast<char>(code);
    return "";
}

// UTF-8 text from the desktop as 8-bit text; characters beyond Latin-1 are dropped.
std::string latin1FromUtf8(const char* text)
{
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        if (*p < 0x80) {
            out += static_cast<char>(*p++);
        } else if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
            unsigned value = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
            if (value < 0x100) out += static_cast<char>(value);
            p += 2;
        } else {
            p++;
            while ((*p & 0xC0) == 0x80) p++;
        }
    }
    return out;
}

std::string utf8FromLatin1(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void refreshKeyStates()
{
    int count = 0;
    const Uint8* sdlState = SDL_GetKeyboardState(&count);
    uint8_t held[128] = {};
    for (int sc = 0; sc < count && sc < SDL_NUM_SCANCODES; sc++) {
        if (sdlState[sc] && pcCodeOf[sc] > 0) held[static_cast<int>(pcCodeOf[sc])] = 1;
    }
    for (int code = 0; code < 128; code++) {
        held[code] |= keyPressedSince[code];
        keyPressedSince[code] = 0;
    }
    if (enterSwallowed) {
        if (held[28]) held[28] = 0;
        else enterSwallowed = false;
    }
    for (int code = 0; code < 128; code++) keyState[code].store(held[code], std::memory_order_relaxed);
}

void refreshPointer()
{
    int x = 0, y = 0;
    Uint32 sdlButtons = SDL_GetMouseState(&x, &y);
    int32_t buttons = 0;
    if (sdlButtons & SDL_BUTTON_LMASK) buttons |= 1;
    if (sdlButtons & SDL_BUTTON_RMASK) buttons |= 2;
    if (sdlButtons & SDL_BUTTON_MMASK) buttons |= 4;
    if (sdlButtons & SDL_BUTTON_X1MASK) buttons |= 8;
    if (sdlButtons & SDL_BUTTON_X2MASK) buttons |= 16;
    pointerX = x;
    pointerY = y;
    pointerButtons = buttons | pointerPressedSince;
    pointerPressedSince = 0;
}

void closeScreen()
{
    if (screen.context) SDL_GL_DeleteContext(screen.context);
    if (screen.window) SDL_DestroyWindow(screen.window);
    screen.context = nullptr;
    screen.window = nullptr;
    screen.pages.clear();
    screen.width = screen.height = 0;
    screen.flags = 0;
}

void setColourSizes(int32_t depth)
{
    int red = 8, green = 8, blue = 8;
    if (depth == 16) { red = 5; green = 6; blue = 5; }
    else if (depth == 15) { red = 5; green = 5; blue = 5; }
    else if (depth <= 8) { red = 3; green = 3; blue = 2; }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, blue);
}

// One attempt at a window (and context) with the given multisampling.
bool createScreen(int32_t width, int32_t height, int32_t depth, int32_t flags, int32_t refreshRate, bool multisample)
{
    bool opengl = (flags & screenFlagOpenGL) != 0;
    Uint32 windowFlags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opengl) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        setColourSizes(depth);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample ? 4 : 0);
        windowFlags |= SDL_WINDOW_OPENGL;
    }
    if (flags & screenFlagFullscreen) windowFlags |= SDL_WINDOW_FULLSCREEN;
    if (flags & screenFlagNoFrame) windowFlags |= SDL_WINDOW_BORDERLESS;

    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          windowFlags);
    if (!window && opengl) {
        // A visual with a 24-bit depth buffer may be missing; 16 bits will do.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, windowFlags);
    }
    if (!window) return false;

    if (flags & screenFlagFullscreen) {
        SDL_DisplayMode wanted{};
        wanted.w = width;
        wanted.h = height;
        wanted.refresh_rate = refreshRate;
        SDL_DisplayMode closest{};
        int display = SDL_GetWindowDisplayIndex(window);
        if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest)) {
            SDL_SetWindowDisplayMode(window, &closest);
        }
    }

    SDL_GLContext context = nullptr;
    if (opengl) {
        context = SDL_GL_CreateContext(window);
        if (!context) {
            SDL_DestroyWindow(window);
            return false;
        }
        SDL_GL_MakeCurrent(window, context);
    }
    screen.window = window;
    screen.context = context;
    guardDisplayConnection();
    return true;
}

// The retrace wait for drivers without a retrace counter: the next tick of a
// clock running at the display's refresh rate.
void waitRetraceByClock()
{
    int rate = 60;
    SDL_DisplayMode mode{};
    if (screen.window && SDL_GetWindowDisplayMode(screen.window, &mode) == 0 && mode.refresh_rate > 0) {
        rate = mode.refresh_rate;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    double seconds = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    double period = 1.0 / rate;
    double next = (std::floor(seconds / period) + 1) * period;
    timespec until{};
    until.tv_sec = static_cast<time_t>(next);
    until.tv_nsec = static_cast<long>((next - static_cast<double>(until.tv_sec)) * 1e9);
    if (until.tv_nsec >= 1000000000L) until.tv_nsec = 999999999L;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
}

}  // namespace

void windowDesktopSize(int32_t& width, int32_t& height)
{
    width = height = 0;
    if (!startVideo()) return;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return;
    width = mode.w;
    height = mode.h;
}

std::vector<uint32_t> windowModeList(int32_t depth)
{
    std::vector<uint32_t> list;
    if (startVideo()) {
        int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; i++) {
            SDL_DisplayMode mode{};
            if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
            int bytes = SDL_BYTESPERPIXEL(mode.format);
            int bits = SDL_BITSPERPIXEL(mode.format);
            bool answers = bytes == 4 ? (depth == 32 || depth == 24) : bits == depth;
            if (!answers || mode.w <= 0 || mode.h <= 0 || mode.w > 0xFFFF || mode.h > 0xFFFF) continue;
            uint32_t packed = (static_cast<uint32_t>(mode.w) << 16) | static_cast<uint32_t>(mode.h);
            if (std::find(list.begin(), list.end(), packed) == list.end()) list.push_back(packed);
        }
    }
    list.push_back(0);
    return list;
}

bool windowOpen(int32_t width, int32_t height, int32_t depth, int32_t pages, int32_t flags, int32_t refreshRate)
{
    closeScreen();
    if (!startVideo() || width <= 0 || height <= 0) return false;

    bool multisample = (flags & screenFlagMultisample) != 0 && (flags & screenFlagOpenGL) != 0;
    if (!createScreen(width, height, depth, flags, refreshRate, multisample)) {
        // Multisampling is a wish: a driver without it still gets a screen.
        if (!multisample || !createScreen(width, height, depth, flags, refreshRate, false)) return false;
    }
    screen.width = width;
    screen.height = height;
    screen.flags = flags;

    if (flags & screenFlagOpenGL) {
        int32_t drawableWidth = 0, drawableHeight = 0;
        windowDrawableSize(drawableWidth, drawableHeight);
        glViewport(0, 0, drawableWidth, drawableHeight);
    } else {
        int32_t count = std::max<int32_t>(pages, 1);
        screen.pages.assign(static_cast<size_t>(count),
                            std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), 0));
        screen.workPage = 0;
        screen.visiblePage = 0;
    }
    SDL_PumpEvents();
    refreshKeyStates();
    refreshPointer();
    return true;
}

bool windowIsOpen() { return screen.window != nullptr; }

bool windowDisplayAvailable() { return startVideo(); }

std::string windowLastError()
{
    const char* error = SDL_GetError();
    return error && *error ? error : "no reason given";
}

bool windowChangeMode(int32_t width, int32_t height, bool fullscreen)
{
    if (!screen.window || width <= 0 || height <= 0) return false;
    if (fullscreen) {
        SDL_DisplayMode wanted{};
        wanted.w = width;
        wanted.h = height;
        SDL_DisplayMode closest{};
        int display = SDL_GetWindowDisplayIndex(screen.window);
        if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest)) {
            SDL_SetWindowDisplayMode(screen.window, &closest);
        }
        SDL_SetWindowSize(screen.window, width, height);
        // NOTE: without a window manager to place it, a window that was
        // elsewhere on the desktop keeps its corner when it goes full screen.
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0) {
            SDL_SetWindowPosition(screen.window, bounds.x, bounds.y);
        }
        if (SDL_SetWindowFullscreen(screen.window, SDL_WINDOW_FULLSCREEN) != 0) return false;
        screen.flags |= screenFlagFullscreen;
    } else {
        if (SDL_SetWindowFullscreen(screen.window, 0) != 0) return false;
        SDL_SetWindowSize(screen.window, width, height);
        SDL_SetWindowPosition(screen.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        screen.flags &= ~screenFlagFullscreen;
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(screen.window, &w, &h);
    screen.width = w;
    screen.height = h;
    if (screen.context) {
        int32_t drawableWidth = 0, drawableHeight = 0;
        windowDrawableSize(drawableWidth, drawableHeight);
        glViewport(0, 0, drawableWidth, drawableHeight);
    } else {
        for (std::vector<uint32_t>& page : screen.pages) page.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    }
    guardDisplayConnection();
    return true;
}

void windowSize(int32_t& width, int32_t& height)
{
    width = height = 0;
    if (!screen.window) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(screen.window, &w, &h);
    width = w;
    height = h;
}

bool windowTakeModeSwitch()
{
    const bool asked = modeSwitchAsked;
    modeSwitchAsked = false;
    return asked;
}

void windowReturnToDesktop()
{
    if (screen.window && (SDL_GetWindowFlags(screen.window) & SDL_WINDOW_FULLSCREEN)) {
        SDL_SetWindowFullscreen(screen.window, 0);
    }
    closeScreen();
}

uint32_t windowNativeId()
{
    if (!screen.window) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(screen.window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<uint32_t>(info.info.x11.window);
}

void windowSetTitle(const std::string& title)
{
    if (screen.window) SDL_SetWindowTitle(screen.window, utf8FromLatin1(title).c_str());
}

void windowShowPointer(bool visible)
{
    if (videoStarted) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void windowSetTextConsole(int32_t columns, int32_t rows)
{
    screen.consoleColumns = columns;
    screen.consoleRows = rows;
}

void windowTextConsole(int32_t& columns, int32_t& rows)
{
    columns = screen.consoleColumns;
    rows = screen.consoleRows;
}

void* windowGLFunction(const char* name)
{
    if (!startVideo()) return nullptr;
    return SDL_GL_GetProcAddress(name);
}

void windowDrawableSize(int32_t& width, int32_t& height)
{
    width = height = 0;
    if (!screen.window) return;
    int w = 0, h = 0;
    if (screen.context) SDL_GL_GetDrawableSize(screen.window, &w, &h);
    else SDL_GetWindowSize(screen.window, &w, &h);
    width = w;
    height = h;
}

void windowSwapBuffers()
{
    if (screen.window && screen.context) SDL_GL_SwapWindow(screen.window);
}

void windowWaitRetrace()
{
    using GetVideoSync = int (*)(unsigned int*);
    using WaitVideoSync = int (*)(int, int, unsigned int*);
    static GetVideoSync getSync = nullptr;
    static WaitVideoSync waitSync = nullptr;
    static bool looked = false;
    if (screen.context && !looked) {
        looked = true;
        getSync = reinterpret_cast<GetVideoSync>(SDL_GL_GetProcAddress("glXGetVideoSyncSGI"));
        waitSync = reinterpret_cast<WaitVideoSync>(SDL_GL_GetProcAddress("glXWaitVideoSyncSGI"));
        unsigned int count = 0;
        // NOTE: some drivers hand out the entry points but do not count
        // retraces; those answer the first call with an error.
        if (!getSync || !waitSync || getSync(&count) != 0) getSync = nullptr;
    }
    unsigned int count = 0;
    if (screen.context && getSync && getSync(&count) == 0 && waitSync(2, static_cast<int>((count + 1) % 2), &count) == 0) {
        return;
    }
    waitRetraceByClock();
}

int32_t windowCallSwapInterval(void* function, int32_t interval)
{
    if (!function) return -1;
    Display* display = nullptr;
    if (screen.window) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(screen.window, &info) && info.subsystem == SDL_SYSWM_X11) display = info.info.x11.display;
    }
    XErrorHandler previous = nullptr;
    if (display) {
        XSync(display, False);
        previous = XSetErrorHandler(absorbXError);
    }
    int result = reinterpret_cast<int (*)(int)>(function)(interval);
    if (display) {
        // The error of a refused request arrives with the reply to this sync.
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    return result;
}

int32_t windowPageCount() { return static_cast<int32_t>(screen.pages.size()); }

void windowSetPages(int32_t workPage, int32_t visiblePage)
{
    int32_t count = windowPageCount();
    if (workPage >= 0 && workPage < count) screen.workPage = workPage;
    if (visiblePage >= 0 && visiblePage < count) screen.visiblePage = visiblePage;
}

int32_t windowVisiblePage() { return screen.visiblePage; }

uint32_t* windowPagePixels(int32_t page, int32_t& width, int32_t& height, int32_t& pitch)
{
    width = screen.width;
    height = screen.height;
    pitch = screen.width;
    if (page < 0 || page >= windowPageCount()) return nullptr;
    return screen.pages[static_cast<size_t>(page)].data();
}

void windowFillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    int32_t width = 0, height = 0, pitch = 0;
    uint32_t* pixels = windowPagePixels(screen.workPage, width, height, pitch);
    if (!pixels) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width - 1);
    y2 = std::min(y2, height - 1);
    for (int32_t y = y1; y <= y2; y++) {
        std::fill(pixels + static_cast<size_t>(y) * pitch + x1, pixels + static_cast<size_t>(y) * pitch + x2 + 1, colour);
    }
}

void windowCopyPage(int32_t from, int32_t to)
{
    int32_t count = windowPageCount();
    if (from < 0 || from >= count || to < 0 || to >= count) return;
    if (from != to) screen.pages[static_cast<size_t>(to)] = screen.pages[static_cast<size_t>(from)];
    if (to != screen.visiblePage || !screen.window) return;
    SDL_Surface* surface = SDL_GetWindowSurface(screen.window);
    if (!surface) return;
    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormatFrom(screen.pages[static_cast<size_t>(to)].data(), screen.width,
                                                           screen.height, 32, screen.width * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!page) return;
    SDL_BlitSurface(page, nullptr, surface, nullptr);
    SDL_FreeSurface(page);
    SDL_UpdateWindowSurface(screen.window);
}

void windowProcessEvents()
{
    if (!videoStarted) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                if (closeHandler) {
                    // Taken away first: the handler may end the program
                    // through routines that process events again.
                    void (*handler)() = closeHandler;
                    closeHandler = nullptr;
                    handler();
                }
                queueEvent(WindowEvent::CloseRequest);
                break;
            case SDL_KEYDOWN: {
                // The desktop's repeats of a held key are no new presses.
                const SDL_Scancode scancode = event.key.keysym.scancode;
                const int8_t code = scancode >= 0 && scancode < SDL_NUM_SCANCODES ? pcCodeOf[scancode] : 0;
                const bool altEnter = (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) &&
                                      (event.key.keysym.mod & KMOD_ALT) != 0;
                if (altEnter) enterSwallowed = true;
                if (event.key.repeat == 0 && code > 0 && !altEnter) keyPressedSince[static_cast<int>(code)] = 1;
                if (event.key.repeat == 0 && (altEnter || scancode == SDL_SCANCODE_F11)) modeSwitchAsked = true;
                std::string text = keyText(event.key.keysym.scancode);
                if (!text.empty() && !altEnter) queueKey(text);
                queueEvent(WindowEvent::Other);
                break;
            }
            case SDL_TEXTINPUT: {
                for (char c : latin1FromUtf8(event.text.text)) queueKey(std::string(1, c));
                break;
            }
            case SDL_MOUSEBUTTONDOWN: {
                const int32_t bits[] = {0, 1, 4, 2, 8, 16};   // SDL's left, middle, right, side buttons
                if (event.button.button < 6) pointerPressedSince |= bits[event.button.button];
                queueEvent(WindowEvent::Other);
                break;
            }
            case SDL_KEYUP:
            case SDL_MOUSEMOTION:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEWHEEL:
                queueEvent(WindowEvent::Other);
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                    event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_ENTER ||
                    event.window.event == SDL_WINDOWEVENT_LEAVE) {
                    queueEvent(WindowEvent::Other);
                }
                break;
            default:
                break;
        }
    }
    refreshKeyStates();
    refreshPointer();
}

void windowSetCloseHandler(void (*handler)()) { closeHandler = handler; }

void (*windowCloseHandler())() { return closeHandler; }

void windowSetDisplayLostHandler(void (*handler)()) { displayLostHandler = handler; }

WindowEvent windowTakeEvent()
{
    if (eventQueue.empty()) return WindowEvent::Empty;
    WindowEvent event = eventQueue.front();
    eventQueue.pop_front();
    return event;
}

std::string windowReadKey()
{
    if (keyBuffer.empty()) return "";
    std::string key = std::move(keyBuffer.front());
    keyBuffer.pop_front();
    return key;
}

bool windowKeyHeld(int32_t code)
{
    if (code < 0 || code > 127) return false;
    return keyState[code].load(std::memory_order_relaxed) != 0;
}

void windowKeyStates(uint8_t held[128])
{
    for (int code = 0; code < 128; code++) held[code] = keyState[code].load(std::memory_order_relaxed);
}

void windowPointer(int32_t& x, int32_t& y, int32_t& buttons)
{
    x = pointerX;
    y = pointerY;
    buttons = pointerButtons;
}

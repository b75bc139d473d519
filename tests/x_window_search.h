// x_window_search.h -- finding a program's window on an X display by its
// title, reading its pixels, and asking it to close as a window manager
// would, for the tests that watch the game program from outside.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The first window under `parent` (itself included, depth first) whose name
// holds `title`, or 0.
inline Window findWindow(Display* display, Window parent, const std::string& title)
{
    char* name = nullptr;
    if (XFetchName(display, parent, &name) && name) {
        const bool match = std::string(name).find(title) != std::string::npos;
        XFree(name);
        if (match) return parent;
    }
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; i++) found = findWindow(display, children[i], title);
    if (children) XFree(children);
    return found;
}

// Sends `window` the window manager's close request (WM_DELETE_WINDOW), as
// the title bar's close button does. False when it could not be sent.
inline bool sendCloseRequest(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    XFlush(display);
    return sent;
}

// The window's pixels as 0xRRGGBB, top row first; empty when it cannot be read.
inline std::vector<uint32_t> windowPixels(Display* display, Window window, int width, int height)
{
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    }
    XDestroyImage(image);
    return pixels;
}

// Pixels of a strong yellow, as the first letter of the title.
inline int yellowPixels(const std::vector<uint32_t>& pixels)
{
    int count = 0;
    for (uint32_t pixel : pixels) count += (pixel >> 16) > 200 && (pixel >> 8 & 0xFF) > 200 && (pixel & 0xFF) < 60;
    return count;
}

// Other tests open and close their windows on the same display at the same
// time: a window that goes away while the tree is walked is no failure.
inline int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

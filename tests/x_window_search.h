// x_window_search.h -- finding a program's window on an X display by its
// title, and asking it to close as a window manager would, for the tests that
// watch the game program from outside.
#pragma once

#include <string>

#include <X11/Xlib.h>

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

// window_events.cpp -- the close button on every screen.
// Depends on the window layer's event queue and the engine's shutdown.
#include "game/window_events.h"

#include "engine/core/shutdown.h"
#include "engine/platform/window.h"

void endIfCloseRequested()
{
    bool close = false;
    for (WindowEvent event = windowTakeEvent(); event != WindowEvent::Empty; event = windowTakeEvent()) {
        if (event == WindowEvent::CloseRequest) close = true;
    }
    if (close) ZENT_END();
}

#pragma once

#include <SDL.h>

namespace ripple {

// Xlib's own answer to a lost connection (the X server ended or crashed)
// is a message and exit(1), from inside whatever call noticed it, so that
// nothing is given back and no last picture is recorded. For a window on
// X11 this replaces that with a note: Xlib's calls on the dead connection
// return at once from then on, and the window, once the call that noticed
// it is back, ends the run as a hang-up would.
void WatchX11Connection(SDL_Window* window);

// Keeps an error that only a window being destroyed meets from ending the
// process (see x11_connection.cpp). Before SDL starts, so that SDL, which
// puts back the handler it found when it closes its connections, puts back
// this one.
void IgnoreWakeUpsOfGoneWindows();

// True once the connection of the watched window has been lost.
bool X11ConnectionLost();

}  // namespace ripple

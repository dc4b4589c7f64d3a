#pragma once

#include <SDL.h>

namespace ripple {

// Xlib's own answer to a lost connection (the X server ended or crashed)
// is a message and exit(1), from inside whatever call noticed it, so that
// nothing is given back and no last picture is recorded. For a window on
// X11 this replaces that with a note: Xlib's calls on the dead connection
// return at once from then on, and the window, once the call that noticed
// it is back, ends the run as a hang-up would.
//
// It also lets the run go on past a protocol error about a window of
// another program that has gone (BadWindow for an answer SDL sends it),
// which Xlib would otherwise end the program for.
void WatchX11Connection(SDL_Window* window);

// Puts that handler of protocol errors in place, before SDL starts: SDL
// hands what it does not answer itself on to the handler it found, and
// puts that one back as it closes its connections, when an error may still
// come (see x11_connection.cpp).
void IgnoreErrorsAboutGoneWindows();

// True once the connection of the watched window has been lost.
bool X11ConnectionLost();

// What the run is stopped with then: the signal of a hang-up.
int ServerGoneSignal();

}  // namespace ripple

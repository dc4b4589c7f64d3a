#pragma once

#include <SDL.h>

#include <cstdint>

namespace ripple {

// The program's icon as the package installs it at this size, 8-bit RGB row
// by row. tools/make_icons draws it at build time into window_icon_data.cpp
// of the build folder, from the same picture and by the same averaging as
// the installed icons, so the window needs no icon file at run time.
extern const int kWindowIconSide;
extern const std::uint8_t kWindowIconRgb[];

// Gives the window the program's icon, for the desktop's task bar and
// window switcher; a desktop that cannot take it keeps its own.
void ShowIcon(SDL_Window* window);

}  // namespace ripple

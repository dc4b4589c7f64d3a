#pragma once

#include <SDL.h>

#include <string>

namespace ripple {

// Sets the window's title on X11 the same in every locale: _NET_WM_NAME
// (and _NET_WM_ICON_NAME) as UTF-8, which window managers of today read,
// and WM_NAME (and WM_ICON_NAME) in plain ASCII, for those that read only
// the legacy property and decode it in their own locale. SDL converts the
// legacy one through the program's locale, which garbles it without a
// UTF-8 locale. Elsewhere (Wayland) SDL's own title is left as it is.
void SetX11Title(SDL_Window* window, const std::string& utf8);

}  // namespace ripple

#include "platform/window/window_icon.h"

namespace ripple {

void ShowIcon(SDL_Window* window) {
  // SDL copies the pixels into the window's icon property; the surface
  // only borrows them for the call.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(kWindowIconRgb), kWindowIconSide, kWindowIconSide, 24,
      kWindowIconSide * 3, SDL_PIXELFORMAT_RGB24);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace ripple

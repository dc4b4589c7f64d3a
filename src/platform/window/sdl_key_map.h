#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "input/keyboard_controller.h"
#include "input/pc_keyboard.h"

namespace ripple {

// One SDL key event as the keyboard takes it: the PC key at its place, the
// modifiers held, and whether it repeats. Its text follows in SDL's text
// input (KeyboardController::Type).
KeyStroke StrokeFor(const SDL_KeyboardEvent& event);

// The PC key at the place of an SDL key; letters follow the layout's key
// codes, so Ctrl+A is 1 on any layout, everything else the physical place.
std::optional<PcKey> PcKeyFor(const SDL_Keysym& keysym);

KeyModifiers ModifiersFor(std::uint16_t sdl_mod);

}  // namespace ripple

/*
 * Turns one SDL key event into the keystroke that the PC keyboard takes. StrokeFor is the entry:
 * it asks PcKeyFor for the PC key and ModifiersFor for the state of the modifiers, then adds the
 * layout's character and the repeat flag. PcKeyFor tries the layout's letter first, then the
 * letter place, then the table of the remaining places, so the order of its tests decides which
 * key wins. No state is kept between events.
 */
#include "platform/window/sdl_key_map.h"

namespace ripple {

namespace {

struct PlaceOfKey {
  SDL_Scancode sdl;
  PcKey pc;
};

// The main block and the keypad share scan codes, so the block tells them apart: Home is 0x47
// alone, keypad 7 is 0x47 with kKeypad.
constexpr PcKey Keypad(std::uint8_t scan_code) {
  return PcKey{scan_code, KeyBlock::kKeypad};
}

// Every key of the PC keyboard but the letters (see PcKeyFor) and the
// modifiers themselves.
constexpr PlaceOfKey kPlaces[] = {
    {SDL_SCANCODE_ESCAPE, {0x01}},
    {SDL_SCANCODE_1, {0x02}},
    {SDL_SCANCODE_2, {0x03}},
    {SDL_SCANCODE_3, {0x04}},
    {SDL_SCANCODE_4, {0x05}},
    {SDL_SCANCODE_5, {0x06}},
    {SDL_SCANCODE_6, {0x07}},
    {SDL_SCANCODE_7, {0x08}},
    {SDL_SCANCODE_8, {0x09}},
    {SDL_SCANCODE_9, {0x0A}},
    {SDL_SCANCODE_0, {0x0B}},
    {SDL_SCANCODE_MINUS, {0x0C}},
    {SDL_SCANCODE_EQUALS, {0x0D}},
    {SDL_SCANCODE_BACKSPACE, {0x0E}},
    {SDL_SCANCODE_TAB, {0x0F}},
    {SDL_SCANCODE_LEFTBRACKET, {0x1A}},
    {SDL_SCANCODE_RIGHTBRACKET, {0x1B}},
    {SDL_SCANCODE_RETURN, {0x1C}},
    {SDL_SCANCODE_SEMICOLON, {0x27}},
    {SDL_SCANCODE_APOSTROPHE, {0x28}},
    {SDL_SCANCODE_GRAVE, {0x29}},
    {SDL_SCANCODE_BACKSLASH, {0x2B}},
    {SDL_SCANCODE_NONUSHASH, {0x2B}},
    {SDL_SCANCODE_COMMA, {0x33}},
    {SDL_SCANCODE_PERIOD, {0x34}},
    {SDL_SCANCODE_SLASH, {0x35}},
    {SDL_SCANCODE_SPACE, {0x39}},
    {SDL_SCANCODE_F1, {0x3B}},
    {SDL_SCANCODE_F2, {0x3C}},
    {SDL_SCANCODE_F3, {0x3D}},
    {SDL_SCANCODE_F4, {0x3E}},
    {SDL_SCANCODE_F5, {0x3F}},
    {SDL_SCANCODE_F6, {0x40}},
    {SDL_SCANCODE_F7, {0x41}},
    {SDL_SCANCODE_F8, {0x42}},
    {SDL_SCANCODE_F9, {0x43}},
    {SDL_SCANCODE_F10, {0x44}},
    {SDL_SCANCODE_F11, {0x57}},
    {SDL_SCANCODE_F12, {0x58}},
    {SDL_SCANCODE_NONUSBACKSLASH, {0x56}},
    {SDL_SCANCODE_PRINTSCREEN, {0x37}},
    {SDL_SCANCODE_PAUSE, {0x45}},
    {SDL_SCANCODE_INSERT, {0x52}},
    {SDL_SCANCODE_HOME, {0x47}},
    {SDL_SCANCODE_PAGEUP, {0x49}},
    {SDL_SCANCODE_DELETE, {0x53}},
    {SDL_SCANCODE_END, {0x4F}},
    {SDL_SCANCODE_PAGEDOWN, {0x51}},
    {SDL_SCANCODE_RIGHT, {0x4D}},
    {SDL_SCANCODE_LEFT, {0x4B}},
    {SDL_SCANCODE_DOWN, {0x50}},
    {SDL_SCANCODE_UP, {0x48}},
    {SDL_SCANCODE_KP_ENTER, Keypad(0x1C)},
    {SDL_SCANCODE_KP_DIVIDE, Keypad(0x35)},
    {SDL_SCANCODE_KP_MULTIPLY, Keypad(0x37)},
    {SDL_SCANCODE_KP_MINUS, Keypad(0x4A)},
    {SDL_SCANCODE_KP_PLUS, Keypad(0x4E)},
    {SDL_SCANCODE_KP_7, Keypad(0x47)},
    {SDL_SCANCODE_KP_8, Keypad(0x48)},
    {SDL_SCANCODE_KP_9, Keypad(0x49)},
    {SDL_SCANCODE_KP_4, Keypad(0x4B)},
    {SDL_SCANCODE_KP_5, Keypad(0x4C)},
    {SDL_SCANCODE_KP_6, Keypad(0x4D)},
    {SDL_SCANCODE_KP_1, Keypad(0x4F)},
    {SDL_SCANCODE_KP_2, Keypad(0x50)},
    {SDL_SCANCODE_KP_3, Keypad(0x51)},
    {SDL_SCANCODE_KP_0, Keypad(0x52)},
    {SDL_SCANCODE_KP_PERIOD, Keypad(0x53)},
};

// Relies on SDL numbering the scancodes A to Z without a gap, as does the subtraction in PcKeyFor.
bool IsLetterPlace(SDL_Scancode scancode) {
  return scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z;
}

}  // namespace

std::optional<PcKey> PcKeyFor(const SDL_Keysym& keysym) {
  // The layout's letter must be tested before the place: AZERTY's A sits at the US Q place and
  // would otherwise come out as Q.
  if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z) {
    return KeyForLetter(static_cast<char>(keysym.sym));
  }
  // A letter place whose layout puts something else there (AZERTY's M
  // place gives a comma) keeps the US letter of that place.
  if (IsLetterPlace(keysym.scancode)) {
    // At the M place the difference from SDL_SCANCODE_A is 12, and 'a' + 12 is 'm'.
    return KeyForLetter(static_cast<char>('a' + (keysym.scancode - SDL_SCANCODE_A)));
  }
  for (const PlaceOfKey& place : kPlaces) {
    if (place.sdl == keysym.scancode) return place.pc;
  }
  // A place outside the table, such as a modifier key, has no PC key; StrokeFor still passes on
  // its modifiers and any layout character.
  return std::nullopt;
}

KeyModifiers ModifiersFor(std::uint16_t sdl_mod) {
  KeyModifiers modifiers;
  // Each of the shift, ctrl and alt masks covers the left and right keys, so either one sets the
  // flag.
  modifiers.shift = (sdl_mod & KMOD_SHIFT) != 0;
  modifiers.ctrl = (sdl_mod & KMOD_CTRL) != 0;
  modifiers.alt = (sdl_mod & KMOD_ALT) != 0;  // AltGr is KMOD_MODE
  modifiers.caps_lock = (sdl_mod & KMOD_CAPS) != 0;
  modifiers.num_lock = (sdl_mod & KMOD_NUM) != 0;
  return modifiers;
}

KeyStroke StrokeFor(const SDL_KeyboardEvent& event) {
  KeyStroke stroke;
  stroke.key = PcKeyFor(event.keysym);
  stroke.modifiers = ModifiersFor(event.keysym.mod);
  // A key code without the scan-code bit is the character the layout
  // puts on the key.
  if ((event.keysym.sym & SDLK_SCANCODE_MASK) == 0 && event.keysym.sym >= 0x20 &&
      event.keysym.sym != SDLK_DELETE) {
    // For example, é arrives as 0xE9 and is kept, while Enter (0x0D) and Escape (0x1B) fall below
    // 0x20 and leave the field as it was.
    stroke.layout_character = static_cast<char32_t>(event.keysym.sym);
  }
  stroke.repeat = event.repeat != 0;
  return stroke;
}

}  // namespace ripple

#include "platform/web/web_key_map.h"

#include "input/utf8.h"

namespace ripple {

namespace {

struct PlaceOfKey {
  std::string_view code;
  PcKey pc;
};

constexpr PcKey Keypad(std::uint8_t scan_code) {
  return PcKey{scan_code, KeyBlock::kKeypad};
}

// Every key of the PC keyboard but the letters (see PcKeyForBrowserKey) and
// the modifiers themselves, by the names of the UI Events key codes.
constexpr PlaceOfKey kPlaces[] = {
    {"Escape", {0x01}},
    {"Digit1", {0x02}},
    {"Digit2", {0x03}},
    {"Digit3", {0x04}},
    {"Digit4", {0x05}},
    {"Digit5", {0x06}},
    {"Digit6", {0x07}},
    {"Digit7", {0x08}},
    {"Digit8", {0x09}},
    {"Digit9", {0x0A}},
    {"Digit0", {0x0B}},
    {"Minus", {0x0C}},
    {"Equal", {0x0D}},
    {"Backspace", {0x0E}},
    {"Tab", {0x0F}},
    {"BracketLeft", {0x1A}},
    {"BracketRight", {0x1B}},
    {"Enter", {0x1C}},
    {"Semicolon", {0x27}},
    {"Quote", {0x28}},
    {"Backquote", {0x29}},
    {"Backslash", {0x2B}},
    {"Comma", {0x33}},
    {"Period", {0x34}},
    {"Slash", {0x35}},
    {"Space", {0x39}},
    {"F1", {0x3B}},
    {"F2", {0x3C}},
    {"F3", {0x3D}},
    {"F4", {0x3E}},
    {"F5", {0x3F}},
    {"F6", {0x40}},
    {"F7", {0x41}},
    {"F8", {0x42}},
    {"F9", {0x43}},
    {"F10", {0x44}},
    {"F11", {0x57}},
    {"F12", {0x58}},
    {"IntlBackslash", {0x56}},
    {"PrintScreen", {0x37}},
    {"Pause", {0x45}},
    {"Insert", {0x52}},
    {"Home", {0x47}},
    {"PageUp", {0x49}},
    {"Delete", {0x53}},
    {"End", {0x4F}},
    {"PageDown", {0x51}},
    {"ArrowRight", {0x4D}},
    {"ArrowLeft", {0x4B}},
    {"ArrowDown", {0x50}},
    {"ArrowUp", {0x48}},
    {"NumpadEnter", Keypad(0x1C)},
    {"NumpadDivide", Keypad(0x35)},
    {"NumpadMultiply", Keypad(0x37)},
    {"NumpadSubtract", Keypad(0x4A)},
    {"NumpadAdd", Keypad(0x4E)},
    {"Numpad7", Keypad(0x47)},
    {"Numpad8", Keypad(0x48)},
    {"Numpad9", Keypad(0x49)},
    {"Numpad4", Keypad(0x4B)},
    {"Numpad5", Keypad(0x4C)},
    {"Numpad6", Keypad(0x4D)},
    {"Numpad1", Keypad(0x4F)},
    {"Numpad2", Keypad(0x50)},
    {"Numpad3", Keypad(0x51)},
    {"Numpad0", Keypad(0x52)},
    {"NumpadDecimal", Keypad(0x53)},
};

// The one character a `key` value stands for, or nothing for the names of
// keys without one ("Enter", "Dead", "Unidentified").
std::optional<char32_t> SingleCharacter(std::string_view key) {
  const auto code_points = DecodeUtf8(key);
  if (code_points.size() != 1) return std::nullopt;
  return code_points[0];
}

std::optional<char> AsciiLetter(std::string_view key) {
  if (key.size() != 1) return std::nullopt;
  const char c = key[0];
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return c;
  return std::nullopt;
}

}  // namespace

std::optional<PcKey> PcKeyForBrowserKey(std::string_view code, std::string_view key) {
  if (const auto letter = AsciiLetter(key)) return KeyForLetter(*letter);
  // A letter place whose layout puts something else there (AZERTY's M
  // place gives a comma) keeps the US letter of that place.
  if (code.size() == 4 && code.substr(0, 3) == "Key") return KeyForLetter(code[3]);
  for (const PlaceOfKey& place : kPlaces) {
    if (place.code == code) return place.pc;
  }
  return std::nullopt;
}

KeyStroke StrokeForBrowserKey(const BrowserKey& browser) {
  KeyStroke stroke{PcKeyForBrowserKey(browser.code, browser.key), browser.modifiers, {}};
  // A place the PC does not have (a virtual keyboard sends none) still
  // types the character it gives, without a scan code.
  stroke.text = SingleCharacter(browser.key) ? browser.key : std::string();
  return stroke;
}

}  // namespace ripple

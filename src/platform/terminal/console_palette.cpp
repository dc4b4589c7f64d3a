/*
 * Matches environment strings exactly and spells colours as fixed-length hex escapes.
 */
#include "platform/terminal/console_palette.h"

namespace ripple {

bool IsLinuxConsole(const std::vector<std::string>& environment) {
  for (const std::string& entry : environment) {
    // The whole entry must match, so TERM=linux-16color does not count.
    if (entry == "TERM=linux") return true;
  }
  return false;
}

std::string ConsolePaletteSequence(const std::array<Rgb8, 16>& colours) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Ten bytes a slot: three of prefix, the slot digit, six colour digits.
  out.reserve(colours.size() * 10);
  for (std::size_t slot = 0; slot < colours.size(); ++slot) {
    out += "\x1b]P";
    out += kHex[slot];
    for (const std::uint8_t value : {colours[slot].red, colours[slot].green, colours[slot].blue}) {
      // High digit first: 175 gives "af".
      out += kHex[value >> 4];
      out += kHex[value & 0x0F];
    }
  }
  return out;
}

}  // namespace ripple

#pragma once

#include <string>
#include <string_view>

namespace ripple {

// Text as a message may show it on a terminal: every control byte (NUL,
// ESC, BEL, a line break, DEL), every C1 control character and every byte
// that is not part of a valid UTF-8 sequence written as its C escape (\n,
// \t, \r or \xHH), so that a message stays one line, is never cut short by
// a NUL, and sends the terminal nothing but what it says. A backslash
// stays as it is; the rest of UTF-8 passes unchanged.
std::string PrintableText(std::string_view text);

}  // namespace ripple

#pragma once

#include <cstdint>
#include <string>

namespace ripple {

// A byte string value: what a poll of the keyboard gives (empty, one
// character, or 0 and a scan code) and what the display loop compares.
using ByteString = std::string;

// Letters a..z become A..Z; every other byte, scan codes included, stays.
ByteString UpperCase(ByteString text);
std::int16_t StringLength(const ByteString& text);
// The one-byte string of a code 0..255; any other code is error 5.
ByteString CharString(std::int16_t code);
bool StringsEqual(const ByteString& a, const ByteString& b);
// The variable takes the value; a fresh value is moved in, not copied.
void AssignString(ByteString& variable, ByteString value);

}  // namespace ripple

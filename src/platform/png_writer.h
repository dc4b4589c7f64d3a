#pragma once

#include <string>

namespace ripple {

struct ScreenState;

// Writes the screen as shown: an 8-bit indexed 640x480 PNG whose sixteen
// palette entries are the colours the indices show (DAC through the palette
// registers, on the 8-bit scale). False with a reason when it cannot.
bool WriteScreenPng(const ScreenState& screen, const std::string& path, std::string* error);

}  // namespace ripple

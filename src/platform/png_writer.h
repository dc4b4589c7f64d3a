#pragma once

#include <string>

namespace ripple {

struct ScreenState;

// Writes the screen as shown: an 8-bit indexed 640x480 PNG whose sixteen
// palette entries are the colours the indices show (DAC through the palette
// registers, on the 8-bit scale). The picture is written under a new name
// and renamed over the path once whole, so whatever held the path before
// (a file, a link, a FIFO) is replaced and never written through. False
// with a reason when it cannot; the path is then left as it was.
bool WriteScreenPng(const ScreenState& screen, const std::string& path, std::string* error);

}  // namespace ripple

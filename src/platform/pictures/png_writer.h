#pragma once

#include <string>

#include "services/result.h"

namespace ripple {

struct ScreenState;

// Writes the screen as shown: an 8-bit indexed 640x480 PNG whose sixteen
// palette entries are the colours the indices show (DAC through the palette
// registers, on the 8-bit scale). A picture that cannot be written is
// removed again when it is a file of its own.
Result<void> WriteScreenPng(const ScreenState& screen, const std::string& path);

// "libpng 1.6.39": the library the pictures are written with, as loaded,
// and the version built against when that differs.
std::string PngLibraryVersion();

}  // namespace ripple

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "services/result.h"
#include "services/screen.h"

namespace ripple {

// How the pictures are stored: four bits an index (the image data is
// compressed as image_data_deflate.h says).
inline constexpr int kPngBitDepth = 4;

// Writes the screen as shown: an indexed 640x480 PNG whose sixteen
// palette entries are the colours the indices show (DAC through the palette
// registers, on the 8-bit scale). The picture is written under a new name
// and renamed over the path once whole, so whatever held the path before
// (a file, a link, a FIFO) is replaced and never written through; when it
// cannot be written, the path is left as it was.
Result<void> WriteScreenPng(const ScreenState& screen, const std::string& path);

// The screen's picture as the file holds it, before compression: the
// colours the sixteen indices show, and the image data, each row its filter
// type (none) and then two indices a byte, the left one in the high half.
struct PackedPicture {
  std::array<Rgb8, 16> palette{};
  std::vector<std::uint8_t> rows;
};
inline constexpr std::size_t kPackedRowBytes = 1 + kScreenWidth / 2;
inline constexpr std::size_t kPackedPictureBytes = kPackedRowBytes * kScreenHeight;

// Quick: half the bytes of a copy of the screen, and the encoding left to do.
void PackPicture(const ScreenState& screen, PackedPicture& picture);

// The picture into a stream the caller opened and finishes; `path` names
// the file in a failure.
Result<void> WritePackedPngInto(const PackedPicture& picture, std::FILE* stream,
                                const std::string& path);

// "libpng 1.6.39": the library the pictures are written with, as loaded,
// and the version built against when that differs.
std::string PngLibraryVersion();

}  // namespace ripple

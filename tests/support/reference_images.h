#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ripple::testing {

// A 640x480 indexed PNG read back as its palette indices, row by row.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;
  std::vector<std::uint8_t> palette_rgb;  // 3 bytes an entry
};

std::optional<IndexedImage> ReadIndexedPng(const std::string& path);

// Any PNG as 8-bit RGB, whatever its colour type: a screenshot, say.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t At(int x, int y) const {
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
};

std::optional<RgbImage> ReadRgbPng(const std::string& path);

// tests/data/reference, the folder of the reference images. They are part of
// the tree: a test that cannot read one fails.
std::string ReferenceFolder();

// True for pixels inside the caption cells whose glyphs depend on the font.
bool InCaptionTextCells(int x, int y);

}  // namespace ripple::testing

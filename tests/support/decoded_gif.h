#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ripple::testing {

// One frame as a viewer shows it: the whole screen after the frame is
// drawn over what the frames before it left.
struct ShownFrame {
  std::vector<std::uint8_t> indices;
  std::vector<std::uint8_t> palette_rgb;
  int delay_cs = -1;
  int disposal = -1;
  int left = 0, top = 0, width = 0, height = 0;  // the part the frame stores
};

struct DecodedGif {
  int width = 0;
  int height = 0;
  bool loops_for_ever = false;
  std::vector<ShownFrame> frames;
};

// An animated GIF read with giflib, frame by frame; nothing for a file that
// giflib cannot read.
std::optional<DecodedGif> DecodeGif(const std::string& path);

}  // namespace ripple::testing

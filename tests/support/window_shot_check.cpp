// Compares a screenshot of the window with a reference image through the
// DAC colours: reference index k shows grey 63 - 4k, on screen
// round(v * 255 / 63). Used by the end-to-end test under Xvfb.
//
//   window_shot_check match   SHOT REFERENCE   the whole image is shown
//   window_shot_check stopped SHOT REFERENCE   the image stopped part way
//   window_shot_check decodes PICTURE...       each is a whole 640x480 PNG
//
// Exit 0 when the screenshot is as asked, 1 when it is not, 2 on bad input.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reference_images.h"

namespace {

using ripple::testing::InCaptionTextCells;
using ripple::testing::IndexedImage;
using ripple::testing::ReadRgbPng;
using ripple::testing::RgbImage;

std::uint32_t ShownGrey(int index) {
  const int v = 63 - 4 * index;
  const auto c = static_cast<std::uint32_t>((v * 255 + 31) / 63);
  return (c << 16) | (c << 8) | c;
}

// Where the 640x480 picture sits in the screenshot: whole scale, centred.
struct Placement {
  int scale = 0;
  int left = 0;
  int top = 0;
};

// True when every screen pixel of picture column x, outside the caption
// text, shows the colour of the index `expected(x, y)` gives (-1: any).
template <typename Expected>
bool ColumnShows(const RgbImage& shot, const Placement& at, int x, Expected expected) {
  for (int y = 0; y < 480; ++y) {
    if (InCaptionTextCells(x, y)) continue;
    const int index = expected(x, y);
    if (index < 0) continue;
    const std::uint32_t want = ShownGrey(index);
    for (int dy = 0; dy < at.scale; ++dy) {
      for (int dx = 0; dx < at.scale; ++dx) {
        if (shot.At(at.left + x * at.scale + dx, at.top + y * at.scale + dy) != want) return false;
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "decodes") == 0) {
    // libpng refuses a file whose compressed data or checksums were
    // written over, so a stray write into a picture is found here.
    for (int k = 2; k < argc; ++k) {
      const auto picture = ripple::testing::ReadIndexedPng(argv[k]);
      if (!picture || picture->width != 640 || picture->height != 480) {
        std::printf("%s does not decode as a 640x480 picture\n", argv[k]);
        return 1;
      }
    }
    return 0;
  }
  if (argc != 4 || (std::strcmp(argv[1], "match") != 0 && std::strcmp(argv[1], "stopped") != 0)) {
    std::fprintf(stderr,
                 "usage: window_shot_check match|stopped SHOT REFERENCE | decodes PICTURE...\n");
    return 2;
  }
  const auto shot = ReadRgbPng(argv[2]);
  const auto reference = ripple::testing::ReadIndexedPng(argv[3]);
  if (!shot || !reference || reference->width != 640 || reference->height != 480) {
    std::fprintf(stderr, "window_shot_check: cannot read %s or %s\n", argv[2], argv[3]);
    return 2;
  }
  Placement at;
  at.scale = std::min(shot->width / 640, shot->height / 480);
  if (at.scale < 1) {
    std::fprintf(stderr, "window_shot_check: %dx%d is smaller than the picture\n", shot->width,
                 shot->height);
    return 1;
  }
  at.left = (shot->width - 640 * at.scale) / 2;
  at.top = (shot->height - 480 * at.scale) / 2;
  const auto drawn = [&](int x, int y) -> int {
    return reference->indices[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)];
  };
  // Before a column is drawn it shows what the captions left: the
  // background 6 and the caption box 0.
  const auto blank = [](int x, int y) { return x <= 300 && y >= 430 ? 0 : 6; };
  int matching = 0;
  while (matching < 640 && ColumnShows(*shot, at, matching, drawn)) ++matching;
  if (std::strcmp(argv[1], "match") == 0) {
    if (matching == 640) return 0;
    std::printf("differs from %s from column %d on\n", argv[3], matching);
    return 1;
  }
  // A stopped image: the columns after the last one drawn are blank. The
  // trace of the last column joins the next one, which was never drawn, so
  // only the field of that column is sure to be complete.
  int blank_from = 640;
  while (blank_from > 0 && ColumnShows(*shot, at, blank_from - 1, blank)) --blank_from;
  const int last = blank_from - 1;
  const auto field_only = [&](int x, int y) { return y <= 200 ? int{drawn(x, y)} : -1; };
  if (last >= 0 && last < 639 && matching >= last && ColumnShows(*shot, at, last, field_only)) {
    std::printf("stopped after column %d\n", last);
    return 0;
  }
  std::printf("not an image stopped part way: %d columns match, blank from column %d\n", matching,
              blank_from);
  return 1;
}

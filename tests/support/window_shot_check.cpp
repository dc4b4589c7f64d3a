// Compares a screenshot of the window with a reference image through the
// DAC colours: reference index k shows grey 63 - 4k, on screen
// round(v * 255 / 63). Used by the end-to-end test under Xvfb.
//
//   window_shot_check match   SHOT REFERENCE   the whole image is shown
//   window_shot_check stopped SHOT REFERENCE   the image stopped part way
//   window_shot_check decodes PICTURE...       each is a whole 640x480 PNG
//   window_shot_check fit     SHOT REFERENCE   the whole image fills the
//                                              shot's height (or width),
//                                              centred, sharply scaled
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

// The picture filling the shot at a scale that need not be whole: every
// picture pixel whose neighbours are all of its colour shows that colour
// at its centre; around the picture only the border's colour. Sharp
// scaling (repeated pixels, then a smooth reduction) blends at most one
// screen pixel where two picture pixels meet, and some; plain smoothing
// blends up to two, and repeating alone none, which leaves some rows
// twice as high as their neighbours.
int CheckFit(const RgbImage& shot, const IndexedImage& reference) {
  const int w = shot.width;
  const int h = shot.height;
  int width = w;
  int height = h;
  if (static_cast<long>(w) * 480 <= static_cast<long>(h) * 640) {
    height = (w * 480 * 2 + 640) / 1280;
  } else {
    width = (h * 640 * 2 + 480) / 960;
  }
  const int left = (w - width) / 2;
  const int top = (h - height) / 2;
  const auto index_at = [&](int x, int y) {
    return reference.indices[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)];
  };
  // Around the picture: one colour, that of the top left corner.
  const std::uint32_t border = shot.At(0, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool inside = x >= left && x < left + width && y >= top && y < top + height;
      if (!inside && shot.At(x, y) != border) {
        std::printf("not filled: the border has another colour at %d,%d\n", x, y);
        return 1;
      }
    }
  }
  const auto screen_x = [&](int x) { return left + (2 * x + 1) * width / 1280; };
  const auto screen_y = [&](int y) { return top + (2 * y + 1) * height / 960; };
  const auto uniform = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (index_at(x + dx, y + dy) != index_at(x, y)) return false;
      }
    }
    return true;
  };
  int checked = 0;
  for (int y = 1; y < 479; ++y) {
    for (int x = 1; x < 639; ++x) {
      if (InCaptionTextCells(x, y) || !uniform(x, y)) continue;
      ++checked;
      if (shot.At(screen_x(x), screen_y(y)) != ShownGrey(index_at(x, y))) {
        std::printf("differs at picture pixel %d,%d (screen %d,%d)\n", x, y, screen_x(x),
                    screen_y(y));
        return 1;
      }
    }
  }
  // Where two rows of one column meet, each side three rows deep: the
  // screen pixels from the centre of the row above the upper one to that
  // of the row below the lower one that show neither colour.
  int edges = 0;
  int blended_edges = 0;
  for (int x = 1; x < 639 && width != 640; ++x) {
    for (int y = 2; y < 477; ++y) {
      const int above = index_at(x, y);
      const int below = index_at(x, y + 1);
      if (above == below || InCaptionTextCells(x, y) || InCaptionTextCells(x, y + 1)) continue;
      if (!uniform(x, y - 1) || index_at(x - 1, y) != above || index_at(x + 1, y) != above ||
          !uniform(x, y + 2) || index_at(x - 1, y + 1) != below ||
          index_at(x + 1, y + 1) != below) {
        continue;
      }
      int blended = 0;
      for (int sy = screen_y(y - 1) + 1; sy < screen_y(y + 2); ++sy) {
        const std::uint32_t c = shot.At(screen_x(x), sy);
        if (c != ShownGrey(above) && c != ShownGrey(below)) ++blended;
      }
      ++edges;
      if (blended > 0) ++blended_edges;
      if (blended > 1) {
        std::printf("blurred: %d screen rows blended between picture rows %d and %d, column %d\n",
                    blended, y, y + 1, x);
        return 1;
      }
    }
  }
  if (edges > 0 && blended_edges == 0) {
    std::printf("not smoothed: no edge of %d blended, so some rows are doubled\n", edges);
    return 1;
  }
  std::printf("fills %dx%d at %d,%d: %d pixels, %d edges of which %d blended\n", width, height,
              left, top, checked, edges, blended_edges);
  return 0;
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
  if (argc != 4 || (std::strcmp(argv[1], "match") != 0 && std::strcmp(argv[1], "stopped") != 0 &&
                    std::strcmp(argv[1], "fit") != 0)) {
    std::fprintf(
        stderr, "usage: window_shot_check match|stopped|fit SHOT REFERENCE | decodes PICTURE...\n");
    return 2;
  }
  const auto shot = ReadRgbPng(argv[2]);
  const auto reference = ripple::testing::ReadIndexedPng(argv[3]);
  if (!shot || !reference || reference->width != 640 || reference->height != 480) {
    std::fprintf(stderr, "window_shot_check: cannot read %s or %s\n", argv[2], argv[3]);
    return 2;
  }
  if (std::strcmp(argv[1], "fit") == 0) return CheckFit(*shot, *reference);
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

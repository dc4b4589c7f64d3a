#include "services/picture_fit.h"

#include <algorithm>
#include <cstdint>

#include "services/screen.h"

namespace ripple {

namespace {

// Room for a title bar and a frame, which the desktop's usable area does
// not yet leave out for a window that does not exist.
constexpr int kDecorationAllowance = 48;

}  // namespace

PictureRect FitPicture(int drawable_width, int drawable_height) {
  const int w = std::max(drawable_width, 1);
  const int h = std::max(drawable_height, 1);
  const int scale = std::min(w / kScreenWidth, h / kScreenHeight);
  int width = kScreenWidth * scale;
  int height = kScreenHeight * scale;
  if (scale == 0) {
    // Keep 4:3: whichever side is the tighter one sets the size.
    if (w * kScreenHeight <= h * kScreenWidth) {
      width = w;
      height = w * kScreenHeight / kScreenWidth;
    } else {
      height = h;
      width = h * kScreenWidth / kScreenHeight;
    }
  }
  return PictureRect{(w - width) / 2, (h - height) / 2, width, height};
}

PictureRect FillPicture(int drawable_width, int drawable_height) {
  const int w = std::max(drawable_width, 1);
  const int h = std::max(drawable_height, 1);
  int width = w;
  int height = h;
  // The tighter side sets the size; the other is rounded to the nearest
  // pixel of the 4:3 shape.
  if (std::int64_t{w} * kScreenHeight <= std::int64_t{h} * kScreenWidth) {
    height =
        static_cast<int>((std::int64_t{w} * kScreenHeight * 2 + kScreenWidth) / (2 * kScreenWidth));
  } else {
    width = static_cast<int>((std::int64_t{h} * kScreenWidth * 2 + kScreenHeight) /
                             (2 * kScreenHeight));
  }
  width = std::clamp(width, 1, w);
  height = std::clamp(height, 1, h);
  return PictureRect{(w - width) / 2, (h - height) / 2, width, height};
}

int SharpEnlargement(const PictureRect& picture) {
  const int across = (picture.width + kScreenWidth - 1) / kScreenWidth;
  const int down = (picture.height + kScreenHeight - 1) / kScreenHeight;
  return std::max({across, down, 1});
}

PictureRect LargestFittingWindow(int usable_width, int usable_height) {
  PictureRect size = FillPicture(usable_width, usable_height - kDecorationAllowance);
  if (size.width < kScreenWidth) size = PictureRect{0, 0, kScreenWidth, kScreenHeight};
  return PictureRect{0, 0, size.width, size.height};
}

int LargestFittingScale(int usable_width, int usable_height) {
  const int scale =
      std::min(usable_width / kScreenWidth, (usable_height - kDecorationAllowance) / kScreenHeight);
  return std::max(scale, 1);
}

}  // namespace ripple

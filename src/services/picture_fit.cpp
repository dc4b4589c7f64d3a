#include "services/picture_fit.h"

#include <algorithm>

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

int LargestFittingScale(int usable_width, int usable_height) {
  const int scale =
      std::min(usable_width / kScreenWidth, (usable_height - kDecorationAllowance) / kScreenHeight);
  return std::max(scale, 1);
}

}  // namespace ripple

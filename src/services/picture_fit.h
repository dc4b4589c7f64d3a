#pragma once

namespace ripple {

// Where the 640x480 picture goes in a window's drawable area, or in the
// room a web page has for it, in pixels.
struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The largest whole multiple of 640x480 that fits, centred, with the rest
// left as a border; a drawable area smaller than 640x480 gets the largest
// picture of the same shape that fits, so it is never cropped.
PictureRect FitPicture(int drawable_width, int drawable_height);

// The largest whole scale whose window fits the usable desktop, leaving
// room for the window's title bar; at least 1.
int LargestFittingScale(int usable_width, int usable_height);

}  // namespace ripple

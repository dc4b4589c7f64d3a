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

// The largest picture of the shape 4:3 that fits, centred: it fills the
// height of a wide area or the width of a tall one, at any size, whole
// scale or not (fullscreen, --scale=fit).
PictureRect FillPicture(int drawable_width, int drawable_height);

// The whole scale a picture of this size is first enlarged to, by
// repeating pixels, before it is reduced smoothly to its size: the next
// whole number at or above its scale, at least 1. Each pixel then covers
// as many rows and columns as every other before the smoothing, which
// only blends where two of them meet, so edges stay crisp and no row is
// doubled where its neighbour is not.
int SharpEnlargement(const PictureRect& picture);

// The size of the largest window of the shape 4:3 that fits the usable
// desktop, leaving room for the window's title bar; at least 640x480.
PictureRect LargestFittingWindow(int usable_width, int usable_height);

// The largest whole scale whose window fits the usable desktop, leaving
// room for the window's title bar; at least 1.
int LargestFittingScale(int usable_width, int usable_height);

}  // namespace ripple

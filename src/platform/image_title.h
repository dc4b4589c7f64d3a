#pragma once

#include <optional>
#include <string>

namespace ripple {

// The title a window or a terminal shows for the image on the screen:
// "ripple — image 4/16 · A: next · Esc: quit".
//
// The display loop draws image 0 once, then images 1 to 16 over and over,
// one for each A, and every image ends exactly once, whole or stopped by a
// key; so counting the ends tells the number of the image shown, captions
// drawn or not (with standard output redirected they are not).
class ImageTitle {
 public:
  static constexpr int kImagesPerPeriod = 16;

  // An image has ended: the new title when its number differs from the one
  // the title shows, else nothing, so the title is set only when it changes.
  std::optional<std::string> ImageEnded() {
    const int number = ended_ == 0 ? 0 : (ended_ - 1) % kImagesPerPeriod + 1;
    ++ended_;
    if (number == shown_) return std::nullopt;
    shown_ = number;
    return Text();
  }

  // The title for the image last ended; before the first, "ripple".
  std::string Text() const {
    if (shown_ < 0) return "ripple";
    return "ripple \u2014 image " + std::to_string(shown_) + "/" +
           std::to_string(kImagesPerPeriod) + " \u00b7 A: next \u00b7 Esc: quit";
  }

 private:
  int ended_ = 0;
  int shown_ = -1;
};

}  // namespace ripple

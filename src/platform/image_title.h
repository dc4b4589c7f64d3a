#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/presenter.h"

namespace ripple {

// The title a window or a terminal shows for the image on the screen:
// "ripple — image 4/16 · A: next · Esc: quit" (the window's also names its
// screenshot keys, "· PrtSc/F12: screenshot" before Esc), and once the player has
// played, "ripple — image 4/16 ▶ 8/s · Space: pause · Esc: quit" or
// "ripple — image 4/16 ⏸ · Space: play · Esc: quit".
//
// The display loop draws image 0 once, then images 1 to 16 over and over,
// one for each A, and every image ends exactly once, whole or stopped by a
// key; so counting the ends tells the number of the image shown, captions
// drawn or not (with standard output redirected they are not).
class ImageTitle {
 public:
  static constexpr int kImagesPerPeriod = 16;

  ImageTitle() = default;
  // A title that also names the keys that save a screenshot.
  explicit ImageTitle(bool screenshot_keys) : screenshot_keys_(screenshot_keys) {}

  // An image has ended: the new title when its number differs from the one
  // the title shows, else nothing, so the title is set only when it changes.
  std::optional<std::string> ImageEnded() {
    const int number = ended_ == 0 ? 0 : (ended_ - 1) % kImagesPerPeriod + 1;
    ++ended_;
    if (number == shown_) return std::nullopt;
    shown_ = number;
    return Text();
  }

  // The player's state: the new title when it differs from the one shown.
  std::optional<std::string> PlayChanged(const PlayState& state) {
    if (play_ == state) return std::nullopt;
    play_ = state;
    return Text();
  }

  // The title for the image last ended; before the first, "ripple".
  std::string Text() const {
    if (shown_ < 0) return "ripple";
    std::string title =
        "ripple \u2014 image " + std::to_string(shown_) + "/" + std::to_string(kImagesPerPeriod);
    const std::string quit =
        screenshot_keys_ ? " \u00b7 PrtSc/F12: screenshot \u00b7 Esc: quit" : " \u00b7 Esc: quit";
    if (!play_) return title + " \u00b7 A: next" + quit;
    if (play_->playing) {
      return title + " \u25b6 " + std::to_string(play_->rate) + "/s \u00b7 Space: pause" + quit;
    }
    return title + " \u23f8 \u00b7 Space: play" + quit;
  }

 private:
  bool screenshot_keys_ = false;
  int ended_ = 0;
  int shown_ = -1;
  std::optional<PlayState> play_;  // nothing until the player first plays
};

// The title for where only plain ASCII is read (the legacy WM_NAME of X11,
// which a window manager may decode in the locale it runs in): each of the
// title's own signs in its ASCII form, the dashes and dots as " - ", and
// any other character outside ASCII as "?".
inline std::string PlainTitle(std::string_view utf8) {
  struct Sign {
    std::string_view utf8;
    std::string_view ascii;
  };
  static constexpr Sign kSigns[] = {{"\u2014", "-"},  {"\u00b7", "-"},  {"\u25b6", ">"},
                                    {"\u23f8", "||"}, {"\u00ab", "\""}, {"\u00bb", "\""}};
  std::string plain;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    if (byte < 0x80) {
      plain += static_cast<char>(byte);
      ++at;
      continue;
    }
    std::string_view ascii = "?";
    std::size_t length = 1;
    for (const Sign& sign : kSigns) {
      if (utf8.substr(at, sign.utf8.size()) == sign.utf8) {
        ascii = sign.ascii;
        length = sign.utf8.size();
        break;
      }
    }
    if (length == 1) {
      // The rest of an unknown character: its continuation bytes.
      while (at + length < utf8.size() &&
             (static_cast<unsigned char>(utf8[at + length]) & 0xC0) == 0x80) {
        ++length;
      }
    }
    plain += ascii;
    at += length;
  }
  return plain;
}

}  // namespace ripple

#pragma once

#include <chrono>
#include <cstdint>

#include "display/machine.h"
#include "services/keyboard.h"
#include "services/presenter.h"
#include "services/screen.h"
#include "services/system_settings.h"

namespace ripple::bench {

// A headless machine that shows nothing and types A each time the display
// loop waits, until the given number of images has been drawn; then the
// input ends, which ends the program as Esc does.
class ScriptedPlatform : public KeySource, public Presenter, public SystemSettings {
 public:
  explicit ScriptedPlatform(long images = 0) : images_(images) {}

  bool KeyAvailable() override { return key_waiting_; }
  KeyPair ReadKey() override {
    key_waiting_ = false;
    return KeyPair{'A', 0x1E};
  }
  bool InputEnded() override { return ended_; }
  void WaitForKey() override {
    if (images_ended_ >= images_) {
      ended_ = true;
    } else {
      key_waiting_ = true;
    }
  }

  bool OpenGraphicsMode() override { return true; }
  void ColumnDrawn(const ScreenState&, std::int32_t) override {}
  void ImageEnded(const ScreenState&) override {
    if (images_ended_++ == 0) first_image_ended_ = std::chrono::steady_clock::now();
  }
  void RestoreTextMode(const ScreenState&) override {}
  void Restore() override {}

  long images_ended() const { return images_ended_; }
  std::chrono::steady_clock::time_point first_image_ended() const { return first_image_ended_; }

 private:
  long images_;
  long images_ended_ = 0;
  bool key_waiting_ = false;
  bool ended_ = false;
  std::chrono::steady_clock::time_point first_image_ended_{};
};

inline PlatformLinks LinksTo(ScriptedPlatform& platform) {
  return PlatformLinks{platform, platform, nullptr, nullptr, &platform};
}

}  // namespace ripple::bench

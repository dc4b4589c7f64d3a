#pragma once

#include <sched.h>

#include <chrono>

#include "display/machine.h"
#include "fake_platform.h"

namespace ripple::bench {

// The tests' fake platform as a headless machine that types A each time
// the display loop waits, until the given number of images has been drawn;
// then the input ends, which ends the program as Esc does.
class ScriptedPlatform {
 public:
  explicit ScriptedPlatform(int images = 0) : images_(images) {
    fake_.OnImageEnded([this] {
      if (fake_.images_ended() == 1) first_image_ended_ = std::chrono::steady_clock::now();
      if (fake_.images_ended() < images_) fake_.TypeWhenWaiting({KeyPair{'A', 0x1E}});
    });
  }
  ScriptedPlatform(const ScriptedPlatform&) = delete;
  ScriptedPlatform& operator=(const ScriptedPlatform&) = delete;

  // The processors are those of the affinity mask, as the program counts
  // them: under `taskset -c 0,1` the tables are shared among two threads,
  // not among as many as the machine has.
  PlatformLinks Links() {
    PlatformLinks links{fake_, fake_, nullptr, nullptr, &fake_};
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
      links.processors = static_cast<unsigned>(CPU_COUNT(&allowed));
    }
    return links;
  }

  int images_ended() const { return fake_.images_ended(); }
  std::chrono::steady_clock::time_point first_image_ended() const { return first_image_ended_; }

 private:
  testing::FakePlatform fake_;
  int images_;
  std::chrono::steady_clock::time_point first_image_ended_{};
};

inline PlatformLinks LinksTo(ScriptedPlatform& platform) {
  return platform.Links();
}

}  // namespace ripple::bench

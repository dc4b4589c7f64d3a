// What ASYNCIFY costs the loop: 201 images through RunProgram under node,
// the keyboard typing A at every wait, built once with ASYNCIFY and a yield
// the keyboard could make (so that the loop is instrumented as on the
// page) and once without.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "display/frame.h"
#include "display/machine.h"
#include "display/run_display.h"
#include "display/scene.h"
#include "services/keyboard.h"
#include "services/numeric.h"
#include "services/presenter.h"

// clang-format off: the bodies are JavaScript.
#ifdef RIPPLE_BENCH_ASYNCIFY
EM_ASYNC_JS(void, YieldToNode, (),
            { await new Promise(function(resume) { setTimeout(resume, 0); }); });
#else
EM_JS(void, YieldToNode, (), {});
#endif
// clang-format on

namespace {

using namespace ripple;

constexpr int kImages = 200;
constexpr int kRounds = 5;

class TypingKeyboard : public KeySource, public Presenter {
 public:
  TypingKeyboard() = default;
  explicit TypingKeyboard(bool watches_columns) : watches_columns_(watches_columns) {}

  bool KeyAvailable() override {
    if (yield_now_) YieldToNode();  // never taken: only there to be reachable
    return !buffer_.Empty();
  }
  KeyPair ReadKey() override { return buffer_.Pop(); }
  bool InputEnded() override { return typed_ == kImages; }
  void WaitForKey() override {
    buffer_.Push(KeyPair{'A', 0x1E});
    ++typed_;
  }
  bool OpenGraphicsMode() override { return true; }
  bool WatchesColumns() const override { return watches_columns_; }
  void ColumnDrawn(const ScreenState&, std::int32_t) override {}
  void ImageEnded(const ScreenState&) override {}
  void RestoreTextMode(const ScreenState&) override {}

 private:
  KeyBuffer buffer_;
  int typed_ = 0;
  volatile bool yield_now_ = false;
  bool watches_columns_ = true;
};

// DrawFrame alone, as build-bench/bench/ripple_bench's BM_DrawFrame times it
// natively: images 1 to 16 in turn, their tables built beforehand; the
// fastest of five rounds of 160 images, in microseconds an image.
double FastestDrawFrameUs(bool watches_columns) {
  TypingKeyboard keyboard(watches_columns);
  auto machine = std::make_unique<Machine>(PlatformLinks{keyboard, keyboard});
  SetUpScene(*machine);
  for (std::int16_t k = 0; k <= 16; ++k) {
    machine->display.frame_index = k;
    DrawFrame(*machine);
  }
  double fastest_us = 1e300;
  for (int round = 0; round < 5; ++round) {
    const double start_ms = emscripten_get_now();
    for (int k = 0; k < 160; ++k) {
      machine->display.frame_index = static_cast<std::int16_t>(k % 16 + 1);
      DrawFrame(*machine);
    }
    fastest_us = std::min(fastest_us, (emscripten_get_now() - start_ms) * 1000.0 / 160);
  }
  return fastest_us;
}

}  // namespace

int main() {
  InstallFloatingPointEnvironment();
  for (int round = 1; round <= kRounds; ++round) {
    TypingKeyboard keyboard;
    auto machine = std::make_unique<Machine>(PlatformLinks{keyboard, keyboard});
    const double start_ms = emscripten_get_now();
    RunProgram(*machine);
    const double ms = emscripten_get_now() - start_ms;
    std::printf("round %d: %d images in %.0f ms, %.0f images/s\n", round, kImages + 1, ms,
                (kImages + 1) * 1000.0 / ms);
  }
  // The page's presenter looks at every column; the native benchmark's,
  // like the headless display, at none, so its columns are held.
  std::printf(
      "DrawFrame: %.0f us an image, columns watched as on the page, the fastest of 5 rounds\n",
      FastestDrawFrameUs(true));
  std::printf(
      "DrawFrame: %.0f us an image, columns held as in BM_DrawFrame, the fastest of 5 rounds\n",
      FastestDrawFrameUs(false));
  return 0;
}

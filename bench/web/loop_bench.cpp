// What ASYNCIFY costs the loop: 201 images through RunProgram under node,
// the keyboard typing A at every wait, built once with ASYNCIFY and a yield
// the keyboard could make (so that the loop is instrumented as on the
// page) and once without.
#include <emscripten.h>

#include <cstdio>
#include <memory>

#include "display/machine.h"
#include "display/run_display.h"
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
  void ColumnDrawn(const ScreenState&, std::int32_t) override {}
  void ImageEnded(const ScreenState&) override {}
  void RestoreTextMode(const ScreenState&) override {}

 private:
  KeyBuffer buffer_;
  int typed_ = 0;
  volatile bool yield_now_ = false;
};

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
  return 0;
}

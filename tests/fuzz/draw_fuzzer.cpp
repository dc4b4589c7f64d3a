// SetPixel, DrawLine and FillBox with any coordinates and colours: each call
// either writes exactly the pixels of the slow reference and nothing else,
// or ends with the runtime error the conversion or the mode calls for.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "draw_reference.h"
#include "fuzz_input.h"
#include "services/draw.h"
#include "services/runtime_error.h"
#include "services/screen.h"

namespace ripple::fuzz {
namespace {

// A value no drawing can store: colours keep only their low four bits.
constexpr std::uint8_t kUntouched = 0xA5;
constexpr std::uint8_t kCellMark = 0x41;

// One memcmp: the comparison runs after every call and must stay cheap.
template <std::size_t N>
FUZZ_NOT_EXPLORED bool Same(const std::array<std::uint8_t, N>& a,
                            const std::array<std::uint8_t, N>& b) {
  return std::memcmp(a.data(), b.data(), N) == 0;
}

// The screen under test lives alone on the heap, so that AddressSanitizer
// sees a write past either end of it; writes that stay inside the record
// but outside the surface show as changed neighbouring fields.
// Both records are made once and laid out afresh for every input.
struct Bench {
  void Reset() {
    *screen = ScreenState{};
    screen->mode = kGraphicsMode;
    screen->surface.fill(kUntouched);
    screen->cell_text.fill(kCellMark);
    for (std::uint8_t k = 0; k < 16; ++k) screen->palette[k] = static_cast<std::uint8_t>(15 - k);
    for (std::size_t k = 0; k < screen->dac.size(); ++k) {
      screen->dac[k] = DacEntry{static_cast<std::uint8_t>(k & 63), 1, 2};
    }
    *expected = *screen;
  }

  FUZZ_NOT_EXPLORED void Expect(Pixel p, std::int16_t colour) {
    FUZZ_CHECK(OnScreen(p.x, p.y));
    // Plain pointers: the checked operator[] of std::array is a call of its
    // own that the coverage would count again for every pixel.
    expected->surface.data()[p.y * kScreenWidth + p.x] = static_cast<std::uint8_t>(colour & 0x0F);
    expected->cell_text.data()[(p.y / kCellHeight) * kTextColumns + p.x / kCellWidth] = 0;
  }

  // The record as a whole must match, field by field.
  FUZZ_NOT_EXPLORED void Compare() const {
    FUZZ_CHECK(screen->mode == expected->mode);
    FUZZ_CHECK(Same(screen->surface, expected->surface));
    FUZZ_CHECK(Same(screen->cell_text, expected->cell_text));
    FUZZ_CHECK(screen->palette == expected->palette);
    FUZZ_CHECK(screen->border == expected->border);
    FUZZ_CHECK(screen->dac == expected->dac);
    FUZZ_CHECK(screen->dac_write_index == expected->dac_write_index);
    FUZZ_CHECK(screen->dac_write_phase == expected->dac_write_phase);
    FUZZ_CHECK(screen->dac_pending == expected->dac_pending);
  }

  std::unique_ptr<ScreenState> screen = std::make_unique<ScreenState>();
  std::unique_ptr<ScreenState> expected = std::make_unique<ScreenState>();
};

// Runs one primitive and checks the error it ended with, if any.
template <typename Call>
void RunExpecting(std::optional<ErrorCode> error, Call call) {
  std::optional<ErrorCode> raised;
  try {
    call();
  } catch (const RuntimeError& e) {
    raised = e.code();
  }
  FUZZ_CHECK(raised == error);
}

// Error 5 outside the graphics mode comes first; then a coordinate that
// does not convert is error 6.
std::optional<ErrorCode> ExpectedError(const Bench& bench, std::initializer_list<float> values) {
  if (bench.screen->mode != kGraphicsMode) return ErrorCode::kIllegalFunctionCall;
  for (const float v : values) {
    if (!ReferenceCoordinate(v)) return ErrorCode::kOverflow;
  }
  return std::nullopt;
}

void CheckSetPixel(Bench& bench, float x, float y, std::int16_t colour) {
  const auto error = ExpectedError(bench, {x, y});
  if (!error) {
    const int px = *ReferenceCoordinate(x);
    const int py = *ReferenceCoordinate(y);
    if (OnScreen(px, py)) bench.Expect(Pixel{px, py}, colour);
  }
  RunExpecting(error, [&] { SetPixel(*bench.screen, x, y, colour); });
}

void CheckDrawLine(Bench& bench, float x1, float y1, float x2, float y2, std::int16_t colour) {
  const auto error = ExpectedError(bench, {x1, y1, x2, y2});
  if (!error) {
    const auto pixels = ReferenceLinePixels(*ReferenceCoordinate(x1), *ReferenceCoordinate(y1),
                                            *ReferenceCoordinate(x2), *ReferenceCoordinate(y2));
    for (const Pixel& p : pixels) bench.Expect(p, colour);
  }
  RunExpecting(error, [&] { DrawLine(*bench.screen, x1, y1, x2, y2, colour); });
}

FUZZ_NOT_EXPLORED void CheckFillBox(Bench& bench, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                                    std::int16_t y2, std::int16_t colour) {
  std::optional<ErrorCode> error;
  if (bench.screen->mode != kGraphicsMode) {
    error = ErrorCode::kIllegalFunctionCall;
  } else {
    // Both corners belong to the box; whole rows at a time, since a box may
    // cover the screen.
    const int left = std::max<int>(std::min(x1, x2), 0);
    const int right = std::min<int>(std::max(x1, x2), 639);
    const int top = std::max<int>(std::min(y1, y2), 0);
    const int bottom = std::min<int>(std::max(y1, y2), 479);
    for (int y = top; left <= right && y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) bench.Expect(Pixel{x, y}, colour);
    }
  }
  RunExpecting(error, [&] { FillBox(*bench.screen, x1, y1, x2, y2, colour); });
}

// Coordinates around the screen, in quarter pixels, where clipping and the
// ties of the rounding happen.
float NearScreen(FuzzInput& in) {
  return static_cast<float>(in.Word() % 8000) * 0.25f - 600.0f;
}

}  // namespace
}  // namespace ripple::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ripple;
  using namespace ripple::fuzz;
  FuzzInput in(data, size);
  static Bench bench;
  bench.Reset();
  for (int call = 0; call < 48 && !in.Empty(); ++call) {
    switch (in.Byte() % 6) {
      case 0: {
        const float x = in.Float(), y = in.Float();
        CheckSetPixel(bench, x, y, in.Int16());
        break;
      }
      case 1: {
        const float x = NearScreen(in), y = NearScreen(in);
        CheckSetPixel(bench, x, y, in.Int16());
        break;
      }
      case 2: {
        const float x1 = in.Float(), y1 = in.Float(), x2 = in.Float(), y2 = in.Float();
        CheckDrawLine(bench, x1, y1, x2, y2, in.Int16());
        break;
      }
      case 3: {
        const float x1 = NearScreen(in), y1 = NearScreen(in);
        const float x2 = NearScreen(in), y2 = NearScreen(in);
        CheckDrawLine(bench, x1, y1, x2, y2, in.Int16());
        break;
      }
      case 4: {
        const std::int16_t x1 = in.Int16(), y1 = in.Int16(), x2 = in.Int16(), y2 = in.Int16();
        CheckFillBox(bench, x1, y1, x2, y2, in.Int16());
        break;
      }
      default: {
        // Leave or re-enter the graphics mode: the primitives refuse to
        // draw in text mode.
        const std::int16_t mode = (in.Byte() & 1) != 0 ? kGraphicsMode : kTextMode;
        bench.screen->mode = mode;
        bench.expected->mode = mode;
        break;
      }
    }
    bench.Compare();
  }
  return 0;
}

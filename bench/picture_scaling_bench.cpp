// The window's scaling of the picture into its pixels: a whole new image,
// and the few columns drawn between two showings while an image is drawn,
// at scale 1, at scale 3 and filling a 4K screen's height (4.5 times).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "services/picture_scaling.h"
#include "services/screen.h"

namespace ripple {
namespace {

constexpr int kDrawableWidth = 3840;
constexpr int kDrawableHeight = 2160;

// Centres a picture of the given height in the drawable. Multiplying before dividing keeps the
// proportion in whole numbers: height 2160 gives width 2880, with 480 pixels left free on either
// side and none above.
PictureRect PlaceFor(int height) {
  const int width = height * kScreenWidth / kScreenHeight;
  return PictureRect{(kDrawableWidth - width) / 2, (kDrawableHeight - height) / 2, width, height};
}

std::vector<std::uint8_t> Rings() {
  std::vector<std::uint8_t> indices(kScreenWidth * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // The colour changes along both rows and columns; at x = 100, y = 0 it is 10000 / 997 % 16 =
      // 10.
      indices[static_cast<std::size_t>(y * kScreenWidth + x)] =
          static_cast<std::uint8_t>((x * x + y * y) / 997 % 16);
    }
  }
  return indices;
}

std::array<std::uint32_t, 16> Greys() {
  std::array<std::uint32_t, 16> colours{};
  // Multiplying by 0x010101 repeats the grey in the three low bytes, and the top byte stays 0xFF:
  // k = 1 gives 0xFF111111, k = 15 gives 0xFFFFFFFF.
  for (std::uint32_t k = 0; k < 16; ++k) colours[k] = 0xFF000000u | (k * 17) * 0x010101u;
  return colours;
}

void Scale(benchmark::State& state, PictureArea area) {
  const auto indices = Rings();
  const auto colours = Greys();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kDrawableWidth) * kDrawableHeight);
  ScaledPicture picture;
  // The benchmark's argument is the picture's height in pixels. Placing happens once, before the
  // loop, so only Draw is timed.
  picture.Place(PlaceFor(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        picture.Draw(indices.data(), colours, area, pixels.data(), kDrawableWidth));
    // Makes the compiler assume the pixels are read, so that it can't drop the stores.
    benchmark::ClobberMemory();
  }
}

void BM_ScaleWholePicture(benchmark::State& state) {
  Scale(state, kWholePicture);
}
void BM_ScaleEightColumns(benchmark::State& state) {
  Scale(state, PictureArea{300, 0, 308, 446});
}

double Fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

// The heights 480, 1440 and 2160 are the scales 1, 3 and 4.5.
BENCHMARK(BM_ScaleWholePicture)
    ->Arg(480)
    ->Arg(1440)
    ->Arg(2160)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_ScaleEightColumns)
    ->Arg(480)
    ->Arg(1440)
    ->Arg(2160)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Fastest);

}  // namespace
}  // namespace ripple

BENCHMARK_MAIN();

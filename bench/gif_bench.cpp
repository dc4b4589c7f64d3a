// The processor time a GIF frame's compression costs: the whole screen of
// each image of a held A, coded by the program's coder and, for
// comparison, by giflib's own compressor, which writes the same bytes.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench_platform.h"
#include "display/frame.h"
#include "display/run_display.h"
#include "display/scene.h"
#include "platform/pictures/gif_image_data.h"
#include "services/numeric.h"

namespace ripple::bench {
namespace {

// The colour indices of the whole screen after each of images 1 to 16.
const std::vector<std::vector<std::uint8_t>>& Screens() {
  // Built on the first call and kept, so both benchmarks code the same pictures and neither draws
  // them again in its timed loop.
  static const std::vector<std::vector<std::uint8_t>> screens = [] {
    ScriptedPlatform platform;
    auto machine = std::make_unique<Machine>(LinksTo(platform));
    SetUpScene(*machine);
    std::vector<std::vector<std::uint8_t>> all;
    // Image 0 is drawn as well but not kept, so screens[0] holds image 1 and screens[15] image 16.
    for (std::int16_t k = 0; k <= 16; ++k) {
      machine->display.frame_index = k;
      DrawFrame(*machine);
      if (k == 0) continue;
      std::vector<std::uint8_t> indices(machine->screen.surface.begin(),
                                        machine->screen.surface.end());
      // Only the low four bits stay, so each index is 0 to 15 and fits the 16-entry colour map
      // given to giflib.
      for (std::uint8_t& p : indices) p &= 0x0F;
      all.push_back(std::move(indices));
    }
    return all;
  }();
  return screens;
}

void CountFrames(benchmark::State& state) {
  // kInvert turns frames per second into seconds per frame.
  state.counters["s_per_frame"] = benchmark::Counter(
      1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GifFrame(benchmark::State& state) {
  const auto& screens = Screens();
  GifImageData coder;
  std::vector<std::uint8_t> bytes;
  std::size_t k = 0;
  for (auto _ : state) {
    // Clearing keeps the capacity, so once the buffer has grown the loop no longer pays for
    // allocating it.
    bytes.clear();
    coder.Append(screens[k].data(), screens[k].size(), bytes);
    benchmark::DoNotOptimize(bytes.data());
    k = (k + 1) % screens.size();
  }
  CountFrames(state);
}

// giflib takes a returned count other than the length for a failed write, so the whole length is
// reported as written.
int Discard(GifFileType*, const GifByteType*, int length) {
  return length;
}

void BM_GifFrameGiflib(benchmark::State& state) {
  const auto& screens = Screens();
  GifColorType colours[16] = {};
  // giflib copies the map into each file it opens, so this one serves every iteration and is freed
  // once, after the loop.
  ColorMapObject* map = GifMakeMapObject(16, colours);
  std::size_t k = 0;
  for (auto _ : state) {
    int code = 0;
    GifFileType* gif = EGifOpen(nullptr, Discard, &code);
    EGifPutScreenDesc(gif, 640, 480, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, 640, 480, false, nullptr);
    std::vector<GifPixelType> line(640);
    for (int y = 0; y < 480; ++y) {
      // EGifPutLine takes a non-const line, so each row is copied out of the shared screens first;
      // row 2 starts at index 1280.
      std::copy_n(screens[k].begin() + y * 640, 640, line.begin());
      EGifPutLine(gif, line.data(), 640);
    }
    // Closing writes the file's end and frees gif, so each iteration has to open a new one.
    EGifCloseFile(gif, &code);
    k = (k + 1) % screens.size();
  }
  GifFreeMapObject(map);
  CountFrames(state);
}

double Fastest(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

BENCHMARK(BM_GifFrame)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_GifFrameGiflib)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

}  // namespace
}  // namespace ripple::bench

int main(int argc, char** argv) {
  // This comes before the benchmarks run because the images are drawn inside whichever of them
  // first calls Screens().
  ripple::InstallFloatingPointEnvironment();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

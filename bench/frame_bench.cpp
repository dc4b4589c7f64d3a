// How fast an image is drawn, against the floor of what every image must
// do whatever the field: two random numbers and one store per pixel.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench_platform.h"
#include "display/column_lanes.h"
#include "display/column_lanes_kernel.h"
#include "display/field_table.h"
#include "display/frame.h"
#include "display/machine.h"
#include "display/run_display.h"
#include "display/scene.h"
#include "ratio_reporter.h"
#include "services/draw.h"
#include "services/numeric.h"

namespace ripple::bench {
namespace {

constexpr double kPixels = 640.0 * 201.0;

void CountImages(benchmark::State& state, double images_per_iteration) {
  state.counters["images_per_s"] =
      benchmark::Counter(images_per_iteration, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["s_per_pixel"] = benchmark::Counter(
      images_per_iteration * kPixels,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Steady state of a held A key: every image number 1..16 in turn, its
// tables already built.
void DrawFrames(benchmark::State& state, FieldPath path,
                ColumnLoop column_loop = ColumnLoop::kLanes) {
  ScriptedPlatform platform;
  auto machine = std::make_unique<Machine>(LinksTo(platform));
  machine->display.field_path = path;
  machine->display.column_loop = column_loop;
  SetUpScene(*machine);
  for (std::int16_t k = 0; k <= 16; ++k) {
    machine->display.frame_index = k;
    if (path == FieldPath::kTabulated) DrawFrame(*machine);
  }
  std::int16_t frame = 1;
  for (auto _ : state) {
    machine->display.frame_index = frame;
    DrawFrame(*machine);
    benchmark::DoNotOptimize(machine->screen.surface.data());
    frame = static_cast<std::int16_t>(frame == 16 ? 1 : frame + 1);
  }
  CountImages(state, 1.0);
}

void BM_DrawFrame(benchmark::State& state) {
  DrawFrames(state, FieldPath::kTabulated);
}
// The tables with the columns run pixel by pixel, the generator as one chain.
void BM_DrawFrameSequential(benchmark::State& state) {
  DrawFrames(state, FieldPath::kTabulated, ColumnLoop::kSequential);
}
void BM_DrawFrameLiteral(benchmark::State& state) {
  DrawFrames(state, FieldPath::kLiteral);
}

// A machine that has drawn image 1, so that its tables are built and the
// next preparation of the image's table finds them.
std::unique_ptr<Machine> MachineAfterImageOne(ScriptedPlatform& platform) {
  auto machine = std::make_unique<Machine>(LinksTo(platform));
  SetUpScene(*machine);
  machine->display.frame_index = 1;
  DrawFrame(*machine);
  return machine;
}

// The colours of every column of an image in lanes, with the kernel the
// processor runs fastest or the portable one, and nothing else: no stores
// to the screen, no trace.
void ShadeColumns(benchmark::State& state, LaneKernel kernel) {
  ScriptedPlatform platform;
  const auto machine = MachineAfterImageOne(platform);
  DisplayState& d = machine->display;
  const FrameFieldTable* frame = PrepareFrameTable(d, machine->caches);
  const std::int32_t rows = d.scene.field_bottom + 1;
  std::vector<std::uint8_t> colours(static_cast<std::size_t>(rows));
  for (auto _ : state) {
    for (std::int32_t x = 0; x <= d.scene.field_right; ++x) {
      const float dither[2] = {x % 2 == 0 ? -0.125f : 0.375f, x % 2 == 0 ? 0.125f : -0.375f};
      const ColumnStarts starts{
          &machine->caches.tables.entry_of_pixel[PixelIndex(machine->caches.tables, x, 0)],
          frame->shade_start.data()};
      if (!ShadeColumnInLanes(starts, rows, dither, machine->random, d.shade, colours.data(),
                              kernel)) {
        state.SkipWithError("the lanes refused a column");
        return;
      }
    }
    benchmark::DoNotOptimize(colours.data());
  }
  CountImages(state, 1.0);
}

void BM_ShadeColumns(benchmark::State& state) {
  ShadeColumns(state, FastestLaneKernel());
}
void BM_ShadeColumnsPortable(benchmark::State& state) {
  ShadeColumns(state, LaneKernel::kPortable);
}

// The floor: the 257,280 random numbers and 128,640 pixel stores of one
// image, in the same order and the same loop as the tabulated field (the
// generator in a register for a column, the text cells of a column
// cleared once, each pixel a plain store), with no field, shading or
// trace: the colour is only the sum of the two numbers, scaled to 0..14
// and truncated (a comparison would cost a mispredicted branch in every
// other pixel, which the shading does not have).
void BM_Floor(benchmark::State& state) {
  ScriptedPlatform platform;
  auto machine = std::make_unique<Machine>(LinksTo(platform));
  SetUpScene(*machine);
  ScreenState& screen = machine->screen;
  for (auto _ : state) {
    for (std::int32_t x = 0; x <= 639; ++x) {
      RandomState random = machine->random;
      ForgetColumnCells(screen, x, 0, 200);
      for (std::int32_t y = 0; y <= 200; ++y) {
        const float r1 = NextRandom(random);
        const float r2 = NextRandom(random);
        StorePixel(screen, x, y, static_cast<std::uint8_t>((r1 + r2) * 7.5f));
      }
      machine->random = random;
    }
    benchmark::DoNotOptimize(screen.surface.data());
  }
  CountImages(state, 1.0);
}

// The same with each store a whole SetPixel call, single-precision
// coordinates, clipping and text cell included, as the literal path
// stores its pixels.
void BM_FloorSetPixel(benchmark::State& state) {
  ScriptedPlatform platform;
  auto machine = std::make_unique<Machine>(LinksTo(platform));
  SetUpScene(*machine);
  for (auto _ : state) {
    for (std::int32_t x = 0; x <= 639; ++x) {
      for (std::int32_t y = 0; y <= 200; ++y) {
        const float r1 = NextRandom(machine->random);
        const float r2 = NextRandom(machine->random);
        const auto colour = static_cast<std::int16_t>((r1 + r2) * 7.5f);
        SetPixel(machine->screen, static_cast<float>(x), static_cast<float>(y), colour);
      }
    }
    benchmark::DoNotOptimize(machine->screen.surface.data());
  }
  CountImages(state, 1.0);
}

// The limits of the drawing's own work, beside the floor: the loops a
// tabulated image cannot do without, each alone and as fast as it can be
// written. First the field's two table lookups of every pixel (its distance
// entry, then that entry's first single in the image's table), stored into
// the screen's rows, column by column as the drawing stores them.
void BM_LimitLookupsIntoRows(benchmark::State& state) {
  ScriptedPlatform platform;
  const auto machine = MachineAfterImageOne(platform);
  DisplayState& d = machine->display;
  const FrameFieldTable* frame = PrepareFrameTable(d, machine->caches);
  const std::int32_t rows = d.scene.field_bottom + 1;
  const float* start_of_entry = frame->shade_start.data();
  std::uint8_t* surface = machine->screen.surface.data();
  for (auto _ : state) {
    for (std::int32_t x = 0; x <= d.scene.field_right; ++x) {
      const std::uint16_t* entry =
          &machine->caches.tables.entry_of_pixel[PixelIndex(machine->caches.tables, x, 0)];
      std::uint8_t* pixel = surface + x;
      for (std::int32_t y = 0; y < rows; ++y) {
        pixel[static_cast<std::ptrdiff_t>(y) * kScreenWidth] =
            static_cast<std::uint8_t>(start_of_entry[entry[y]]);
      }
    }
    benchmark::DoNotOptimize(surface);
  }
  CountImages(state, 1.0);
}

// Then the generator: the two numbers of every pixel of the field, drawn
// in eight lanes, each row's states jumped to from the column's first
// state, their sum kept for each row; built for the instruction set the
// lane kernels use.
// One column: row y's numbers are 2y + 1 and 2y + 2 steps on from the
// column's first state, and the next column starts 2 * rows steps on.
[[gnu::always_inline]] inline void LaneGeneratorColumn(std::uint32_t& state, std::int32_t rows,
                                                       float* sums) {
  const std::uint32_t first = state;
  for (std::int32_t y = 0; y < rows; y += 8) {
    for (std::int32_t lane = 0; lane < 8; ++lane) {
      const auto row = static_cast<std::size_t>(y + lane);
      const std::uint32_t r1 =
          (lanes::kFirstDraws.multiplier[row] * first + lanes::kFirstDraws.increment[row]) &
          RandomState::kMask;
      const std::uint32_t r2 =
          (r1 * RandomState::kMultiplier + RandomState::kIncrement) & RandomState::kMask;
      sums[row] = static_cast<float>(r1) * (1.0f / 16777216.0f) +
                  static_cast<float>(r2) * (1.0f / 16777216.0f);
    }
  }
  const auto last = static_cast<std::size_t>(rows - 1);
  const std::uint32_t r1 =
      (lanes::kFirstDraws.multiplier[last] * first + lanes::kFirstDraws.increment[last]) &
      RandomState::kMask;
  state = (r1 * RandomState::kMultiplier + RandomState::kIncrement) & RandomState::kMask;
}

void LaneGeneratorPortable(std::uint32_t& state, std::int32_t rows, float* sums) {
  LaneGeneratorColumn(state, rows, sums);
}
#if RIPPLE_LANES_AVX2
__attribute__((target("avx2"))) void LaneGeneratorAvx2(std::uint32_t& state, std::int32_t rows,
                                                       float* sums) {
  LaneGeneratorColumn(state, rows, sums);
}
#endif

void BM_LimitLaneGenerator(benchmark::State& state) {
  ScriptedPlatform platform;
  auto machine = std::make_unique<Machine>(LinksTo(platform));
  SetUpScene(*machine);
  const DisplayState& d = machine->display;
  const std::int32_t rows = d.scene.field_bottom + 1;
  alignas(32) std::array<float, kMaxLaneRows + 8> sums{};
  auto generator = LaneGeneratorPortable;
#if RIPPLE_LANES_AVX2
  // Eight lanes in AVX2 wherever the processor has it, also where the
  // fastest kernel takes sixteen rows a vector.
  if (LaneKernelRuns(LaneKernel::kAvx2)) generator = LaneGeneratorAvx2;
#endif
  RandomState random = machine->random;
  for (auto _ : state) {
    for (std::int32_t x = 0; x <= d.scene.field_right; ++x) {
      generator(random.value, rows, sums.data());
      benchmark::DoNotOptimize(sums.data());
    }
  }
  CountImages(state, 1.0);
}

// A whole headless run of 1,000 images, start-up and every table included.
void BM_RunThousandImages(benchmark::State& state) {
  constexpr int kImages = 1000;
  for (auto _ : state) {
    ScriptedPlatform platform(kImages);
    auto machine = std::make_unique<Machine>(LinksTo(platform));
    const RunOutcome outcome = RunProgram(*machine);
    if (outcome.exit_status != 0 || platform.images_ended() != kImages) {
      state.SkipWithError("the run did not draw its 1,000 images");
      break;
    }
  }
  CountImages(state, static_cast<double>(kImages));
}

// From a fresh machine to the first complete image: set-up, the geometry
// and image 0's table, and the image itself.
void BM_StartUpToFirstImage(benchmark::State& state) {
  for (auto _ : state) {
    ScriptedPlatform platform;
    auto machine = std::make_unique<Machine>(LinksTo(platform));
    SetUpScene(*machine);
    DrawFrame(*machine);
    benchmark::DoNotOptimize(machine->screen.surface.data());
    state.PauseTiming();
    machine.reset();
    state.ResumeTiming();
  }
}

// The fastest repetition beside the mean and the median: on a shared
// machine it is the one least disturbed by other jobs.
double Fastest(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

BENCHMARK(BM_Floor)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_FloorSetPixel)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_DrawFrameSequential)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_ShadeColumns)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_ShadeColumnsPortable)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_LimitLookupsIntoRows)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_LimitLaneGenerator)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_DrawFrameLiteral)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_RunThousandImages)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_StartUpToFirstImage)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

}  // namespace
}  // namespace ripple::bench

int main(int argc, char** argv) {
  ripple::InstallFloatingPointEnvironment();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ripple::bench::RatioReporter reporter(
      {
          {"fast / floor", "BM_DrawFrame", "BM_Floor", 0.5},
          {"fast / pixel by pixel", "BM_DrawFrame", "BM_DrawFrameSequential", 0.0},
          {"literal / fast", "BM_DrawFrameLiteral", "BM_DrawFrame", 0.0},
          // On one core: the drawing against the slower of its two limits.
          {"fast / limit", "BM_DrawFrame", "BM_LimitLookupsIntoRows", 1.3, "BM_LimitLaneGenerator"},
      },
      isatty(STDOUT_FILENO) != 0);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

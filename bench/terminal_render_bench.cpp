// What a picture costs the terminal back-end: the 16 images of a cycle,
// drawn once, rendered in turn for a pane of 200x60 or 400x120 that takes
// 24-bit colour (and one that takes 256 colours): the time, the bytes of
// the first picture, and the mean bytes of each next one, as a held A
// shows them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench_platform.h"
#include "display/frame.h"
#include "display/machine.h"
#include "display/scene.h"
#include "platform/terminal/terminal_picture.h"

namespace ripple::bench {
namespace {

const std::vector<ScreenState>& CycleScreens() {
  static const std::vector<ScreenState> screens = [] {
    ScriptedPlatform platform;
    auto machine = std::make_unique<Machine>(LinksTo(platform));
    SetUpScene(*machine);
    std::vector<ScreenState> drawn;
    for (std::int16_t k = 1; k <= 16; ++k) {
      machine->display.frame_index = k;
      DrawFrame(*machine);
      drawn.push_back(machine->screen);
    }
    return drawn;
  }();
  return screens;
}

void RenderCycle(benchmark::State& state, PictureMode mode, const char* colour_term) {
  const std::vector<ScreenState>& screens = CycleScreens();
  std::vector<std::string> environment = {"TERM=tmux-256color"};
  if (colour_term != nullptr) environment.emplace_back(colour_term);
  TerminalPicture picture(environment, mode);
  const TerminalSize size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0, 0};
  // The first picture is drawn whole, on a cleared terminal.
  const std::size_t whole = picture.Render(screens.back(), size).size();
  std::size_t bytes = 0;
  std::size_t pictures = 0;
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string out = picture.Render(screens[next], size);
    bytes += out.size();
    ++pictures;
    benchmark::DoNotOptimize(out.data());
    next = (next + 1) % screens.size();
  }
  state.counters["first_bytes"] = static_cast<double>(whole);
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(pictures);
}

void BM_TerminalRenderTrueColour(benchmark::State& state) {
  RenderCycle(state, PictureMode::kBlocksTrueColour, "COLORTERM=truecolor");
}
void BM_TerminalRender256(benchmark::State& state) {
  RenderCycle(state, PictureMode::kBlocks256, nullptr);
}

double Fastest(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

// The panes: the usual large window, and a full screen of small cells.
void PaneSizes(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"columns", "rows"})->Args({200, 60})->Args({400, 120});
}

BENCHMARK(BM_TerminalRenderTrueColour)
    ->Apply(PaneSizes)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_TerminalRender256)
    ->Apply(PaneSizes)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

}  // namespace
}  // namespace ripple::bench

BENCHMARK_MAIN();

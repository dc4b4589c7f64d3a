#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "display/worker_pool.h"
#include "services/key_string.h"

namespace ripple {

// The storage of a table that is sized first and then filled, every
// element written once: resizing leaves the new elements unset instead of
// zeroing memory that is overwritten at once, so that its pages are first
// touched by the threads that fill them.
template <typename T>
struct FilledLater : std::allocator<T> {
  static_assert(std::is_trivially_default_constructible_v<T>);
  template <typename U>
  struct rebind {
    using other = FilledLater<U>;
  };
  FilledLater() = default;
  template <typename U>
  explicit FilledLater(const FilledLater<U>&) noexcept {}
  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

template <typename T>
using Table = std::vector<T, FilledLater<T>>;

// The scene constants, fixed once by SetUpScene.
struct SceneConstants {
  double pi = 0.0;
  double wavelength = 0.0;
  std::int16_t frame_count = 0;
  std::int16_t field_right = 0;
  std::int16_t field_bottom = 0;
  std::int16_t source_x = 0;
  std::int16_t source_y = 0;
  std::int16_t trace_baseline = 0;
  std::int16_t grey_top = 0;
  std::int16_t grey_step = 0;
  friend bool operator==(const SceneConstants&, const SceneConstants&) = default;
};

// The wave at the pixel being drawn; each value is stored in its own
// format before the next statement reads it.
struct FieldSample {
  double r = 0.0;          // distance in pixels from the source
  double t = 0.0;          // r / Wavelength: the distance in wavelengths
  std::int16_t n = 0;      // t rounded to the nearest whole number
  double frac = 0.0;       // t - n, from -0.5 to +0.5
  double x = 0.0;          // 2t, used only near the source
  double amplitude = 0.0;  // 2 at the source, falling as 1/r beyond half a wavelength
  double w = 0.0;          // the wave's phase at this pixel, in radians
  double field_sin = 0.0;
  double field_cos = 0.0;
  friend bool operator==(const FieldSample&, const FieldSample&) = default;
};

struct ShadeValues {
  float s = 0.0f;  // the level as it is formed from -FieldCos, step by step
  float shade_level = 0.0f;
  std::array<float, 4> candidates{};
  std::int16_t colour = 0;
};

struct TraceValues {
  float m = 0.0f;               // half the bar's height: the amplitude times TraceScale
  std::int16_t v = 0;           // the curve's height: 29 FieldCos, rounded
  std::int16_t previous_v = 0;  // survives between columns and images
};

// How DrawFrame finds the field values of a pixel: looked up in tables
// built once from ComputeFieldSample itself, or worked out literally for
// every pixel (the reference the tables are tested and measured against).
enum class FieldPath { kTabulated, kLiteral };

// How the tabulated field runs down a column: the generator jumped ahead
// in lanes, or pixel by pixel in order (the reference the lanes are tested
// and measured against).
enum class ColumnLoop { kLanes, kSequential };

// What a pixel's field holds beyond its distance terms, for one image.
struct PhaseTerms {
  double w = 0.0;
  double field_sin = 0.0;
  double field_cos = 0.0;
};

// The field values of one image: FieldCos by distance entry, all the
// shading reads, and the phase terms of the two rows whose samples are read
// whole: the source row, where the trace reads FieldSin and FieldCos, and
// the bottom row, whose values stay behind when a column ends.
struct FrameFieldTable {
  bool built = false;
  std::uint64_t phase_bits = 0;  // FramePhase the table was built for
  // By distance entry: -FieldCos rounded to single, the first value the
  // shading forms and the only one it reads of the sample (half the
  // memory of FieldCos itself).
  Table<float> shade_start;
  std::vector<PhaseTerms> source_row;  // by column
  std::vector<PhaseTerms> bottom_row;  // by column
};

// Everything in the field depends on the pixel only through dx^2 + dy^2:
// each distinct value is one distance entry, and its distance terms are
// shared by every image.
struct FieldTables {
  bool geometry_built = false;
  SceneConstants scene;   // the constants the tables were built for
  std::int32_t rows = 0;  // pixels in one column of the field
  // Column by column, top row first. The entries are numbered in the
  // order of their squares, the nearest to the source first, until the
  // first later image renumbers them in the order the drawing meets them.
  Table<std::uint16_t> entry_of_pixel;
  bool numbered_as_met = false;
  Table<double> frac;                   // of each entry
  Table<double> amplitude;              // of each entry
  std::vector<FieldSample> source_row;  // distance terms, by column
  std::vector<FieldSample> bottom_row;  // distance terms, by column
  // X is kept only where the near-source rule computes it, so what the
  // field holds after a pixel depends on the last near pixel drawn.
  std::vector<std::uint8_t> source_row_near;  // by column
  std::vector<std::uint8_t> column_has_near;  // by column
  std::vector<double> column_last_x;          // X of the last near pixel of a column
  std::vector<FrameFieldTable> frames;        // by FrameIndex
};

// The trace's values of one column of a tabulated image, kept once worked
// out with the source row's sample they came from: the image's table gives
// that sample again each time the image is drawn.
struct KeptTraceColumn {
  bool known = false;
  double field_sin = 0.0;
  double field_cos = 0.0;
  std::int16_t baseline = 0;
  std::int16_t v = 0;
  float m = 0.0f;
  float top = 0.0f;  // the bar's ends, Baseline -/+ M as singles
  float bottom = 0.0f;
  std::int16_t top_row = 0;  // and as the pixel rows the bar is drawn between
  std::int16_t bottom_row = 0;
};

// Every value of the wave display, owned by the one machine.
struct DisplayState {
  FieldPath field_path = FieldPath::kTabulated;
  ColumnLoop column_loop = ColumnLoop::kLanes;
  std::int16_t frame_index = 0;
  ByteString last_key;
  SceneConstants scene;
  double frame_phase = 0.0;
  std::int32_t x = 0;  // the column being drawn
  std::int32_t y = 0;  // the row being drawn
  double dx = 0.0;     // x - SourceX
  double dx2 = 0.0;    // dx squared
  FieldSample field;
  ShadeValues shade;
  TraceValues trace;
};

// What the drawing keeps to go faster, beside the wave display's values:
// nothing here changes a pixel, and a fresh record draws the same images.
struct DisplayCaches {
  FieldTables tables;
  std::vector<std::vector<KeptTraceColumn>> kept_trace;  // by FrameIndex, then column
  // The threads that build the tables beside the drawing's own, made on
  // the first table's build and kept for the later ones.
  std::shared_ptr<WorkerPool> workers;
};

}  // namespace ripple

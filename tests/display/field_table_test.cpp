// The tabulated field against the literal evaluation it is built from:
// every value a drawing reads, bit for bit, in every image, and whole runs
// drawn both ways.
#include "display/field_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "display/field.h"
#include "display/run_display.h"
#include "display/scene.h"
#include "fake_platform.h"
#include "services/bit_cast.h"

namespace ripple::testing {
namespace {

std::uint64_t Bits(double value) {
  return BitCast<std::uint64_t>(value);
}
std::uint64_t Bits(float value) {
  return BitCast<std::uint32_t>(value);
}

// Bit patterns, so that -0 against +0 or one NaN against another would show.
std::vector<std::uint64_t> SampleBits(const FieldSample& f) {
  return {Bits(f.r),    Bits(f.t),         static_cast<std::uint64_t>(f.n),
          Bits(f.frac), Bits(f.x),         Bits(f.amplitude),
          Bits(f.w),    Bits(f.field_sin), Bits(f.field_cos)};
}

// The phase of an image, formed as DrawFrame forms it.
double PhaseOf(const DisplayState& d, std::int16_t frame) {
  return RoundToDouble(static_cast<Extended>(frame) / d.scene.frame_count * 2.0 * d.scene.pi);
}

struct Mismatches {
  long entries = 0;         // pixels at one distance with two entries, or two distances with one
  long distance_terms = 0;  // frac and Amplitude
  long field_cos = 0;
  long shade_start = 0;
  long source_row = 0;
  long bottom_row = 0;
};

// One image both ways, pixel by pixel in drawing order: the literal
// evaluation in one display state, the tables in another, X carried over
// from pixel to pixel in both as the frame loop carries it.
Mismatches CompareImage(DisplayState& literal, DisplayState& tabulated, DisplayCaches& caches) {
  Mismatches found;
  const FrameFieldTable* frame = PrepareFrameTable(tabulated, caches);
  if (frame == nullptr) {
    ADD_FAILURE() << "no table for image " << tabulated.frame_index;
    return found;
  }
  const FieldTables& tables = caches.tables;
  const SceneConstants& scene = literal.scene;
  std::map<std::uint64_t, std::uint16_t> entry_of_distance;
  std::map<std::uint16_t, std::uint64_t> distance_of_entry;
  for (std::int32_t x = 0; x <= scene.field_right; ++x) {
    const auto dx = static_cast<double>(x - scene.source_x);
    const double dx2 = RoundToDouble(static_cast<Extended>(dx) * dx);
    for (std::int32_t y = 0; y <= scene.field_bottom; ++y) {
      ComputeFieldSample(literal, DistanceToSource(static_cast<double>(y - scene.source_y), dx2));
      const std::uint16_t entry = EntryOfPixel(tables, x, y);
      const std::uint64_t r = Bits(literal.field.r);
      if (entry_of_distance.try_emplace(r, entry).first->second != entry ||
          distance_of_entry.try_emplace(entry, r).first->second != r) {
        ++found.entries;
      }
      if (Bits(tables.frac[entry]) != Bits(literal.field.frac) ||
          Bits(tables.amplitude[entry]) != Bits(literal.field.amplitude)) {
        ++found.distance_terms;
      }
      tabulated.field.field_cos = FieldCosOfEntry(tables, scene, tabulated.frame_phase, entry);
      if (Bits(tabulated.field.field_cos) != Bits(literal.field.field_cos)) ++found.field_cos;
      if (Bits(frame->shade_start[entry]) != Bits(static_cast<float>(-literal.field.field_cos))) {
        ++found.shade_start;
      }
      if (y == scene.source_y) {
        LoadSourceRowSample(tabulated.field, tables, *frame, x);
        if (SampleBits(tabulated.field) != SampleBits(literal.field)) ++found.source_row;
      }
    }
    LoadBottomRowSample(tabulated.field, tables, *frame, x);
    if (SampleBits(tabulated.field) != SampleBits(literal.field)) ++found.bottom_row;
  }
  return found;
}

void ExpectNoMismatch(const Mismatches& found) {
  EXPECT_EQ(found.entries, 0);
  EXPECT_EQ(found.distance_terms, 0);
  EXPECT_EQ(found.field_cos, 0);
  EXPECT_EQ(found.shade_start, 0);
  EXPECT_EQ(found.source_row, 0);
  EXPECT_EQ(found.bottom_row, 0);
}

TEST(FieldTables, HoldTheLiteralValuesOfEveryPixelOfAllSeventeenImages) {
  FakeMachine fake;
  SetUpScene(*fake);
  DisplayState literal = fake->display;
  DisplayState tabulated = fake->display;
  DisplayCaches caches;
  for (std::int16_t frame = 0; frame <= 16; ++frame) {
    literal.frame_index = tabulated.frame_index = frame;
    literal.frame_phase = tabulated.frame_phase = PhaseOf(literal, frame);
    SCOPED_TRACE(::testing::Message() << "image " << frame);
    ExpectNoMismatch(CompareImage(literal, tabulated, caches));
  }
  EXPECT_EQ(caches.tables.frac.size(), 44380u);
  // Images 0 and 16 show the same wave with phases that round apart.
  const auto& frames = caches.tables.frames;
  ASSERT_EQ(frames.size(), 17u);
  EXPECT_NE(frames[0].phase_bits, frames[16].phase_bits);
}

// The entries are numbered by the squares dx^2 + dy^2 from the nearest to
// the farthest; the source anywhere in the field, or beside it, changes
// which squares there are and where the nearest lies.
TEST(FieldTables, HoldTheLiteralValuesWhereverTheSourceIs) {
  struct Place {
    std::int16_t field_right, field_bottom, source_x, source_y;
  };
  const Place places[] = {
      {639, 200, 320, 100},  // mirror columns on both sides
      {300, 100, 300, 0},    // a corner: every column nearer than the one before
      {300, 100, 0, 100},    // the other corner: every column farther
      {200, 120, 60, 10},    // rows beyond the mirrored ones, below the source
      {200, 50, -30, 25},    // the source left of the field
      {200, 50, 260, 25},    // and right of it
      {0, 0, 0, 0},          // one pixel
  };
  for (const Place& place : places) {
    FakeMachine fake;
    SetUpScene(*fake);
    SceneConstants& scene = fake->display.scene;
    scene.field_right = place.field_right;
    scene.field_bottom = place.field_bottom;
    scene.source_x = place.source_x;
    scene.source_y = place.source_y;
    DisplayState literal = fake->display;
    DisplayState tabulated = fake->display;
    DisplayCaches caches;
    // The first image is built with the geometry, a later one on its own.
    for (const std::int16_t frame : {std::int16_t{0}, std::int16_t{5}}) {
      SCOPED_TRACE(::testing::Message() << "source (" << place.source_x << ", " << place.source_y
                                        << ") in " << place.field_right + 1 << " x "
                                        << place.field_bottom + 1 << ", image " << frame);
      literal.frame_index = tabulated.frame_index = frame;
      literal.frame_phase = tabulated.frame_phase = PhaseOf(literal, frame);
      ExpectNoMismatch(CompareImage(literal, tabulated, caches));
    }
  }
}

TEST(FieldTables, AreNotBuiltForMoreDistancesThanAnEntryNumberHolds) {
  FakeMachine fake;
  SetUpScene(*fake);
  DisplayState& d = fake->display;
  d.scene.source_x = 639;  // a corner of the whole field: 75,295 distinct squares
  d.scene.source_y = 0;
  d.frame_phase = PhaseOf(d, 0);
  EXPECT_EQ(PrepareFrameTable(d, fake->caches), nullptr);
  EXPECT_EQ(PrepareFrameTable(d, fake->caches), nullptr);  // and not again either
}

// The machine's values after a column, bit for bit: the field sample, the
// shading and trace values, the loop values and the generator. They are
// all settled after every column where the presenter watches the columns,
// and whenever an image ends.
struct ColumnState {
  std::vector<std::uint64_t> bits;
  friend bool operator==(const ColumnState&, const ColumnState&) = default;
};

ColumnState StateOf(const Machine& machine) {
  const DisplayState& d = machine.display;
  ColumnState state{SampleBits(d.field)};
  for (float value : {d.shade.s, d.shade.shade_level, d.shade.candidates[0], d.shade.candidates[1],
                      d.shade.candidates[2], d.shade.candidates[3], d.trace.m}) {
    state.bits.push_back(Bits(value));
  }
  for (std::int64_t value :
       {std::int64_t{d.shade.colour}, std::int64_t{d.trace.v}, std::int64_t{d.trace.previous_v},
        std::int64_t{d.x}, std::int64_t{d.y}, std::int64_t{machine.random.value}}) {
    state.bits.push_back(static_cast<std::uint64_t>(value));
  }
  for (double value : {d.dx, d.dx2, d.frame_phase}) state.bits.push_back(Bits(value));
  return state;
}

class RecordingPlatform : public FakePlatform {
 public:
  void ColumnDrawn(const ScreenState& screen, std::int32_t column) override {
    FakePlatform::ColumnDrawn(screen, column);
    if (!WatchesColumns()) return;
    columns.push_back(StateOf(*machine));
    where.emplace_back(images_ended(), column);
  }
  void ImageEnded(const ScreenState& screen) override {
    image_ends.push_back(StateOf(*machine));
    FakePlatform::ImageEnded(screen);
  }
  const Machine* machine = nullptr;
  std::vector<ColumnState> columns;
  std::vector<std::pair<int, std::int32_t>> where;  // image drawn and column
  std::vector<ColumnState> image_ends;
};

// Whether the presenter looks at the screen after each column: the columns
// then go to it one by one, else a band at a time.
enum class Presenting { kWatchingColumns, kAtImageEnds };

struct RecordedRun {
  RecordedRun(FieldPath path, bool with_stops, ColumnLoop column_loop, Presenting presenting) {
    machine->display.field_path = path;
    machine->display.column_loop = column_loop;
    platform.machine = machine.get();
    platform.WatchColumns(presenting == Presenting::kWatchingColumns);
    platform.KeepSnapshots();
    if (with_stops) {
      // Stopped after the first column, inside the columns around the
      // source (where X changes), and after the last column.
      platform.TypeDuring(0, 0, {Char('x')});
      platform.TypeDuring(1, 40, {Char('A')});
      platform.TypeDuring(2, 639, {Char(' ')});
    }
    // Past image 16, so that image 1 is drawn a second time from its table.
    platform.TypeWhenWaiting(std::vector<KeyPair>(with_stops ? 18 : 16, Char('A')));
    platform.OnImageEnded([this] { states.push_back(machine->random.value); });
    outcome = RunProgram(*machine);
  }
  RecordingPlatform platform;
  std::unique_ptr<Machine> machine =
      std::make_unique<Machine>(PlatformLinks{platform, platform, nullptr, nullptr, &platform});
  std::vector<std::uint32_t> states;
  RunOutcome outcome;
};

void ExpectSameRun(const RecordedRun& tabulated, const RecordedRun& literal) {
  ASSERT_EQ(tabulated.outcome.exit_status, 0);
  ASSERT_EQ(literal.outcome.exit_status, 0);
  EXPECT_EQ(tabulated.platform.last_columns(), literal.platform.last_columns());
  EXPECT_EQ(tabulated.states, literal.states);
  ASSERT_EQ(tabulated.platform.snapshots().size(), literal.platform.snapshots().size());
  for (std::size_t k = 0; k < literal.platform.snapshots().size(); ++k) {
    EXPECT_TRUE(tabulated.platform.snapshots()[k] == literal.platform.snapshots()[k])
        << "image " << k;
  }
  EXPECT_EQ(tabulated.platform.image_ends, literal.platform.image_ends);
  ASSERT_EQ(tabulated.platform.columns.size(), literal.platform.columns.size());
  long differing = 0;
  std::size_t first = 0;
  for (std::size_t k = 0; k < literal.platform.columns.size(); ++k) {
    if (tabulated.platform.columns[k] == literal.platform.columns[k]) continue;
    if (differing++ == 0) first = k;
  }
  EXPECT_EQ(differing, 0) << "first after column " << literal.platform.where[first].second
                          << " of drawing " << literal.platform.where[first].first;
}

constexpr Presenting kBothWaysOfPresenting[] = {Presenting::kWatchingColumns,
                                                Presenting::kAtImageEnds};

TEST(FieldTables, DrawTheReferenceRunExactlyAsTheLiteralEvaluation) {
  for (const Presenting presenting : kBothWaysOfPresenting) {
    SCOPED_TRACE(presenting == Presenting::kWatchingColumns ? "watching" : "at image ends");
    const RecordedRun tabulated(FieldPath::kTabulated, false, ColumnLoop::kLanes, presenting);
    const RecordedRun literal(FieldPath::kLiteral, false, ColumnLoop::kLanes, presenting);
    EXPECT_EQ(literal.platform.snapshots().size(), 17u);
    ExpectSameRun(tabulated, literal);
  }
}

TEST(FieldTables, DrawStoppedImagesExactlyAsTheLiteralEvaluation) {
  for (const Presenting presenting : kBothWaysOfPresenting) {
    SCOPED_TRACE(presenting == Presenting::kWatchingColumns ? "watching" : "at image ends");
    const RecordedRun tabulated(FieldPath::kTabulated, true, ColumnLoop::kLanes, presenting);
    const RecordedRun literal(FieldPath::kLiteral, true, ColumnLoop::kLanes, presenting);
    EXPECT_EQ(literal.platform.last_columns().front(), 0);
    ExpectSameRun(tabulated, literal);
  }
}

// The lanes against the pixel-by-pixel loop of the same tables: the state
// after every column (the generator, the shading values, the samples) where
// the presenter watches, the state where every image ends, and every image.
TEST(FieldTables, DrawTheReferenceRunInLanesExactlyAsPixelByPixel) {
  for (const Presenting presenting : kBothWaysOfPresenting) {
    SCOPED_TRACE(presenting == Presenting::kWatchingColumns ? "watching" : "at image ends");
    const RecordedRun lanes(FieldPath::kTabulated, false, ColumnLoop::kLanes, presenting);
    const RecordedRun sequential(FieldPath::kTabulated, false, ColumnLoop::kSequential, presenting);
    EXPECT_EQ(sequential.platform.snapshots().size(), 17u);
    ExpectSameRun(lanes, sequential);
  }
}

TEST(FieldTables, DrawStoppedImagesInLanesExactlyAsPixelByPixel) {
  for (const Presenting presenting : kBothWaysOfPresenting) {
    SCOPED_TRACE(presenting == Presenting::kWatchingColumns ? "watching" : "at image ends");
    const RecordedRun lanes(FieldPath::kTabulated, true, ColumnLoop::kLanes, presenting);
    const RecordedRun sequential(FieldPath::kTabulated, true, ColumnLoop::kSequential, presenting);
    EXPECT_EQ(sequential.platform.last_columns().front(), 0);
    ExpectSameRun(lanes, sequential);
  }
}

}  // namespace
}  // namespace ripple::testing

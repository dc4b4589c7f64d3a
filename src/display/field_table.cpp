#include "display/field_table.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "display/field.h"
#include "display/shading.h"
#include "display/spread.h"
#include "services/bit_cast.h"
#include "services/numeric.h"

namespace ripple {

namespace {

constexpr std::size_t kMaxEntries = std::numeric_limits<std::uint16_t>::max() + std::size_t{1};

// dx^2 of a column, as the frame loop forms it.
double ColumnDx2(const SceneConstants& scene, std::int32_t x) {
  const std::int32_t dx = x - scene.source_x;
  return RoundToDouble(static_cast<Extended>(dx) * static_cast<double>(dx));
}

// The distance of pixel (x, y). Both squares and their sum are exact, so
// it depends on dx^2 + dy^2 alone: it is the distance of the pixel's entry.
double PixelDistance(const SceneConstants& scene, std::int32_t x, std::int32_t y) {
  return DistanceToSource(static_cast<double>(y - scene.source_y), ColumnDx2(scene, x));
}

// The distinct squares dx^2 + dy^2 met so far, with their entries, kept
// only while a later column can still meet them: a column meets no square
// below its own dx^2. The squares kept always lie within a window of the
// given size (a power of two), so each has a slot of its own at its value
// modulo the size, and the whole stays in the first-level cache instead of
// spreading over a table as long as the largest square.
class SquaresMet {
 public:
  explicit SquaresMet(std::size_t window)
      : mask_(window - 1), met_(window / 64, 0), entries_(new std::uint16_t[window]) {}

  // Squares below `lowest` will not be met again; their slots are free.
  void ForgetBelow(std::size_t lowest) {
    for (std::size_t square = forgotten_below_; square < lowest;) {
      if (square % 64 == 0 && lowest - square >= 64) {
        met_[(square & mask_) / 64] = 0;
        square += 64;
      } else {
        met_[(square & mask_) / 64] &= ~(std::uint64_t{1} << (square % 64));
        ++square;
      }
    }
    forgotten_below_ = std::max(forgotten_below_, lowest);
  }

  // The entry of a square, numbered `next` when it is new (and then true
  // in `is_new`).
  std::uint16_t Meet(std::size_t square, std::size_t next, bool& is_new) {
    const std::size_t slot = square & mask_;
    std::uint64_t& word = met_[slot / 64];
    const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
    is_new = (word & bit) == 0;
    if (is_new) {
      word |= bit;
      entries_[slot] = static_cast<std::uint16_t>(next);
    }
    return entries_[slot];
  }

 private:
  std::size_t mask_;
  std::vector<std::uint64_t> met_;
  std::unique_ptr<std::uint16_t[]> entries_;  // read only where met
  std::size_t forgotten_below_ = 0;
};

// A column the numbering copies from the column as far from the source on
// the other side, met first, which holds the same squares row by row.
bool IsMirrorColumn(const SceneConstants& scene, std::int32_t x) {
  const std::int32_t dx = x - scene.source_x;
  return dx > 0 && x - 2 * dx >= 0;
}

// For each column, the smallest dx^2 of it and the columns after it that
// look squares up, and the window that the squares met and still to be
// met span at that column.
struct SquareWindows {
  std::vector<std::int64_t> lowest_ahead;
  std::size_t size = 64;
};

SquareWindows WindowsOf(const SceneConstants& scene, std::int64_t widest_dy2) {
  const std::int32_t columns = scene.field_right + 1;
  SquareWindows windows;
  windows.lowest_ahead.assign(static_cast<std::size_t>(columns) + 1,
                              std::numeric_limits<std::int64_t>::max());
  for (std::int32_t x = columns - 1; x >= 0; --x) {
    const std::int64_t dx = x - scene.source_x;
    const auto c = static_cast<std::size_t>(x);
    windows.lowest_ahead[c] = windows.lowest_ahead[c + 1];
    if (!IsMirrorColumn(scene, x))
      windows.lowest_ahead[c] = std::min(windows.lowest_ahead[c], dx * dx);
  }
  std::int64_t highest = 0;
  std::int64_t widest = 0;
  for (std::int32_t x = 0; x < columns; ++x) {
    if (IsMirrorColumn(scene, x)) continue;
    const std::int64_t dx = x - scene.source_x;
    highest = std::max(highest, dx * dx + widest_dy2);
    widest = std::max(widest, highest - windows.lowest_ahead[static_cast<std::size_t>(x)] + 1);
  }
  while (static_cast<std::int64_t>(windows.size) < widest) windows.size *= 2;
  return windows;
}

// Numbers each distinct dx^2 + dy^2 in the order the frame loop meets it,
// so that the field values of neighbouring pixels lie close in memory,
// and notes the first entry met in each column; says as it goes how many
// pixels are numbered. A mirror column, or a row as far from the source on
// the other side within a column, holds squares met just before: those are
// copied, and only the rest look up their square. False when there are
// more entries than an index holds.
bool NumberDistances(const SceneConstants& scene, FieldTables& tables, const ReadyUpTo& numbered) {
  const std::int32_t columns = scene.field_right + 1;
  const std::int32_t rows = tables.rows;
  const std::int64_t above = scene.source_y;
  const std::int64_t below = scene.field_bottom - scene.source_y;
  const SquareWindows windows = WindowsOf(scene, std::max(above * above, below * below));
  SquaresMet met(windows.size);
  std::size_t entries = 0;
  for (std::int32_t x = 0; x < columns; ++x) {
    const std::int32_t dx = x - scene.source_x;
    std::uint16_t* column = &tables.entry_of_pixel[PixelIndex(tables, x, 0)];
    if (IsMirrorColumn(scene, x)) {
      const std::uint16_t* mirror = &tables.entry_of_pixel[PixelIndex(tables, x - 2 * dx, 0)];
      std::copy_n(mirror, rows, column);
    } else {
      met.ForgetBelow(static_cast<std::size_t>(windows.lowest_ahead[static_cast<std::size_t>(x)]));
      for (std::int32_t y = 0; y < rows; ++y) {
        const std::int32_t dy = y - scene.source_y;
        if (dy > 0 && y - 2 * dy >= 0) {
          column[y] = column[y - 2 * dy];
          continue;
        }
        const auto square = static_cast<std::size_t>(std::int64_t{dx} * dx + std::int64_t{dy} * dy);
        bool is_new = false;
        column[y] = met.Meet(square, entries, is_new);
        if (is_new && ++entries > kMaxEntries) return false;
      }
    }
    tables.first_entry_of_column[static_cast<std::size_t>(x) + 1] =
        static_cast<std::uint32_t>(entries);
    numbered(PixelIndex(tables, x + 1, 0));
  }
  return true;
}

// The distance and the distance terms of an entry, from the first pixel
// that has it.
void BuildEntryGeometry(const SceneConstants& scene, FieldTables& tables, std::int32_t x,
                        std::int32_t y, std::size_t e) {
  tables.distance[e] = PixelDistance(scene, x, y);
  FieldSample terms;
  ComputeDistanceTerms(scene, tables.distance[e], terms);
  tables.frac[e] = terms.frac;
  tables.amplitude[e] = terms.amplitude;
}

// The distance terms of the two rows of a column read whole, and whether
// and where in it the near-source rule runs, with the X it leaves. The
// distance grows with dx^2 + dy^2, and the source row has the smallest of
// a column: where that pixel is not near, none of the column is.
void BuildColumnGeometry(const SceneConstants& scene, FieldTables& tables, std::int32_t x) {
  const auto c = static_cast<std::size_t>(x);
  const double source_r = PixelDistance(scene, x, scene.source_y);
  ComputeDistanceTerms(scene, source_r, tables.source_row[c]);
  ComputeDistanceTerms(scene, PixelDistance(scene, x, scene.field_bottom), tables.bottom_row[c]);
  tables.source_row_near[c] = TakesNearRule(scene, source_r) ? 1 : 0;
  tables.column_has_near[c] = 0;
  tables.column_last_x[c] = 0.0;
  if (tables.source_row_near[c] == 0) return;
  for (std::int32_t y = scene.field_bottom; y >= 0; --y) {
    const double r = PixelDistance(scene, x, y);
    if (!TakesNearRule(scene, r)) continue;
    FieldSample terms;
    ComputeDistanceTerms(scene, r, terms);
    tables.column_has_near[c] = 1;
    tables.column_last_x[c] = terms.x;
    break;
  }
}

PhaseTerms PhaseTermsOf(const SceneConstants& scene, double frame_phase,
                        const FieldSample& distance_terms) {
  PhaseTerms terms;
  terms.w = PhaseAt(scene, frame_phase, distance_terms.frac);
  terms.field_sin = FieldSinAt(terms.w, distance_terms.amplitude);
  terms.field_cos = FieldCosAt(terms.w, distance_terms.amplitude);
  return terms;
}

// What is still missing of the tables of one image, for the columns
// [first, last) and the entries first met in them: the geometry when it is
// new (the columns numbered already), then the image's own values when
// frame is given, each entry's and each column's right after its geometry.
// An entry's values depend on that entry alone and a column's on that
// column, so parts of columns are shared out among the processors; most of
// the time is the extended cosines, one for each of the 44,380 entries.
void FillColumns(const DisplayState& display, FieldTables& tables, bool new_geometry,
                 FrameFieldTable* frame, std::size_t first, std::size_t last) {
  const SceneConstants& scene = display.scene;
  const double phase = display.frame_phase;
  const std::size_t first_entry = tables.first_entry_of_column[first];
  const std::size_t end_entry = tables.first_entry_of_column[last];
  if (new_geometry) {
    // Entries are numbered as they are first met, so the first pixel of
    // each is the first one met with the next number.
    std::size_t next = first_entry;
    for (std::size_t c = first; c < last && next < end_entry; ++c) {
      const std::uint16_t* column =
          &tables.entry_of_pixel[c * static_cast<std::size_t>(tables.rows)];
      for (std::int32_t y = 0; y < tables.rows && next < end_entry; ++y) {
        if (column[y] != next) continue;
        BuildEntryGeometry(scene, tables, static_cast<std::int32_t>(c), y, next);
        if (frame != nullptr) {
          frame->shade_start[next] = ShadeStart(FieldCosOfEntry(tables, scene, phase, next));
        }
        ++next;
      }
    }
  } else {
    for (std::size_t e = first_entry; e < end_entry; ++e) {
      frame->shade_start[e] = ShadeStart(FieldCosOfEntry(tables, scene, phase, e));
    }
  }
  for (std::size_t c = first; c < last; ++c) {
    if (new_geometry) BuildColumnGeometry(scene, tables, static_cast<std::int32_t>(c));
    if (frame != nullptr) {
      frame->source_row[c] = PhaseTermsOf(scene, phase, tables.source_row[c]);
      frame->bottom_row[c] = PhaseTermsOf(scene, phase, tables.bottom_row[c]);
    }
  }
}

// The columns of the pixels [first, last): those that start in it.
void FillPixels(const DisplayState& display, FieldTables& tables, bool new_geometry,
                FrameFieldTable* frame, std::size_t first, std::size_t last) {
  const auto rows = static_cast<std::size_t>(tables.rows);
  FillColumns(display, tables, new_geometry, frame, (first + rows - 1) / rows,
              (last + rows - 1) / rows);
}

// Makes room for the tables of a new geometry.
void SizeTables(const SceneConstants& scene, FieldTables& tables, std::size_t entries) {
  const auto columns = static_cast<std::size_t>(scene.field_right + 1);
  tables.distance.resize(entries);
  tables.frac.resize(entries);
  tables.amplitude.resize(entries);
  tables.source_row.assign(columns, FieldSample{});
  tables.bottom_row.assign(columns, FieldSample{});
  tables.source_row_near.assign(columns, 0);
  tables.column_has_near.assign(columns, 0);
  tables.column_last_x.assign(columns, 0.0);
}

void SizeFrame(const SceneConstants& scene, FrameFieldTable& frame, std::size_t entries) {
  const auto columns = static_cast<std::size_t>(scene.field_right + 1);
  frame.shade_start.resize(entries);
  frame.source_row.resize(columns);
  frame.bottom_row.resize(columns);
}

// Numbers the distances and builds the geometry and, when frame is given,
// that image's table, the columns filled as soon as they are numbered.
// False when the field cannot be tabulated.
bool BuildGeometry(DisplayState& display, FrameFieldTable* frame) {
  const SceneConstants& scene = display.scene;
  FieldTables& tables = display.tables;
  tables.geometry_built = true;
  tables.scene = scene;
  if (scene.field_right < 0 || scene.source_y < 0 || scene.source_y > scene.field_bottom) {
    return false;
  }
  const auto columns = static_cast<std::size_t>(scene.field_right + 1);
  tables.rows = scene.field_bottom + 1;
  const std::size_t pixels = columns * static_cast<std::size_t>(tables.rows);
  tables.entry_of_pixel.resize(pixels);
  tables.first_entry_of_column.assign(columns + 1, 0);
  // Room for as many entries as there can be; only what is filled is
  // ever touched, and what is left over is cut off at the end.
  const std::size_t most_entries = std::min(kMaxEntries, pixels);
  SizeTables(scene, tables, most_entries);
  if (frame != nullptr) SizeFrame(scene, *frame, most_entries);
  const bool numbered = SpreadWhileProducing(
      pixels, [&](const ReadyUpTo& ready) { return NumberDistances(scene, tables, ready); },
      [&](std::size_t first, std::size_t last) {
        FillPixels(display, tables, true, frame, first, last);
      });
  if (!numbered) {
    tables = FieldTables{};
    tables.geometry_built = true;
    tables.scene = scene;
    return false;
  }
  const std::size_t entries = tables.first_entry_of_column[columns];
  tables.distance.resize(entries);
  tables.frac.resize(entries);
  tables.amplitude.resize(entries);
  tables.frames.resize(static_cast<std::size_t>(scene.frame_count) + 1);
  if (frame != nullptr) frame->shade_start.resize(entries);
  return true;
}

void FinishFrame(const DisplayState& display, FrameFieldTable& frame) {
  frame.phase_bits = BitCast<std::uint64_t>(display.frame_phase);
  frame.built = true;
}

}  // namespace

double FieldCosOfEntry(const FieldTables& tables, const SceneConstants& scene, double frame_phase,
                       std::size_t entry) {
  return FieldCosAt(PhaseAt(scene, frame_phase, tables.frac[entry]), tables.amplitude[entry]);
}

const FrameFieldTable* PrepareFrameTable(DisplayState& display) {
  FieldTables& tables = display.tables;
  // Tables built for other scene constants hold nothing of this scene.
  if (tables.geometry_built && !(tables.scene == display.scene)) tables = FieldTables{};
  const auto index = static_cast<std::size_t>(display.frame_index);
  const bool in_range = display.frame_index >= 0 &&
                        display.frame_index <= static_cast<std::int32_t>(display.scene.frame_count);
  if (!tables.geometry_built) {
    // The first image's table is built with the geometry, in the same pass.
    FrameFieldTable first_frame;
    if (!BuildGeometry(display, in_range ? &first_frame : nullptr)) return nullptr;
    if (!in_range) return nullptr;
    tables.frames[index] = std::move(first_frame);
    FinishFrame(display, tables.frames[index]);
    return &tables.frames[index];
  }
  if (tables.frames.empty() || !in_range) return nullptr;
  FrameFieldTable& frame = tables.frames[index];
  // A table holds the values of the phase it was built for; the phase of
  // an image number never changes, but a table never outlives it either.
  if (!frame.built || frame.phase_bits != BitCast<std::uint64_t>(display.frame_phase)) {
    SizeFrame(display.scene, frame, tables.distance.size());
    SpreadOverThreads(tables.entry_of_pixel.size(), [&](std::size_t first, std::size_t last) {
      FillPixels(display, tables, false, &frame, first, last);
    });
    FinishFrame(display, frame);
  }
  return &frame;
}

}  // namespace ripple

#include "display/field_table.h"

#include <algorithm>
#include <limits>

#include "display/field.h"
#include "display/shading.h"
#include "display/spread.h"
#include "services/bit_cast.h"
#include "services/numeric.h"

namespace ripple {

namespace {

constexpr std::size_t kMaxEntries = std::numeric_limits<std::uint16_t>::max() + std::size_t{1};

// Numbers each distinct dx^2 + dy^2 in the order the frame loop meets it,
// so that the field values of neighbouring pixels lie close in memory.
bool NumberDistances(const SceneConstants& scene, FieldTables& tables) {
  const std::int64_t columns = scene.field_right + 1;
  const std::int64_t rows = scene.field_bottom + 1;
  const auto widest = [](std::int64_t first, std::int64_t last) {
    return std::max(first * first, last * last);
  };
  const std::int64_t largest = widest(-scene.source_x, scene.field_right - scene.source_x) +
                               widest(-scene.source_y, scene.field_bottom - scene.source_y);
  std::vector<std::int32_t> entry_of_square(static_cast<std::size_t>(largest) + 1, -1);
  tables.rows = static_cast<std::int32_t>(rows);
  tables.entry_of_pixel.resize(static_cast<std::size_t>(columns * rows));
  // The pixel each entry was first met at; its distance is worked out
  // afterwards, the entries shared out among the processors.
  struct FirstPixel {
    double dy;
    double dx2;
  };
  std::vector<FirstPixel> first_pixel;
  for (std::int32_t x = 0; x < columns; ++x) {
    const std::int32_t dx = x - scene.source_x;
    const double dx2 = RoundToDouble(static_cast<Extended>(dx) * static_cast<double>(dx));
    for (std::int32_t y = 0; y < rows; ++y) {
      const std::int32_t dy = y - scene.source_y;
      std::int32_t& entry = entry_of_square[static_cast<std::size_t>(dx * dx + dy * dy)];
      if (entry < 0) {
        if (first_pixel.size() == kMaxEntries) return false;
        entry = static_cast<std::int32_t>(first_pixel.size());
        first_pixel.push_back(FirstPixel{static_cast<double>(dy), dx2});
      }
      tables.entry_of_pixel[PixelIndex(tables, x, y)] = static_cast<std::uint16_t>(entry);
    }
  }
  tables.distance.resize(first_pixel.size());
  SpreadOverThreads(first_pixel.size(), [&](std::size_t first, std::size_t last) {
    for (std::size_t e = first; e < last; ++e) {
      tables.distance[e] = DistanceToSource(first_pixel[e].dy, first_pixel[e].dx2);
    }
  });
  return true;
}

// The distance terms of every entry and of the two rows read whole, and
// where in each column the near-source rule runs, with the X it leaves.
void ComputeGeometry(const SceneConstants& scene, FieldTables& tables) {
  const std::size_t entries = tables.distance.size();
  tables.frac.resize(entries);
  tables.amplitude.resize(entries);
  // Each entry's terms depend on its distance alone.
  SpreadOverThreads(entries, [&](std::size_t first, std::size_t last) {
    for (std::size_t e = first; e < last; ++e) {
      FieldSample terms;
      ComputeDistanceTerms(scene, tables.distance[e], terms);
      tables.frac[e] = terms.frac;
      tables.amplitude[e] = terms.amplitude;
    }
  });
  const auto columns = static_cast<std::size_t>(scene.field_right + 1);
  tables.source_row.assign(columns, FieldSample{});
  tables.bottom_row.assign(columns, FieldSample{});
  tables.source_row_near.assign(columns, 0);
  tables.column_has_near.assign(columns, 0);
  tables.column_last_x.assign(columns, 0.0);
  for (std::int32_t x = 0; x <= scene.field_right; ++x) {
    const auto c = static_cast<std::size_t>(x);
    const double source_r = tables.distance[EntryOfPixel(tables, x, scene.source_y)];
    ComputeDistanceTerms(scene, source_r, tables.source_row[c]);
    tables.source_row_near[c] = TakesNearRule(scene, source_r) ? 1 : 0;
    ComputeDistanceTerms(scene, tables.distance[EntryOfPixel(tables, x, scene.field_bottom)],
                         tables.bottom_row[c]);
    for (std::int32_t y = scene.field_bottom; y >= 0; --y) {
      const double r = tables.distance[EntryOfPixel(tables, x, y)];
      if (!TakesNearRule(scene, r)) continue;
      FieldSample terms;
      ComputeDistanceTerms(scene, r, terms);
      tables.column_has_near[c] = 1;
      tables.column_last_x[c] = terms.x;
      break;
    }
  }
}

void BuildGeometry(DisplayState& display) {
  const SceneConstants& scene = display.scene;
  FieldTables& tables = display.tables;
  tables.geometry_built = true;
  tables.scene = scene;
  if (scene.field_right < 0 || scene.source_y < 0 || scene.source_y > scene.field_bottom) {
    return;
  }
  if (!NumberDistances(scene, tables)) {
    tables.entry_of_pixel.clear();
    tables.distance.clear();
    return;
  }
  ComputeGeometry(scene, tables);
  tables.frames.resize(static_cast<std::size_t>(scene.frame_count) + 1);
}

}  // namespace

double FieldCosOfEntry(const FieldTables& tables, const SceneConstants& scene, double frame_phase,
                       std::size_t entry) {
  return FieldCosAt(PhaseAt(scene, frame_phase, tables.frac[entry]), tables.amplitude[entry]);
}

namespace {

PhaseTerms PhaseTermsOf(const SceneConstants& scene, double frame_phase,
                        const FieldSample& distance_terms) {
  PhaseTerms terms;
  terms.w = PhaseAt(scene, frame_phase, distance_terms.frac);
  terms.field_sin = FieldSinAt(terms.w, distance_terms.amplitude);
  terms.field_cos = FieldCosAt(terms.w, distance_terms.amplitude);
  return terms;
}

void BuildFrame(const DisplayState& display, FrameFieldTable& frame) {
  const FieldTables& tables = display.tables;
  const SceneConstants& scene = display.scene;
  const double phase = display.frame_phase;
  frame.shade_start.resize(tables.distance.size());
  // 44,380 extended cosines, each of its own entry: most of the time of an
  // image number's first use, shared out among the processors.
  SpreadOverThreads(tables.distance.size(), [&](std::size_t first, std::size_t last) {
    for (std::size_t e = first; e < last; ++e) {
      frame.shade_start[e] = ShadeStart(FieldCosOfEntry(tables, scene, phase, e));
    }
  });
  const std::size_t columns = tables.source_row.size();
  frame.source_row.resize(columns);
  frame.bottom_row.resize(columns);
  for (std::size_t c = 0; c < columns; ++c) {
    frame.source_row[c] = PhaseTermsOf(scene, phase, tables.source_row[c]);
    frame.bottom_row[c] = PhaseTermsOf(scene, phase, tables.bottom_row[c]);
  }
  frame.phase_bits = BitCast<std::uint64_t>(phase);
  frame.built = true;
}

}  // namespace

const FrameFieldTable* PrepareFrameTable(DisplayState& display) {
  FieldTables& tables = display.tables;
  // Tables built for other scene constants hold nothing of this scene.
  if (tables.geometry_built && !(tables.scene == display.scene)) tables = FieldTables{};
  if (!tables.geometry_built) BuildGeometry(display);
  if (tables.frames.empty()) return nullptr;
  if (display.frame_index < 0 ||
      static_cast<std::size_t>(display.frame_index) >= tables.frames.size()) {
    return nullptr;
  }
  FrameFieldTable& frame = tables.frames[static_cast<std::size_t>(display.frame_index)];
  // A table holds the values of the phase it was built for; the phase of
  // an image number never changes, but a table never outlives it either.
  if (!frame.built || frame.phase_bits != BitCast<std::uint64_t>(display.frame_phase)) {
    BuildFrame(display, frame);
  }
  return &frame;
}

}  // namespace ripple

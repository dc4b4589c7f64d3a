#pragma once

#include <cstdint>

#include "display/display_state.h"

namespace ripple {

// The tables of the current image, built on its first use from the steps
// of ComputeFieldSample itself: the distance terms once, the phase terms
// once for each FrameIndex. Null when the field cannot be tabulated (more distance
// entries than an index holds, or a source row outside the field); the
// caller then works every pixel out literally.
const FrameFieldTable* PrepareFrameTable(const DisplayState& display, DisplayCaches& caches);

// FieldCos of a distance entry in the image of the given phase, from the
// entry's distance terms by the field model's own statements.
double FieldCosOfEntry(const FieldTables& tables, const SceneConstants& scene, double frame_phase,
                       std::size_t entry);
// ShadeStart of that FieldCos, as the image's table holds it.
float ShadeStartOfEntry(const FieldTables& tables, const SceneConstants& scene, double frame_phase,
                        std::size_t entry);

// Where pixel (x, y) of the field is in entry_of_pixel: column by column,
// the top row first.
inline std::size_t PixelIndex(const FieldTables& tables, std::int32_t x, std::int32_t y) {
  return static_cast<std::size_t>(x) * static_cast<std::size_t>(tables.rows) +
         static_cast<std::size_t>(y);
}

// The distance entry of pixel (x, y) of the field.
inline std::uint16_t EntryOfPixel(const FieldTables& tables, std::int32_t x, std::int32_t y) {
  return tables.entry_of_pixel[PixelIndex(tables, x, y)];
}

// The distance terms of a row's pixel with the image's phase terms.
inline void LoadRowSample(FieldSample& field, const FieldSample& distance_terms,
                          const PhaseTerms& phase_terms) {
  field = distance_terms;
  field.w = phase_terms.w;
  field.field_sin = phase_terms.field_sin;
  field.field_cos = phase_terms.field_cos;
}

// The whole sample of the source-row pixel of a column, as the literal
// evaluation leaves it: X changes only where the near-source rule ran.
inline void LoadSourceRowSample(FieldSample& field, const FieldTables& tables,
                                const FrameFieldTable& frame, std::int32_t column) {
  const double kept_x = field.x;
  const auto c = static_cast<std::size_t>(column);
  LoadRowSample(field, tables.source_row[c], frame.source_row[c]);
  if (tables.source_row_near[c] == 0) field.x = kept_x;
}

// The whole sample of the bottom pixel of a column, with X as the last
// near pixel of the column (if any) left it.
inline void LoadBottomRowSample(FieldSample& field, const FieldTables& tables,
                                const FrameFieldTable& frame, std::int32_t column) {
  const double kept_x = field.x;
  const auto c = static_cast<std::size_t>(column);
  LoadRowSample(field, tables.bottom_row[c], frame.bottom_row[c]);
  field.x = tables.column_has_near[c] != 0 ? tables.column_last_x[c] : kept_x;
}

}  // namespace ripple

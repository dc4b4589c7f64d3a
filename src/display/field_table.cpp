#include "display/field_table.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "display/field.h"
#include "display/shading.h"
#include "display/spread.h"
#include "services/bit_cast.h"
#include "services/elementary.h"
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

// The distinct squares dx^2 + dy^2 of the field's pixels, each numbered by
// its rank among them: a bit for every whole number from the lowest square
// to the highest, and the count of squares before each word of 64 bits. A
// pixel's entry then comes from its square alone, in a few steps, so every
// column is numbered on its own, and neighbouring pixels, whose squares
// are close, have entries close together.
class SquareRanks {
 public:
  // The squares of the field, or none when they span more whole numbers
  // than kMostSquares.
  static std::optional<SquareRanks> Of(const SceneConstants& scene) {
    const std::int64_t left = -std::int64_t{scene.source_x};
    const std::int64_t right = std::int64_t{scene.field_right} - scene.source_x;
    const std::int64_t nearest_dx = left > 0 ? left : right < 0 ? -right : 0;
    const std::int64_t farthest_dx = std::max(std::abs(left), std::abs(right));
    const std::int64_t farthest_dy =
        std::max<std::int64_t>(scene.source_y, scene.field_bottom - scene.source_y);
    SquareRanks ranks;
    ranks.lowest_ = nearest_dx * nearest_dx;
    const std::int64_t span = farthest_dx * farthest_dx + farthest_dy * farthest_dy - ranks.lowest_;
    if (span >= kMostSquares) return std::nullopt;
    const auto words = static_cast<std::size_t>(span / 64 + 1);
    ranks.bits_.assign(words, 0);
    // Every |dx| in the range meets every |dy| in its range.
    for (std::int64_t dx = nearest_dx; dx <= farthest_dx; ++dx) {
      for (std::int64_t dy = 0; dy <= farthest_dy; ++dy) {
        const auto bit = static_cast<std::uint64_t>(dx * dx + dy * dy - ranks.lowest_);
        ranks.bits_[bit / 64] |= std::uint64_t{1} << (bit % 64);
      }
    }
    ranks.before_.resize(words);
    std::size_t count = 0;
    for (std::size_t word = 0; word < words; ++word) {
      ranks.before_[word] = static_cast<std::uint32_t>(count);
      count += static_cast<std::size_t>(std::popcount(ranks.bits_[word]));
    }
    ranks.count_ = count;
    return ranks;
  }

  std::size_t Count() const { return count_; }

  // The rank of a square of the field.
  std::uint32_t RankOf(std::int64_t square) const {
    const auto bit = static_cast<std::uint64_t>(square - lowest_);
    const std::uint64_t below = bits_[bit / 64] & ((std::uint64_t{1} << (bit % 64)) - 1);
    return before_[bit / 64] + static_cast<std::uint32_t>(std::popcount(below));
  }

  // Calls visit(rank, square) for the ranks [first, last), in order.
  template <typename Visit>
  void ForEach(std::size_t first, std::size_t last, Visit visit) const {
    if (first >= last) return;
    // The word that holds rank `first`: the last with no more than `first`
    // squares before it.
    std::size_t word =
        static_cast<std::size_t>(std::upper_bound(before_.begin(), before_.end(), first) -
                                 before_.begin()) -
        1;
    std::size_t rank = before_[word];
    for (; rank < last; ++word) {
      for (std::uint64_t bits = bits_[word]; bits != 0 && rank < last; bits &= bits - 1, ++rank) {
        if (rank < first) continue;
        visit(rank, lowest_ + static_cast<std::int64_t>(word * 64) + std::countr_zero(bits));
      }
    }
  }

 private:
  // 2^24 bits: 2 MiB, beyond any field of a screen with the source on it.
  static constexpr std::int64_t kMostSquares = std::int64_t{1} << 24;

  std::int64_t lowest_ = 0;
  std::vector<std::uint64_t> bits_;
  std::vector<std::uint32_t> before_;
  std::size_t count_ = 0;
};

// The entries of the pixels of columns [first, last): a count of bits for
// every pixel.
[[gnu::always_inline]] inline void NumberColumnsInline(const SceneConstants& scene,
                                                       const SquareRanks& ranks,
                                                       FieldTables& tables, std::size_t first,
                                                       std::size_t last) {
  for (std::size_t c = first; c < last; ++c) {
    const std::int64_t dx = static_cast<std::int64_t>(c) - scene.source_x;
    std::uint16_t* column = &tables.entry_of_pixel[c * static_cast<std::size_t>(tables.rows)];
    for (std::int32_t y = 0; y < tables.rows; ++y) {
      const std::int64_t dy = y - scene.source_y;
      column[y] = static_cast<std::uint16_t>(ranks.RankOf(dx * dx + dy * dy));
    }
  }
}

void NumberColumnsPortable(const SceneConstants& scene, const SquareRanks& ranks,
                           FieldTables& tables, std::size_t first, std::size_t last) {
  NumberColumnsInline(scene, ranks, tables, first, last);
}

// The baseline x86-64 build counts bits in a dozen instructions; where the
// processor has the instruction that counts them, the same loop is built a
// second time to use it, and chosen when the program starts.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define RIPPLE_POPCNT 1
__attribute__((target("popcnt"))) void NumberColumnsPopcnt(const SceneConstants& scene,
                                                           const SquareRanks& ranks,
                                                           FieldTables& tables, std::size_t first,
                                                           std::size_t last) {
  NumberColumnsInline(scene, ranks, tables, first, last);
}
#else
#define RIPPLE_POPCNT 0
#endif

void NumberColumns(const SceneConstants& scene, const SquareRanks& ranks, FieldTables& tables,
                   std::size_t first, std::size_t last) {
#if RIPPLE_POPCNT
  static const bool has_popcnt = __builtin_cpu_supports("popcnt") != 0;
  if (has_popcnt) return NumberColumnsPopcnt(scene, ranks, tables, first, last);
#endif
  NumberColumnsPortable(scene, ranks, tables, first, last);
}

// The distance terms of an entry, from its square. dy^2 + dx^2 is formed
// exactly, so the distance of a square is that of the pixel of the source
// row whose dx^2 it is.
void BuildEntryGeometry(const SceneConstants& scene, FieldTables& tables, std::size_t e,
                        std::int64_t square) {
  FieldSample terms;
  ComputeDistanceTerms(scene, DistanceToSource(0.0, static_cast<double>(square)), terms);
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

// The first singles of the entries [first, last) of one image. Their
// cosines are estimated a run at a time, several to a vector where the
// processor has the instructions, and settled one by one.
void FillShadeStarts(const FieldTables& tables, const SceneConstants& scene, double frame_phase,
                     FrameFieldTable& frame, std::size_t first, std::size_t last) {
  constexpr std::size_t kRun = 64;
  double phases[kRun];
  double estimates[kRun];
  for (std::size_t run = first; run < last; run += kRun) {
    const std::size_t count = std::min(kRun, last - run);
    for (std::size_t k = 0; k < count; ++k) {
      phases[k] = PhaseAt(scene, frame_phase, tables.frac[run + k]);
    }
    elementary::CosineEstimates(phases, estimates, count);
    for (std::size_t k = 0; k < count; ++k) {
      frame.shade_start[run + k] = ShadeStartAt(phases[k], tables.amplitude[run + k], estimates[k]);
    }
  }
}

// What is still missing of the tables of one image, for the columns
// [first, last) and their share of the entries (as many as the columns are
// of all): with the squares' ranks, the geometry, numbered now; then the
// image's own values when frame is given, once its entries have their
// geometry. An entry's values depend on that entry alone and a column's on
// that column, so parts of columns are shared out among the processors.
void FillColumns(const DisplayState& display, FieldTables& tables, const SquareRanks* ranks,
                 FrameFieldTable* frame, std::size_t first, std::size_t last) {
  const SceneConstants& scene = display.scene;
  const double phase = display.frame_phase;
  const std::size_t columns = tables.source_row.size();
  const std::size_t entries = tables.frac.size();
  const std::size_t first_entry = entries * first / columns;
  const std::size_t end_entry = entries * last / columns;
  if (ranks != nullptr) {
    NumberColumns(scene, *ranks, tables, first, last);
    ranks->ForEach(first_entry, end_entry, [&](std::size_t e, std::int64_t square) {
      BuildEntryGeometry(scene, tables, e, square);
    });
  }
  if (frame != nullptr) FillShadeStarts(tables, scene, phase, *frame, first_entry, end_entry);
  for (std::size_t c = first; c < last; ++c) {
    if (ranks != nullptr) BuildColumnGeometry(scene, tables, static_cast<std::int32_t>(c));
    if (frame != nullptr) {
      frame->source_row[c] = PhaseTermsOf(scene, phase, tables.source_row[c]);
      frame->bottom_row[c] = PhaseTermsOf(scene, phase, tables.bottom_row[c]);
    }
  }
}

// The columns of the pixels [first, last): those that start in it.
void FillPixels(const DisplayState& display, FieldTables& tables, const SquareRanks* ranks,
                FrameFieldTable* frame, std::size_t first, std::size_t last) {
  const auto rows = static_cast<std::size_t>(tables.rows);
  FillColumns(display, tables, ranks, frame, (first + rows - 1) / rows, (last + rows - 1) / rows);
}

WorkerPool& Workers(DisplayCaches& caches) {
  if (!caches.workers) caches.workers = std::make_shared<WorkerPool>();
  return *caches.workers;
}

// Makes room for the tables of a new geometry.
void SizeTables(const SceneConstants& scene, FieldTables& tables, std::size_t entries) {
  const auto columns = static_cast<std::size_t>(scene.field_right + 1);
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
// that image's table, all in one pass over the columns. False when the
// field cannot be tabulated.
bool BuildGeometry(const DisplayState& display, DisplayCaches& caches, FrameFieldTable* frame) {
  const SceneConstants& scene = display.scene;
  FieldTables& tables = caches.tables;
  tables.geometry_built = true;
  tables.scene = scene;
  if (scene.field_right < 0 || scene.source_y < 0 || scene.source_y > scene.field_bottom) {
    return false;
  }
  // The threads come up while the squares are marked, which is done on
  // this thread alone.
  Workers(caches).StartEarly();
  const std::optional<SquareRanks> ranks = SquareRanks::Of(scene);
  if (!ranks || ranks->Count() > kMaxEntries) return false;
  const auto columns = static_cast<std::size_t>(scene.field_right + 1);
  tables.rows = scene.field_bottom + 1;
  const std::size_t pixels = columns * static_cast<std::size_t>(tables.rows);
  tables.entry_of_pixel.resize(pixels);
  SizeTables(scene, tables, ranks->Count());
  if (frame != nullptr) SizeFrame(scene, *frame, ranks->Count());
  SpreadOverThreads(Workers(caches), pixels, [&](std::size_t first, std::size_t last) {
    FillPixels(display, tables, &*ranks, frame, first, last);
  });
  tables.frames.resize(static_cast<std::size_t>(scene.frame_count) + 1);
  return true;
}

// Renumbers the entries in the order the drawing first meets them, column
// by column from the top. The first image is drawn in the order of the
// squares, which numbers every column on its own; in this order the
// entries a column reads lie closer together, and every later image is
// drawn faster for it.
void NumberAsMet(FieldTables& tables) {
  const std::size_t entries = tables.frac.size();
  std::vector<std::uint16_t> renumbered(entries);
  std::vector<bool> met(entries, false);
  std::size_t next = 0;
  for (std::uint16_t& entry : tables.entry_of_pixel) {
    if (!met[entry]) {
      met[entry] = true;
      renumbered[entry] = static_cast<std::uint16_t>(next++);
    }
    entry = renumbered[entry];
  }
  const auto renumber = [&](auto& table) {
    const auto old = table;
    for (std::size_t e = 0; e < entries; ++e) table[renumbered[e]] = old[e];
  };
  renumber(tables.frac);
  renumber(tables.amplitude);
  for (FrameFieldTable& frame : tables.frames) {
    if (frame.built) renumber(frame.shade_start);
  }
  tables.numbered_as_met = true;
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

float ShadeStartOfEntry(const FieldTables& tables, const SceneConstants& scene, double frame_phase,
                        std::size_t entry) {
  return ShadeStartAt(PhaseAt(scene, frame_phase, tables.frac[entry]), tables.amplitude[entry]);
}

const FrameFieldTable* PrepareFrameTable(const DisplayState& display, DisplayCaches& caches) {
  FieldTables& tables = caches.tables;
  // Tables built for other scene constants hold nothing of this scene.
  if (tables.geometry_built && !(tables.scene == display.scene)) tables = FieldTables{};
  const auto index = static_cast<std::size_t>(display.frame_index);
  const bool in_range = display.frame_index >= 0 &&
                        display.frame_index <= static_cast<std::int32_t>(display.scene.frame_count);
  if (!tables.geometry_built) {
    // The first image's table is built with the geometry, in the same pass.
    FrameFieldTable first_frame;
    if (!BuildGeometry(display, caches, in_range ? &first_frame : nullptr)) return nullptr;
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
    if (!tables.numbered_as_met) NumberAsMet(tables);
    SizeFrame(display.scene, frame, tables.frac.size());
    SpreadOverThreads(Workers(caches), tables.entry_of_pixel.size(),
                      [&](std::size_t first, std::size_t last) {
                        FillPixels(display, tables, nullptr, &frame, first, last);
                      });
    FinishFrame(display, frame);
  }
  return &frame;
}

}  // namespace ripple

// Every table value a picture depends on, for every distance and every
// image number, against one fingerprint: with either arithmetic, on every
// machine and with every C library, a change in the last place of any of
// them fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/field.h"
#include "display/field_table.h"
#include "display/scene.h"
#include "fake_platform.h"
#include "services/bit_cast.h"
#include "services/numeric.h"
#include "sha256.h"

namespace ripple::testing {
namespace {

// The digests, the same for both arithmetics. The picture digest covers, for each
// distance entry in the order the drawing first meets it, the single the shading starts from in
// each of the 17 images, then for each column the whole samples of the source row (read by the
// trace) and of the bottom row (what the field holds when a column ends). The stored-value digest
// covers, for each distance entry, r and its distance terms (t, n, frac, X, Amplitude) and in each
// image w, FieldSin, FieldCos and that single, then the same column samples.
constexpr const char* kPictureDigest =
    "324623b9dcf47dd3d63051c7ec598a059ac35530bc9f2f13a6c926af330bbaa0";
constexpr const char* kStoredValueDigest =
    "ac0b6078d6a2ce70b1ef3e660081b181411265a5ca42ac4d634dc2d0c2429b02";

// Beside the digests, two bytes of each entry's own digest (and of each
// column's), so that a failure can name the first entry that differs.
const std::string kChecksFile = RIPPLE_SOURCE_DIR "/tests/data/field_fingerprint.bin";

// Bytes in little-endian order whatever the machine, so that the digest
// is one number.
class Bytes {
 public:
  void Add(std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) data_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  void Add(double value) { Add(BitCast<std::uint64_t>(value), 8); }
  void Add(float value) { Add(BitCast<std::uint32_t>(value), 4); }
  void Add(std::int16_t value) { Add(static_cast<std::uint16_t>(value), 2); }
  void AddSample(const FieldSample& f) {
    for (double v : {f.r, f.t, f.frac, f.x, f.amplitude, f.w, f.field_sin, f.field_cos}) Add(v);
    Add(f.n);
  }
  const std::vector<std::uint8_t>& data() const { return data_; }
  void Clear() { data_.clear(); }

 private:
  std::vector<std::uint8_t> data_;
};

std::uint16_t CheckOf(const Bytes& bytes) {
  Sha256 hash;
  hash.Add(bytes.data().data(), bytes.data().size());
  const auto digest = hash.Finish();
  return static_cast<std::uint16_t>(digest[0] | (digest[1] << 8));
}

// The tables of all 17 images, built by the arithmetic of this build with
// each image's phase formed as DrawFrame forms it.
struct AllTables {
  AllTables() {
    SetUpScene(*fake);
    DisplayState& d = fake->display;
    for (std::int16_t k = 0; k <= d.scene.frame_count; ++k) {
      d.frame_index = k;
      d.frame_phase =
          RoundToDouble(static_cast<Extended>(k) / d.scene.frame_count * 2.0 * d.scene.pi);
      phases.push_back(d.frame_phase);
      frames.push_back(PrepareFrameTable(d, fake->caches));
    }
  }
  const FieldTables& tables() { return fake->caches.tables; }
  const SceneConstants& scene() { return fake->display.scene; }

  FakeMachine fake;
  std::vector<double> phases;
  std::vector<const FrameFieldTable*> frames;
};

// A distance entry, where the drawing first meets it.
struct FirstMet {
  std::uint16_t entry;
  std::int32_t x;
  std::int32_t y;
  double r;  // as the frame loop forms it at that pixel
};

// The entries in the order the drawing first meets them, column by column
// from the top, whatever their numbers: the fingerprint is of the values,
// not of how the tables number them.
std::vector<FirstMet> EntriesAsMet(AllTables& all) {
  const FieldTables& tables = all.tables();
  const SceneConstants& scene = all.scene();
  std::vector<bool> met(tables.frac.size(), false);
  std::vector<FirstMet> order;
  for (std::int32_t x = 0; x <= scene.field_right; ++x) {
    const auto dx = static_cast<double>(x - scene.source_x);
    const double dx2 = RoundToDouble(static_cast<Extended>(dx) * dx);
    for (std::int32_t y = 0; y <= scene.field_bottom; ++y) {
      const std::uint16_t entry = EntryOfPixel(tables, x, y);
      if (met[entry]) continue;
      met[entry] = true;
      order.push_back(
          {entry, x, y, DistanceToSource(static_cast<double>(y - scene.source_y), dx2)});
    }
  }
  return order;
}

struct Fingerprint {
  std::string picture;
  std::string stored_values;
  std::vector<std::uint16_t> entry_picture_checks;
  std::vector<std::uint16_t> entry_stored_checks;
  std::vector<std::uint16_t> column_checks;
};

Fingerprint FingerprintOf(AllTables& all) {
  const FieldTables& tables = all.tables();
  const SceneConstants& scene = all.scene();
  Fingerprint result;
  Sha256 picture;
  Sha256 stored;
  Bytes entry_picture;
  Bytes entry_stored;
  for (const FirstMet& met : EntriesAsMet(all)) {
    const std::uint16_t e = met.entry;
    entry_picture.Clear();
    entry_stored.Clear();
    FieldSample terms;
    ComputeDistanceTerms(scene, met.r, terms);
    for (double v : {terms.r, terms.t, terms.frac, terms.x, terms.amplitude}) entry_stored.Add(v);
    entry_stored.Add(terms.n);
    for (std::size_t k = 0; k < all.frames.size(); ++k) {
      const float start = all.frames[k]->shade_start[e];
      entry_picture.Add(start);
      const double w = PhaseAt(scene, all.phases[k], terms.frac);
      entry_stored.Add(w);
      entry_stored.Add(FieldSinAt(w, terms.amplitude));
      entry_stored.Add(FieldCosAt(w, terms.amplitude));
      entry_stored.Add(start);
    }
    picture.Add(entry_picture.data().data(), entry_picture.data().size());
    stored.Add(entry_stored.data().data(), entry_stored.data().size());
    result.entry_picture_checks.push_back(CheckOf(entry_picture));
    result.entry_stored_checks.push_back(CheckOf(entry_stored));
  }
  Bytes column;
  for (std::size_t c = 0; c < tables.source_row.size(); ++c) {
    column.Clear();
    column.AddSample(tables.source_row[c]);
    column.Add(tables.source_row_near[c], 1);
    column.AddSample(tables.bottom_row[c]);
    column.Add(tables.column_has_near[c], 1);
    column.Add(tables.column_last_x[c]);
    for (const FrameFieldTable* frame : all.frames) {
      for (const PhaseTerms& p : {frame->source_row[c], frame->bottom_row[c]}) {
        for (double v : {p.w, p.field_sin, p.field_cos}) column.Add(v);
      }
    }
    picture.Add(column.data().data(), column.data().size());
    stored.Add(column.data().data(), column.data().size());
    result.column_checks.push_back(CheckOf(column));
  }
  result.picture = picture.FinishHex();
  result.stored_values = stored.FinishHex();
  return result;
}

// The checks as the file holds them: per entry the picture check and the
// stored-value check, then per column its check, two bytes each.
std::vector<std::uint8_t> ChecksFileOf(const Fingerprint& f) {
  Bytes bytes;
  for (std::size_t e = 0; e < f.entry_picture_checks.size(); ++e) {
    bytes.Add(f.entry_picture_checks[e], 2);
    bytes.Add(f.entry_stored_checks[e], 2);
  }
  for (std::uint16_t check : f.column_checks) bytes.Add(check, 2);
  return bytes.data();
}

std::vector<std::uint8_t> ReadChecksFile() {
  std::ifstream in(kChecksFile, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint16_t CheckAt(const std::vector<std::uint8_t>& file, std::size_t offset) {
  return static_cast<std::uint16_t>(file.at(offset) | (file.at(offset + 1) << 8));
}

// Where a digest differs: the first distance met (with the pixel that
// first has it) or the first column whose own check differs.
std::string FirstDifference(AllTables& all, const Fingerprint& f, bool picture) {
  const std::vector<std::uint8_t> file = ReadChecksFile();
  const std::size_t entries = f.entry_picture_checks.size();
  if (file.size() != entries * 4 + f.column_checks.size() * 2) {
    return "no checks to compare in " + kChecksFile;
  }
  const std::vector<FirstMet> order = EntriesAsMet(all);
  for (std::size_t k = 0; k < entries; ++k) {
    const std::uint16_t ours = picture ? f.entry_picture_checks[k] : f.entry_stored_checks[k];
    if (ours == CheckAt(file, k * 4 + (picture ? 0 : 2))) continue;
    return "first at the distance met " + std::to_string(k + 1) +
           "th (r = " + std::to_string(order[k].r) + ", first drawn at pixel (" +
           std::to_string(order[k].x) + ", " + std::to_string(order[k].y) + "))";
  }
  for (std::size_t c = 0; c < f.column_checks.size(); ++c) {
    if (f.column_checks[c] != CheckAt(file, entries * 4 + c * 2)) {
      return "first at the source-row or bottom-row sample of column " + std::to_string(c);
    }
  }
  return "in no single entry's check";
}

// The digests and checks are written by
//   RIPPLE_WRITE_FIELD_FINGERPRINT=1 build/tests/ripple_tests --gtest_filter='FieldFingerprint.*'
// which prints the digests to commit above.
void WriteChecksWhenAsked(const Fingerprint& f) {
  if (std::getenv("RIPPLE_WRITE_FIELD_FINGERPRINT") == nullptr) return;
  const std::vector<std::uint8_t> bytes = ChecksFileOf(f);
  std::ofstream out(kChecksFile, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  std::printf("picture digest      %s\nstored-value digest %s\nchecks written to %s\n",
              f.picture.c_str(), f.stored_values.c_str(), kChecksFile.c_str());
}

TEST(FieldFingerprint, EveryValueAPictureDependsOnIsTheSameInAllSeventeenImages) {
  AllTables all;
  ASSERT_EQ(all.tables().frac.size(), 44380u);
  ASSERT_EQ(all.frames.size(), 17u);
  const Fingerprint f = FingerprintOf(all);
  WriteChecksWhenAsked(f);
  EXPECT_EQ(f.picture, kPictureDigest)
      << "with " << NumericsName() << ": " << FirstDifference(all, f, true);
}

// The stricter fingerprint, of every stored double of the field, the
// same number too: sine, cosine, arc tangent, power and square root are
// each correctly rounded to 64 bits in both arithmetics.
TEST(FieldFingerprint, EveryStoredDoubleOfTheFieldIsTheSame) {
  AllTables all;
  const Fingerprint f = FingerprintOf(all);
  EXPECT_EQ(f.stored_values, kStoredValueDigest)
      << "with " << NumericsName() << ": " << FirstDifference(all, f, false);
}

}  // namespace
}  // namespace ripple::testing

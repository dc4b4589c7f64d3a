// The PNG files' image data: whichever library the build chose, what it
// gives is one zlib stream that inflates to the rows, on every thread.
#include "platform/pictures/image_data_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/pictures/png_writer.h"

namespace ripple::testing {
namespace {

// What a zlib decoder makes of the stream; it checks the header and the
// checksum too.
std::vector<std::uint8_t> Inflated(std::span<const std::uint8_t> stream, std::size_t expected) {
  std::vector<std::uint8_t> rows(expected + 1);
  uLongf length = static_cast<uLongf>(rows.size());
  if (uncompress(rows.data(), &length, stream.data(), static_cast<uLong>(stream.size())) != Z_OK) {
    return {};
  }
  rows.resize(length);
  return rows;
}

std::vector<std::uint8_t> Noise(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (auto& byte : bytes) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(seed >> 24);
  }
  return bytes;
}

struct RowsCase {
  std::string name;
  std::vector<std::uint8_t> rows;
};

TEST(DeflateImageData, GivesAStreamThatInflatesToTheRows) {
  std::vector<std::uint8_t> flat(kPackedPictureBytes, 0x77);
  for (std::size_t y = 0; y < kPackedPictureBytes; y += kPackedRowBytes) flat[y] = 0;
  std::vector<std::uint8_t> stripes(kPackedPictureBytes);
  for (std::size_t k = 0; k < stripes.size(); ++k) stripes[k] = static_cast<std::uint8_t>(k % 37);
  const std::vector<RowsCase> cases = {
      {"one byte", {0x5A}},
      {"a picture of one colour", flat},
      {"stripes", stripes},
      // Nothing to find: the stream is longer than the rows.
      {"noise", Noise(kPackedPictureBytes, 1)},
      {"noise longer than a picture", Noise(3 * kPackedPictureBytes + 5, 2)},
  };
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto compressed = DeflateImageData(c.rows);
    ASSERT_TRUE(compressed.ok()) << compressed.failure().message;
    EXPECT_EQ(Inflated(*compressed, c.rows.size()), c.rows);
  }
  const auto one_colour = DeflateImageData(flat);
  ASSERT_TRUE(one_colour.ok());
  // A row of one colour is a few matches: ISA-L's fixed codes (level 0)
  // take about 4 bytes for it, libdeflate's fitted ones about 2.
  EXPECT_LT(one_colour->size(), kPackedPictureBytes / 50) << "a picture of one colour";
}

TEST(DeflateImageData, ThreadsCompressSideBySide) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 20;
  std::vector<std::vector<std::uint8_t>> inputs;
  for (int t = 0; t < kThreads; ++t) {
    auto rows = Noise(kPackedPictureBytes, static_cast<std::uint32_t>(t + 10));
    // Runs as well as noise, so each stream is of its own length.
    std::fill(rows.begin(), rows.begin() + 20000 * t, static_cast<std::uint8_t>(t));
    inputs.push_back(std::move(rows));
  }
  std::vector<int> good(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        const auto compressed = DeflateImageData(inputs[t]);
        if (compressed.ok() && Inflated(*compressed, inputs[t].size()) == inputs[t]) ++good[t];
      }
      // As the picture workers do when they end: a thread's compressor is
      // its own to give back.
      ReleaseThreadCompression();
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(good[t], kRounds) << "thread " << t;
}

TEST(DeflateLibraryVersion, NamesTheLibrary) {
  const std::string version = DeflateLibraryVersion();
  EXPECT_TRUE(version.starts_with("ISA-L 2.") || version.starts_with("libdeflate 1.")) << version;
}

}  // namespace
}  // namespace ripple::testing

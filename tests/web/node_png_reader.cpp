// The test pictures read under WebAssembly, where there is no libpng: the
// chunks and the row filters here, the inflating by node's own zlib.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reference_images.h"

// clang-format off: the body is JavaScript.
// Inflates `size` bytes into exactly `expected` bytes at `out`; false for a
// stream that is damaged or of another length.
EM_JS(bool, NodeInflate, (const std::uint8_t* data, int size, std::uint8_t* out, int expected), {
  let inflated;
  try {
    // The subarray is a view of the program's memory, not a copy. The inflated bytes land in a
    // buffer of node's own and are copied to `out` only once their length has been checked, so a
    // failed call leaves `out` as it was.
    inflated = require('zlib').inflateSync(HEAPU8.subarray(data, data + size));
  } catch (damaged) {
    // zlib reports a damaged stream by throwing; turning that into false keeps a JavaScript
    // exception from passing through the C++ callers.
    return false;
  }
  if (inflated.length != expected) return false;
  HEAPU8.set(inflated, out);
  return true;
});
// clang-format on

namespace ripple::testing {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The colour type codes as IHDR stores them; the gaps at 1 and 5 are codes PNG does not define.
constexpr int kGrey = 0;
constexpr int kRgb = 2;
constexpr int kPalette = 3;
constexpr int kGreyAlpha = 4;
constexpr int kRgba = 6;

// Gives nullopt only when the file cannot be opened. An empty file gives an empty vector, which
// the size check in DecodePng turns away.
std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[65536];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file.get())) > 0;) {
    bytes.insert(bytes.end(), block, block + got);
  }
  return bytes;
}

// Each of the high bytes is widened before its shift, since a byte of 0x80 or more shifted by 24
// would not fit a signed int. The bytes 00 00 02 80 give 640.
std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// A PNG as its unfiltered rows: one filter byte gone from each, samples as
// stored (indices packed when below 8 bits).
struct DecodedPng {
  int width = 0;
  int height = 0;
  int bit_depth = 0;
  int colour_type = 0;
  // Bytes in one row without its filter byte, so row y starts at y * row_bytes in `rows`.
  std::size_t row_bytes = 0;
  std::vector<std::uint8_t> rows;
  // Three bytes an entry, in the order of the file; empty when there is no PLTE chunk.
  std::vector<std::uint8_t> palette_rgb;
};

// Samples per pixel, or 0 for an unknown colour type, which DecodePng takes as a reason to refuse
// the file.
int Channels(int colour_type) {
  switch (colour_type) {
    case kGrey:
    case kPalette:
      return 1;
    case kGreyAlpha:
      return 2;
    case kRgb:
      return 3;
    case kRgba:
      return 4;
    default:
      return 0;
  }
}

// Picks whichever of left (a), above (b) and above-left (c) lies nearest to a + b - c. Ties go to
// a, then b, and that order must stay, because the encoder made the same choice. With a = 10, b =
// 20, c = 12 the target is 18, the distances are 8, 2 and 6, and b is returned.
int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Rebuilds png.rows from top to bottom and left to right, because each predictor reads bytes
// already rebuilt. It needs height and row_bytes set, and row_bytes + 1 bytes in `filtered` for
// every row.
bool Unfilter(const std::vector<std::uint8_t>& filtered, DecodedPng& png, std::size_t pixel_bytes) {
  png.rows.assign(png.row_bytes * static_cast<std::size_t>(png.height), 0);
  for (int y = 0; y < png.height; ++y) {
    const std::uint8_t* in = &filtered[static_cast<std::size_t>(y) * (png.row_bytes + 1)];
    std::uint8_t* row = &png.rows[static_cast<std::size_t>(y) * png.row_bytes];
    const std::uint8_t* above = y > 0 ? row - png.row_bytes : nullptr;
    const int filter = in[0];
    for (std::size_t i = 0; i < png.row_bytes; ++i) {
      // Neighbours outside the picture count as 0: those left of the first pixel and those above
      // the first row.
      const int a = i >= pixel_bytes ? row[i - pixel_bytes] : 0;
      const int b = above != nullptr ? above[i] : 0;
      const int c = above != nullptr && i >= pixel_bytes ? above[i - pixel_bytes] : 0;
      int predictor = 0;
      switch (filter) {
        case 0:
          predictor = 0;
          break;
        case 1:
          predictor = a;
          break;
        case 2:
          predictor = b;
          break;
        case 3:
          // The sum is taken as an int, so it can reach 510 without wrapping before it is halved.
          predictor = (a + b) / 2;
          break;
        case 4:
          predictor = Paeth(a, b, c);
          break;
        default:
          return false;
      }
      // The cast keeps the sum modulo 256, as the filters require: a stored 200 with a predictor
      // of 100 gives 300, kept as 44.
      row[i] = static_cast<std::uint8_t>(in[i + 1] + predictor);
    }
  }
  return true;
}

std::optional<DecodedPng> DecodePng(const std::string& path) {
  const auto file = ReadFile(path);
  if (!file || file->size() < 8 || !std::equal(kSignature, kSignature + 8, file->begin())) {
    return std::nullopt;
  }
  DecodedPng png;
  std::vector<std::uint8_t> compressed;
  bool interlaced = false;
  // Twelve bytes are the least a chunk takes: length, type and CRC of four each. The loop
  // condition also keeps the subtraction in the length check below from wrapping.
  for (std::size_t at = 8; at + 12 <= file->size();) {
    const std::uint32_t length = BigEndian32(&(*file)[at]);
    if (length > file->size() - at - 12) return std::nullopt;
    const std::string type(reinterpret_cast<const char*>(&(*file)[at + 4]), 4);
    const std::uint8_t* data = &(*file)[at + 8];
    // Thirteen bytes are needed because the interlace flag is read from data[12].
    if (type == "IHDR" && length >= 13) {
      png.width = static_cast<int>(BigEndian32(data));
      png.height = static_cast<int>(BigEndian32(data + 4));
      png.bit_depth = data[8];
      png.colour_type = data[9];
      interlaced = data[12] != 0;
    } else if (type == "PLTE") {
      png.palette_rgb.assign(data, data + length);
    } else if (type == "IDAT") {
      // The IDAT chunks together carry one zlib stream, which may be cut anywhere, so they are
      // joined before inflating.
      compressed.insert(compressed.end(), data, data + length);
    } else if (type == "IEND") {
      break;
    }
    at += 12 + length;
  }
  const int channels = Channels(png.colour_type);
  // Sixteen-bit samples are refused, so the readers below can take a sample as one byte; only
  // palette pictures may pack several pixels into a byte. Zero sizes, as when no IHDR was found,
  // end here too.
  if (channels == 0 || interlaced || png.width <= 0 || png.height <= 0 ||
      (png.bit_depth != 8 && !(png.colour_type == kPalette && png.bit_depth < 8))) {
    return std::nullopt;
  }
  const std::size_t bits_per_pixel = static_cast<std::size_t>(channels * png.bit_depth);
  // Rounded up to whole bytes: 9 pixels of 4 bits are 36 bits and take 5 bytes.
  png.row_bytes = (static_cast<std::size_t>(png.width) * bits_per_pixel + 7) / 8;
  std::vector<std::uint8_t> filtered((png.row_bytes + 1) * static_cast<std::size_t>(png.height));
  if (!NodeInflate(compressed.data(), static_cast<int>(compressed.size()), filtered.data(),
                   static_cast<int>(filtered.size()))) {
    return std::nullopt;
  }
  // Pixels smaller than a byte are filtered against the byte before, so the distance is at least
  // 1: for 4 bits, 4 / 8 would give 0.
  if (!Unfilter(filtered, png, std::max<std::size_t>(1, bits_per_pixel / 8))) return std::nullopt;
  return png;
}

}  // namespace

std::optional<IndexedImage> ReadIndexedPng(const std::string& path) {
  const auto png = DecodePng(path);
  if (!png || png->colour_type != kPalette) return std::nullopt;
  IndexedImage image{png->width, png->height, {}, png->palette_rgb};
  image.indices.reserve(static_cast<std::size_t>(png->width) * png->height);
  const int per_byte = 8 / png->bit_depth;
  const int mask = (1 << png->bit_depth) - 1;
  for (int y = 0; y < png->height; ++y) {
    const std::uint8_t* row = &png->rows[static_cast<std::size_t>(y) * png->row_bytes];
    for (int x = 0; x < png->width; ++x) {
      // The leftmost pixel sits in the highest bits. At 4 bits the shifts are 4, then 0, so the
      // byte 0x5A gives 5, then 10; at 8 bits the shift stays 0.
      const int shift = (per_byte - 1 - x % per_byte) * png->bit_depth;
      image.indices.push_back(static_cast<std::uint8_t>((row[x / per_byte] >> shift) & mask));
    }
  }
  return image;
}

std::optional<RgbImage> ReadRgbPng(const std::string& path) {
  const auto png = DecodePng(path);
  if (!png) return std::nullopt;
  std::optional<IndexedImage> indexed;
  // Reads the file a second time to get the indices unpacked to one a byte.
  if (png->colour_type == kPalette) indexed = ReadIndexedPng(path);
  RgbImage image{png->width, png->height, {}};
  const int channels = Channels(png->colour_type);
  for (int y = 0; y < png->height; ++y) {
    const std::uint8_t* row = &png->rows[static_cast<std::size_t>(y) * png->row_bytes];
    for (int x = 0; x < png->width; ++x) {
      const std::uint8_t* p = row + static_cast<std::size_t>(x) * channels;
      if (indexed) {
        const std::size_t entry =
            3 * std::size_t{indexed->indices[static_cast<std::size_t>(y) * png->width + x]};
        // An index past the end of the palette, or a missing palette, fails the whole picture.
        if (entry + 3 > png->palette_rgb.size()) return std::nullopt;
        image.rgb.insert(image.rgb.end(), &png->palette_rgb[entry], &png->palette_rgb[entry] + 3);
      } else if (png->colour_type == kGrey || png->colour_type == kGreyAlpha) {
        // Grey is repeated in all three channels, and an alpha sample is dropped here as it is for
        // RGBA below.
        image.rgb.insert(image.rgb.end(), {p[0], p[0], p[0]});
      } else {
        image.rgb.insert(image.rgb.end(), {p[0], p[1], p[2]});
      }
    }
  }
  return image;
}

}  // namespace ripple::testing

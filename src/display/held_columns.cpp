#include "display/held_columns.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define RIPPLE_HELD_BLOCKS 1
// Where GCC or Clang build for x86-64, sixty-four rows at a time with
// AVX-512, in a function compiled for it and called only once the
// processor has said it has the instructions.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
// GCC 12 reports the undefined vectors inside its own AVX-512 intrinsics
// as maybe uninitialized once they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#define RIPPLE_HELD_WIDE_BLOCKS 1
#else
#define RIPPLE_HELD_WIDE_BLOCKS 0
#endif
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define RIPPLE_HELD_BLOCKS 1
#define RIPPLE_HELD_WIDE_BLOCKS 0
#else
#define RIPPLE_HELD_BLOCKS 0
#define RIPPLE_HELD_WIDE_BLOCKS 0
#endif

namespace ripple {

namespace {

constexpr std::int32_t kBlock = 16;

// `count` columns of `rows` rows, column c at band + c * stride, row y of it
// to the screen at (left + c, top + y), one byte at a time.
void StoreBytes(const std::uint8_t* band, std::int32_t stride, std::int32_t count, std::int32_t top,
                std::int32_t rows, std::uint8_t* screen_left) {
  for (std::int32_t y = top; y < top + rows; ++y) {
    std::uint8_t* row = screen_left + static_cast<std::ptrdiff_t>(y) * kScreenWidth;
    for (std::int32_t c = 0; c < count; ++c) {
      row[c] = band[static_cast<std::ptrdiff_t>(c) * stride + y];
    }
  }
}

#if RIPPLE_HELD_BLOCKS

// Sixteen bytes, and the interleavings of two of them by bytes, pairs,
// fours and eights: the low halves of both, or the high halves.
#if defined(__SSE2__)
using Block16 = __m128i;
Block16 Load16(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void Store16(std::uint8_t* p, Block16 v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
Block16 Low8(Block16 a, Block16 b) {
  return _mm_unpacklo_epi8(a, b);
}
Block16 High8(Block16 a, Block16 b) {
  return _mm_unpackhi_epi8(a, b);
}
Block16 Low16(Block16 a, Block16 b) {
  return _mm_unpacklo_epi16(a, b);
}
Block16 High16(Block16 a, Block16 b) {
  return _mm_unpackhi_epi16(a, b);
}
Block16 Low32(Block16 a, Block16 b) {
  return _mm_unpacklo_epi32(a, b);
}
Block16 High32(Block16 a, Block16 b) {
  return _mm_unpackhi_epi32(a, b);
}
Block16 Low64(Block16 a, Block16 b) {
  return _mm_unpacklo_epi64(a, b);
}
Block16 High64(Block16 a, Block16 b) {
  return _mm_unpackhi_epi64(a, b);
}
#else
using Block16 = v128_t;
Block16 Load16(const std::uint8_t* p) {
  return wasm_v128_load(p);
}
void Store16(std::uint8_t* p, Block16 v) {
  wasm_v128_store(p, v);
}
Block16 Low8(Block16 a, Block16 b) {
  return wasm_i8x16_shuffle(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}
Block16 High8(Block16 a, Block16 b) {
  return wasm_i8x16_shuffle(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
}
Block16 Low16(Block16 a, Block16 b) {
  return wasm_i16x8_shuffle(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
}
Block16 High16(Block16 a, Block16 b) {
  return wasm_i16x8_shuffle(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}
Block16 Low32(Block16 a, Block16 b) {
  return wasm_i32x4_shuffle(a, b, 0, 4, 1, 5);
}
Block16 High32(Block16 a, Block16 b) {
  return wasm_i32x4_shuffle(a, b, 2, 6, 3, 7);
}
Block16 Low64(Block16 a, Block16 b) {
  return wasm_i64x2_shuffle(a, b, 0, 2);
}
Block16 High64(Block16 a, Block16 b) {
  return wasm_i64x2_shuffle(a, b, 1, 3);
}
#endif

// Sixteen columns of sixteen rows turned into sixteen rows of sixteen
// columns; only the first `rows` rows are stored. Each step interleaves
// twice as many bytes as the one before: pairs of columns, then fours,
// eights, and at last the two halves of each row.
void StoreBlock(const std::uint8_t* band, std::int32_t stride, std::int32_t top, std::int32_t rows,
                std::uint8_t* screen_left) {
  Block16 a[kBlock];
  for (int c = 0; c < kBlock; ++c) a[c] = Load16(band + c * stride + top);
  Block16 t[kBlock];
  for (int k = 0; k < 8; ++k) {
    t[2 * k] = Low8(a[2 * k], a[2 * k + 1]);
    t[2 * k + 1] = High8(a[2 * k], a[2 * k + 1]);
  }
  Block16 u[kBlock];
  for (int k = 0; k < 4; ++k) {
    u[4 * k] = Low16(t[4 * k], t[4 * k + 2]);
    u[4 * k + 1] = High16(t[4 * k], t[4 * k + 2]);
    u[4 * k + 2] = Low16(t[4 * k + 1], t[4 * k + 3]);
    u[4 * k + 3] = High16(t[4 * k + 1], t[4 * k + 3]);
  }
  Block16 v[kBlock];
  for (int m = 0; m < 2; ++m) {
    for (int j = 0; j < 4; ++j) {
      v[8 * m + 2 * j] = Low32(u[8 * m + j], u[8 * m + 4 + j]);
      v[8 * m + 2 * j + 1] = High32(u[8 * m + j], u[8 * m + 4 + j]);
    }
  }
  std::uint8_t* row = screen_left + static_cast<std::ptrdiff_t>(top) * kScreenWidth;
  for (int p = 0; p < 8; ++p) {
    const Block16 even = Low64(v[p], v[8 + p]);
    const Block16 odd = High64(v[p], v[8 + p]);
    if (2 * p >= rows) break;
    Store16(row + 2 * p * kScreenWidth, even);
    if (2 * p + 1 >= rows) break;
    Store16(row + (2 * p + 1) * kScreenWidth, odd);
  }
}

#if RIPPLE_HELD_WIDE_BLOCKS

constexpr std::int32_t kWideBlock = 64;

// StoreBlock for rows top .. top + 63 of the sixteen columns, all of them
// rows of the columns and all stored: the same interleavings, each on four
// blocks of sixteen rows at once, one to each 128-bit quarter.
__attribute__((target("avx512f,avx512bw"))) void StoreWideBlock(const std::uint8_t* band,
                                                                std::int32_t stride,
                                                                std::int32_t top,
                                                                std::uint8_t* screen_left) {
  __m512i a[kBlock];
  for (int c = 0; c < kBlock; ++c) a[c] = _mm512_loadu_si512(band + c * stride + top);
  __m512i t[kBlock];
  for (int k = 0; k < 8; ++k) {
    t[2 * k] = _mm512_unpacklo_epi8(a[2 * k], a[2 * k + 1]);
    t[2 * k + 1] = _mm512_unpackhi_epi8(a[2 * k], a[2 * k + 1]);
  }
  __m512i u[kBlock];
  for (int k = 0; k < 4; ++k) {
    u[4 * k] = _mm512_unpacklo_epi16(t[4 * k], t[4 * k + 2]);
    u[4 * k + 1] = _mm512_unpackhi_epi16(t[4 * k], t[4 * k + 2]);
    u[4 * k + 2] = _mm512_unpacklo_epi16(t[4 * k + 1], t[4 * k + 3]);
    u[4 * k + 3] = _mm512_unpackhi_epi16(t[4 * k + 1], t[4 * k + 3]);
  }
  __m512i v[kBlock];
  for (int m = 0; m < 2; ++m) {
    for (int j = 0; j < 4; ++j) {
      v[8 * m + 2 * j] = _mm512_unpacklo_epi32(u[8 * m + j], u[8 * m + 4 + j]);
      v[8 * m + 2 * j + 1] = _mm512_unpackhi_epi32(u[8 * m + j], u[8 * m + 4 + j]);
    }
  }
  std::uint8_t* row = screen_left + static_cast<std::ptrdiff_t>(top) * kScreenWidth;
  for (int p = 0; p < 8; ++p) {
    const __m512i even = _mm512_unpacklo_epi64(v[p], v[8 + p]);
    const __m512i odd = _mm512_unpackhi_epi64(v[p], v[8 + p]);
    std::uint8_t* pair = row + 2 * p * kScreenWidth;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pair), _mm512_castsi512_si128(even));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pair + kScreenWidth), _mm512_castsi512_si128(odd));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pair + 16 * kScreenWidth),
                     _mm512_extracti32x4_epi32(even, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pair + 17 * kScreenWidth),
                     _mm512_extracti32x4_epi32(odd, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pair + 32 * kScreenWidth),
                     _mm512_extracti32x4_epi32(even, 2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pair + 33 * kScreenWidth),
                     _mm512_extracti32x4_epi32(odd, 2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pair + 48 * kScreenWidth),
                     _mm512_extracti32x4_epi32(even, 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pair + 49 * kScreenWidth),
                     _mm512_extracti32x4_epi32(odd, 3));
  }
}

bool WideBlocksRun() {
  static const bool runs =
      __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
  return runs;
}

#endif

// Whole blocks of sixteen columns, with the last block of rows cut short;
// what is left of the columns byte by byte.
void StoreColumns(const std::uint8_t* band, std::int32_t stride, std::int32_t count,
                  std::int32_t rows, std::uint8_t* screen_left) {
#if RIPPLE_HELD_WIDE_BLOCKS
  const bool wide = WideBlocksRun();
#endif
  std::int32_t c = 0;
  for (; c + kBlock <= count; c += kBlock) {
    std::int32_t top = 0;
#if RIPPLE_HELD_WIDE_BLOCKS
    if (wide) {
      for (; top + kWideBlock <= rows; top += kWideBlock) {
        StoreWideBlock(band + static_cast<std::ptrdiff_t>(c) * stride, stride, top,
                       screen_left + c);
      }
    }
#endif
    for (; top < rows; top += kBlock) {
      StoreBlock(band + static_cast<std::ptrdiff_t>(c) * stride, stride, top,
                 std::min(kBlock, rows - top), screen_left + c);
    }
  }
  StoreBytes(band + static_cast<std::ptrdiff_t>(c) * stride, stride, count - c, 0, rows,
             screen_left + c);
}

#else

void StoreColumns(const std::uint8_t* band, std::int32_t stride, std::int32_t count,
                  std::int32_t rows, std::uint8_t* screen_left) {
  StoreBytes(band, stride, count, 0, rows, screen_left);
}

#endif

}  // namespace

HeldColumns::HeldColumns(ScreenState& screen, std::int32_t rows)
    : screen_(screen),
      rows_(std::clamp(rows, 0, kMaxLaneRows)),
      stride_((rows_ + kBlock - 1) / kBlock * kBlock) {
  // The rows past the last of each column are read with the last block,
  // though never stored: they are given a value once.
  for (std::int32_t c = 0; c < kBand; ++c) {
    std::uint8_t* column = &band_[static_cast<std::size_t>(c * stride_)];
    std::fill(column + rows_, column + stride_, std::uint8_t{0});
  }
}

std::uint8_t* HeldColumns::Column(std::int32_t x) {
  if (x != first_ + whole_ || whole_ == kBand || partial_rows_ != 0) {
    Release();
    first_ = x;
  }
  return &band_[static_cast<std::size_t>(whole_ * stride_)];
}

void HeldColumns::Stored(std::int32_t rows) {
  partial_rows_ = std::clamp(rows, partial_rows_, rows_);
  if (partial_rows_ < rows_) return;
  partial_rows_ = 0;
  if (++whole_ == kBand) Release();
}

void HeldColumns::Release() noexcept {
  std::uint8_t* left = &screen_.surface[static_cast<std::size_t>(first_)];
  if (whole_ > 0) StoreColumns(band_.data(), stride_, whole_, rows_, left);
  if (partial_rows_ > 0) {
    StoreBytes(&band_[static_cast<std::size_t>(whole_ * stride_)], stride_, 1, 0, partial_rows_,
               left + whole_);
  }
  first_ += whole_;
  whole_ = 0;
  partial_rows_ = 0;
}

}  // namespace ripple

#if RIPPLE_HELD_WIDE_BLOCKS && defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

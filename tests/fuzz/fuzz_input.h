#pragma once

// What every fuzz target shares: a reader that turns the fuzzer's bytes into
// arguments, and a check that stops the run where an invariant breaks.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

// A broken invariant is a crash for libFuzzer: it keeps the input and
// stops. Replayed under GoogleTest, the abort fails the test.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

// The checking loops that go over every pixel are not what is being
// explored: left out of the coverage feedback, they no longer cost most of
// each run.
#if defined(__clang__)
#define FUZZ_NOT_EXPLORED __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_NOT_EXPLORED
#endif

namespace ripple::fuzz {

// Reads the input front to back; past its end every read gives zeros, so a
// target never has to count bytes.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool Empty() const { return next_ == size_; }
  std::size_t Remaining() const { return size_ - next_; }

  std::uint8_t Byte() { return next_ < size_ ? data_[next_++] : 0; }

  std::uint16_t Word() {
    const std::uint16_t low = Byte();
    return static_cast<std::uint16_t>(low | (Byte() << 8));
  }

  std::int16_t Int16() { return static_cast<std::int16_t>(Word()); }

  // Up to `length` bytes, fewer at the end of the input.
  std::string_view Bytes(std::size_t length) {
    const std::size_t taken = length < Remaining() ? length : Remaining();
    const std::string_view bytes(reinterpret_cast<const char*>(data_ + next_), taken);
    next_ += taken;
    return bytes;
  }

  // A single-precision value: either any bit pattern at all (NaNs,
  // infinities, subnormals) or one of the values where the conversions and
  // the clipping change behaviour, moved by a few quarter steps so that
  // ties and neighbours come up often.
  float Float() {
    const std::uint8_t selector = Byte();
    if (selector < 0x50) {
      const std::uint32_t low = Word();
      const std::uint32_t bits = low | (static_cast<std::uint32_t>(Word()) << 16);
      float value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr float kEdges[] = {
        0.0f,           -1.0f,
        639.0f,         640.0f,
        479.0f,         480.0f,
        258.5f,         32767.0f,
        32768.0f,       -32768.0f,
        -32769.0f,      65535.0f,
        65536.0f,       2147483520.0f,
        2147483648.0f,  -2147483648.0f,
        -2147483904.0f, 1e30f,
        -1e30f,         kInfinity,
        -kInfinity,     std::numeric_limits<float>::quiet_NaN(),
        16777216.0f,
    };
    const float edge = kEdges[selector % (sizeof kEdges / sizeof kEdges[0])];
    const int quarters = static_cast<int>(Byte()) - 128;
    return edge + static_cast<float>(quarters) * 0.25f;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
};

}  // namespace ripple::fuzz

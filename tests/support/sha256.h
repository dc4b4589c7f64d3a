#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ripple::testing {

// SHA-256 (FIPS 180-4), fed in pieces: enough to fingerprint tables of
// numbers in a test without a library.
class Sha256 {
 public:
  Sha256();
  void Add(const void* data, std::size_t size);
  template <typename T>
  void AddValue(const T& value) {
    Add(&value, sizeof value);
  }
  // The digest of everything added; the hash is finished by it.
  std::array<std::uint8_t, 32> Finish();
  // The digest as 64 lower-case hexadecimal digits.
  std::string FinishHex();

 private:
  void Compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_bytes_ = 0;
};

}  // namespace ripple::testing

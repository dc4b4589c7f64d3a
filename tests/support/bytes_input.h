#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "services/console.h"

namespace ripple::fuzz {

// Redirected standard input made of some of the fuzzer's bytes; they stay
// the fuzzer's, so the input holds only a view of them.
class BytesInput : public ByteInput {
 public:
  explicit BytesInput(std::string_view bytes) : bytes_(bytes) {}
  std::optional<std::uint8_t> ReadByte() override {
    if (next_ == bytes_.size()) return std::nullopt;
    return static_cast<std::uint8_t>(bytes_[next_++]);
  }
  // How many bytes have been read.
  std::size_t read() const { return next_; }

 private:
  std::string_view bytes_;
  std::size_t next_ = 0;
};

}  // namespace ripple::fuzz

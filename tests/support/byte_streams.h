#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/console.h"

namespace ripple::testing {

// Redirected standard input made of the given bytes: the tests', or some
// of a fuzzer's, kept as a copy of their own.
class BytesInput : public ByteInput {
 public:
  explicit BytesInput(std::string_view bytes) : bytes_(bytes) {}
  std::optional<std::uint8_t> ReadByte() override {
    if (next_ == bytes_.size()) return std::nullopt;
    return static_cast<std::uint8_t>(bytes_[next_++]);
  }
  // How many bytes have been read.
  std::size_t reads() const { return next_; }

 private:
  std::string bytes_;
  std::size_t next_ = 0;
};

// Redirected standard output into a string.
class StringOutput : public ByteOutput {
 public:
  void Write(std::string_view bytes) override { text_.append(bytes); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace ripple::testing

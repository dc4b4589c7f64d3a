#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ripple {

// Standard input when it was redirected from a file or a pipe at start:
// each poll of the keyboard reads one byte from it, waiting if need be.
class ByteInput {
 public:
  virtual ~ByteInput() = default;
  // The next byte, or nothing at the end of the input.
  virtual std::optional<std::uint8_t> ReadByte() = 0;
};

// Standard output when it was redirected at start: printed text goes there
// instead of onto the screen. A failed write is the writer's to absorb.
class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  virtual void Write(std::string_view bytes) = 0;
};

}  // namespace ripple

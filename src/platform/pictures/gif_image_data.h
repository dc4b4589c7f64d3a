#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ripple {

// The LZW coder of a GIF frame whose pixels are colour indices of four bits
// (a table of sixteen colours). It codes exactly as giflib does, greedy
// longest match with a clear code when the twelve-bit table is full, so a
// frame's bytes are the ones giflib would write; it is its own because a
// dictionary of sixteen children a code is a plain array lookup a pixel,
// where giflib hashes every pixel into a shared table.
class GifImageData {
 public:
  GifImageData();

  // Appends the frame's image data to `out`: the minimum code size, the
  // codes in sub-blocks of at most 255 bytes, and the block terminator.
  // `indices` are `count` pixels (at least one), each below sixteen.
  void Append(const std::uint8_t* indices, std::size_t count, std::vector<std::uint8_t>& out);

 private:
  static constexpr int kCodes = 4096;
  // children_[pixel * 4096 + code]: the code of the string `code` followed
  // by `pixel`, or 0 for none yet (no string is coded 0 but the pixel 0
  // itself, which is nobody's child).
  std::unique_ptr<std::uint16_t[]> children_;
  // run_of_[code]: for a string of one colour repeated, its length times
  // sixteen plus the colour; else 0.
  std::unique_ptr<std::uint16_t[]> run_of_;
  // runs_[colour * 4096 + n]: the code of the colour repeated n times, for
  // n up to the longest made since the last clear.
  std::unique_ptr<std::uint16_t[]> runs_;
  std::vector<std::uint16_t> emitted_;  // the codes, before they are packed
  std::vector<std::uint8_t> codes_;     // the packed codes, before the sub-blocks
};

}  // namespace ripple

#include "platform/pictures/gif_image_data.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace ripple {

namespace {

constexpr int kPixelBits = 4;
constexpr int kChildren = 1 << kPixelBits;
constexpr int kClearCode = kChildren;
constexpr int kEndCode = kClearCode + 1;
constexpr int kFirstFreeCode = kEndCode + 1;
// The decoder's table holds 4096 codes; giflib clears once the next code
// would be the last of them, and so does this coder, so that its bytes are
// giflib's.
constexpr int kLastCode = 4095;
constexpr std::size_t kBlockBytes = 255;

// Codes are packed from the least significant bit up; whole 32-bit words
// are stored as they fill, so the inner loop writes memory once every few
// codes.
class CodeStream {
 public:
  explicit CodeStream(std::uint8_t* out) : start_(out), out_(out) {}

  // Puts `code` in the current width, then widens the codes once the next
  // code to be made no longer fits, which the decoder, a code behind, does
  // at the same point.
  void Put(int code, int next_code) {
    bits_ |= static_cast<std::uint64_t>(code) << filled_;
    filled_ += width_;
    if (filled_ >= 32) {
      const auto word = static_cast<std::uint32_t>(bits_);
      const std::uint8_t bytes[4] = {
          static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
          static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
      std::memcpy(out_, bytes, 4);
      out_ += 4;
      bits_ >>= 32;
      filled_ -= 32;
    }
    if (next_code >= limit_) {
      ++width_;
      limit_ <<= 1;
    }
  }

  void Restart() {
    width_ = kPixelBits + 1;
    limit_ = 1 << width_;
  }

  // The bytes written, the last partial one included.
  std::size_t Finish() {
    for (; filled_ > 0; filled_ -= 8) {
      *out_++ = static_cast<std::uint8_t>(bits_);
      bits_ >>= 8;
    }
    return static_cast<std::size_t>(out_ - start_);
  }

 private:
  std::uint8_t* start_;
  std::uint8_t* out_;
  std::uint64_t bits_ = 0;
  int filled_ = 0;
  int width_ = kPixelBits + 1;
  int limit_ = 1 << (kPixelBits + 1);
};

// How many pixels from `from` on, at most `left`, are `colour`: eight at a
// time while they last.
std::size_t RunLength(const std::uint8_t* from, std::size_t left, int colour) {
  const std::uint64_t all = 0x0101010101010101ull * static_cast<std::uint8_t>(colour);
  std::size_t length = 0;
  while (length + 8 <= left) {
    std::uint64_t word = 0;
    std::memcpy(&word, from + length, 8);
    const std::uint64_t differ = word ^ all;
    if (differ != 0) return length + static_cast<std::size_t>(std::countr_zero(differ) / 8);
    length += 8;
  }
  while (length < left && from[length] == colour) ++length;
  return length;
}

}  // namespace

GifImageData::GifImageData()
    : children_(new std::uint16_t[static_cast<std::size_t>(kChildren) * kCodes]),
      run_of_(new std::uint16_t[kCodes]),
      runs_(new std::uint16_t[static_cast<std::size_t>(kChildren) * kCodes + 1]) {}

// The children of a code are kept by pixel, each pixel's table of 4096
// codes apart: the strings of a stretch of picture grow by the few colours
// found there, whose tables then stay in the processor's first cache, and
// the lookup that chains one pixel to the next is one load and one add.
// Every table is cleared with the dictionary, so that a new code needs no
// clearing of its own.
//
// A run of one colour is taken whole: the strings of a colour repeated are
// made one longer at a time, so every length up to the longest made so far
// is in the dictionary, and a run is coded by jumping to the longest that
// fits instead of looking up each pixel; the codes and the dictionary come
// out as the pixel by pixel loop makes them.
void GifImageData::Append(const std::uint8_t* indices, std::size_t count,
                          std::vector<std::uint8_t>& out) {
  // The codes in order, a clear code after the code that filled the
  // dictionary; their widths follow from their order, so they are packed
  // into bits at the end.
  emitted_.resize(count + count / 64 + 16);
  std::uint16_t* emitted = emitted_.data();
  std::size_t emitted_count = 0;
  std::uint16_t* children = children_.get();
  std::uint16_t* run_of = run_of_.get();
  std::uint16_t* runs = runs_.get();
  int longest_run[kChildren + 1];  // and a spare entry
  const auto clear = [&] {
    std::memset(children, 0, sizeof(std::uint16_t) * kChildren * kCodes);
    for (int colour = 0; colour < kChildren; ++colour) {
      run_of[colour] = static_cast<std::uint16_t>(1 << kPixelBits | colour);
      longest_run[colour] = 1;
      runs[colour * kCodes + 1] = static_cast<std::uint16_t>(colour);
    }
  };
  int next_code = kFirstFreeCode;
  // Puts `current`, the longest string found, and makes it followed by
  // `pixel` the next code, or clears the dictionary when it is full.
  const auto put_and_add = [&](int current, int pixel) {
    emitted[emitted_count++] = static_cast<std::uint16_t>(current);
    if (next_code >= kLastCode) {
      emitted[emitted_count++] = kClearCode;
      next_code = kFirstFreeCode;
      clear();
      return;
    }
    const auto code = static_cast<std::uint16_t>(next_code);
    children[pixel * kCodes + current] = code;
    const int run = run_of[current];
    if (run != 0 && (run & (kChildren - 1)) == pixel) {
      const int length = (run >> kPixelBits) + 1;
      run_of[code] = static_cast<std::uint16_t>(length << kPixelBits | pixel);
      runs[pixel * kCodes + length] = code;
      longest_run[pixel] = length;
    } else {
      run_of[code] = 0;
    }
    ++next_code;
  };

  clear();
  int current = indices[0];
  std::size_t at = 1;
  for (;;) {
    // `current` is the one pixel before `at`, the start of a string.
    if (at + 8 <= count && RunLength(indices + at, 8, current) == 8) {
      const int colour = current;
      int length = 1;
      std::size_t left = RunLength(indices + at, count - at, colour);
      while (left > 0) {
        const auto room = static_cast<std::size_t>(longest_run[colour] - length);
        if (left <= room) {
          length += static_cast<int>(left);
          at += left;
          current = runs[colour * kCodes + length];
          break;
        }
        at += room + 1;
        left -= room + 1;
        put_and_add(runs[colour * kCodes + longest_run[colour]], colour);
        current = colour;
        length = 1;
      }
    }
    // Pixel by pixel, the codes only listed, so that the end of a string
    // (in dithered parts of the picture, every few pixels) costs a few
    // stores and no packing. The loop leaves for a full dictionary, for a
    // run of eight pixels after a new string begins, and for the last
    // eight pixels of the frame.
    bool run_ahead = false;
    while (at + 8 < count) {
      const int pixel = indices[at];
      const std::size_t slot =
          static_cast<std::size_t>(pixel) * kCodes + static_cast<std::size_t>(current);
      const int child = children[slot];
      const bool miss = child == 0;
      if (miss && next_code >= kLastCode) break;
      emitted[emitted_count] = static_cast<std::uint16_t>(current);
      emitted_count += miss ? 1 : 0;
      children[slot] = static_cast<std::uint16_t>(miss ? next_code : child);
      const int run = run_of[current];
      const bool grows = miss && run != 0 && (run & (kChildren - 1)) == pixel;
      const int length = (run >> kPixelBits) + 1;
      run_of[next_code] = static_cast<std::uint16_t>(grows ? length << kPixelBits | pixel : 0);
      // Where no run grows, the stores go to the spare entries past the end.
      runs[grows ? pixel * kCodes + length : kChildren * kCodes] =
          static_cast<std::uint16_t>(next_code);
      longest_run[grows ? pixel : kChildren] = length;
      next_code += miss ? 1 : 0;
      current = miss ? pixel : child;
      ++at;
      std::uint64_t ahead = 0;
      std::memcpy(&ahead, indices + at, 8);
      run_ahead = miss && ahead == 0x0101010101010101ull * static_cast<std::uint8_t>(pixel);
      if (run_ahead) break;
    }
    if (run_ahead) continue;
    while (at < count) {
      const int child = children[indices[at] * kCodes + current];
      if (child == 0) break;
      current = child;
      ++at;
    }
    if (at == count) break;
    const int pixel = indices[at++];
    put_and_add(current, pixel);
    current = pixel;
  }

  // A code's width is that of the next code to be made when it is put.
  codes_.resize(emitted_count * 3 / 2 + 16);
  CodeStream stream(codes_.data());
  next_code = kFirstFreeCode;
  stream.Put(kClearCode, next_code);
  for (std::size_t k = 0; k < emitted_count; ++k) {
    stream.Put(emitted[k], next_code);
    if (k + 1 < emitted_count && emitted[k + 1] == kClearCode) {
      stream.Put(kClearCode, next_code);
      stream.Restart();
      next_code = kFirstFreeCode;
      ++k;
    } else {
      ++next_code;
    }
  }
  stream.Put(current, next_code);
  stream.Put(kEndCode, next_code);
  const std::size_t length = stream.Finish();

  out.reserve(out.size() + length + length / kBlockBytes + 3);
  out.push_back(kPixelBits);
  for (std::size_t from = 0; from < length; from += kBlockBytes) {
    const std::size_t block = std::min(kBlockBytes, length - from);
    out.push_back(static_cast<std::uint8_t>(block));
    out.insert(out.end(), codes_.begin() + static_cast<std::ptrdiff_t>(from),
               codes_.begin() + static_cast<std::ptrdiff_t>(from + block));
  }
  out.push_back(0);
}

}  // namespace ripple

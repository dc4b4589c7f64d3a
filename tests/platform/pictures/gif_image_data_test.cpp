// The frame coder against giflib's own compressor, byte for byte, and the
// frames it codes read back by giflib's decoder to the same pixels.
#include "platform/pictures/gif_image_data.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "reference_images.h"

namespace ripple::testing {
namespace {

struct Memory {
  std::vector<std::uint8_t> bytes;
  std::size_t read = 0;
  static int Write(GifFileType* gif, const GifByteType* data, int length) {
    auto& to = static_cast<Memory*>(gif->UserData)->bytes;
    to.insert(to.end(), data, data + length);
    return length;
  }
  static int Read(GifFileType* gif, GifByteType* data, int length) {
    auto* from = static_cast<Memory*>(gif->UserData);
    const int left = static_cast<int>(from->bytes.size() - from->read);
    const int taken = std::min(length, left);
    std::copy_n(from->bytes.begin() + static_cast<std::ptrdiff_t>(from->read), taken, data);
    from->read += static_cast<std::size_t>(taken);
    return taken;
  }
};

std::vector<GifColorType> Greys() {
  std::vector<GifColorType> colours;
  for (int k = 0; k < 16; ++k) {
    const auto v = static_cast<GifByteType>(k * 17);
    colours.push_back(GifColorType{v, v, v});
  }
  return colours;
}

// A GIF of one image of `width` x `height`, up to its image data, which
// giflib compresses itself when `pixels` are given.
constexpr std::size_t kHeaderBytes = 13 + 48 + 10;  // header, colour table, image descriptor

std::vector<std::uint8_t> GiflibGif(int width, int height,
                                    const std::vector<std::uint8_t>* pixels) {
  Memory memory;
  int code = 0;
  GifFileType* gif = EGifOpen(&memory, Memory::Write, &code);
  EXPECT_NE(gif, nullptr);
  std::vector<GifColorType> colours = Greys();
  ColorMapObject* map = GifMakeMapObject(16, colours.data());
  EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map), GIF_OK);
  EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr), GIF_OK);
  for (int y = 0; pixels != nullptr && y < height; ++y) {
    std::vector<GifPixelType> line(pixels->begin() + static_cast<std::ptrdiff_t>(y) * width,
                                   pixels->begin() + static_cast<std::ptrdiff_t>(y + 1) * width);
    EXPECT_EQ(EGifPutLine(gif, line.data(), width), GIF_OK);
  }
  EGifCloseFile(gif, &code);
  GifFreeMapObject(map);
  if (pixels == nullptr) memory.bytes.resize(kHeaderBytes);
  return memory.bytes;
}

// The pixels giflib's decoder reads from a GIF, or nothing if it refuses it.
std::vector<std::uint8_t> GiflibDecoded(std::vector<std::uint8_t> file) {
  Memory memory{std::move(file)};
  int code = 0;
  GifFileType* gif = DGifOpen(&memory, Memory::Read, &code);
  if (gif == nullptr) return {};
  std::vector<std::uint8_t> pixels;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
    const SavedImage& image = gif->SavedImages[0];
    pixels.assign(image.RasterBits,
                  image.RasterBits + static_cast<std::size_t>(image.ImageDesc.Width) *
                                         static_cast<std::size_t>(image.ImageDesc.Height));
  }
  DGifCloseFile(gif, &code);
  return pixels;
}

struct Case {
  std::string name;
  int width, height;
  std::vector<std::uint8_t> pixels;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  cases.push_back({"one pixel", 1, 1, {9}});
  cases.push_back({"one colour over the screen: ever longer strings", 640, 480,
                   std::vector<std::uint8_t>(640 * 480, 15)});
  // Noise fills the table again and again, so the clear codes, the widths
  // they restart and the pixel after a clear all show.
  std::uint32_t state = 12345;
  for (const int colours : {2, 16}) {
    std::vector<std::uint8_t> noise(200 * 150);
    for (std::uint8_t& p : noise) {
      state = state * 1664525u + 1013904223u;
      p = static_cast<std::uint8_t>((state >> 24) % colours);
    }
    cases.push_back({"noise in " + std::to_string(colours) + " colours", 200, 150, noise});
  }
  // Runs of every length between stretches of noise: runs that outgrow
  // the longest string of their colour, end inside it, start in the middle
  // of a string, and meet a full dictionary.
  std::vector<std::uint8_t> runs;
  while (runs.size() < 200 * 500) {
    state = state * 1664525u + 1013904223u;
    const auto colour = static_cast<std::uint8_t>((state >> 28) % 3);
    const std::size_t length = 1 + (state >> 8) % 900;
    runs.insert(runs.end(), length, colour);
    for (std::size_t k = (state >> 4) % 40; k > 0; --k) {
      state = state * 1664525u + 1013904223u;
      runs.push_back(static_cast<std::uint8_t>((state >> 24) % 16));
    }
  }
  runs.resize(200 * 500);
  cases.push_back({"runs between noise", 200, 500, runs});
  // The widths change at 32, 64 ... 2048 codes: a few hundred pixels of
  // stripes end within a few codes of each.
  for (const int length : {31, 62, 63, 64, 65, 300, 301}) {
    std::vector<std::uint8_t> stripes(static_cast<std::size_t>(length));
    for (int k = 0; k < length; ++k) stripes[static_cast<std::size_t>(k)] = k % 3 == 0 ? 1 : 2;
    cases.push_back({"stripes of " + std::to_string(length), length, 1, stripes});
  }
  for (const int image : {0, 1, 7, 16}) {
    const std::string name = (image < 10 ? "/image-0" : "/image-") + std::to_string(image) + ".png";
    const auto png = ReadIndexedPng(ReferenceFolder() + name);
    EXPECT_TRUE(png.has_value()) << name;
    if (png) cases.push_back({"reference" + name, png->width, png->height, png->indices});
  }
  return cases;
}

TEST(GifImageData, CodesEveryFrameAsGiflibDoesAndGiflibReadsItBack) {
  GifImageData coder;  // one coder for every case, as a worker keeps one
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> giflib = GiflibGif(c.width, c.height, &c.pixels);
    std::vector<std::uint8_t> ours = GiflibGif(c.width, c.height, nullptr);
    coder.Append(c.pixels.data(), c.pixels.size(), ours);
    ours.push_back(0x3B);  // the trailer
    ASSERT_EQ(ours.size(), giflib.size());
    EXPECT_TRUE(ours == giflib);
    EXPECT_TRUE(GiflibDecoded(ours) == c.pixels);
  }
}

}  // namespace
}  // namespace ripple::testing

// The comparison of recordings by what they show: pictures whose bytes
// differ only by how they were compressed are the same, and a single pixel,
// a missing picture or a frame's delay is a difference.
#include "recording_pixels.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace ripple::testing {
namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 6;
constexpr std::array<std::uint8_t, 12> kGreys = {0x3f, 0x3f, 0x3f, 0x80, 0x80, 0x80,
                                                 0xc0, 0xc0, 0xc0, 0xff, 0xff, 0xff};

// A small picture of four greys, as palette indices.
std::vector<std::uint8_t> Picture(int seed) {
  std::vector<std::uint8_t> indices(kWidth * kHeight);
  for (int k = 0; k < kWidth * kHeight; ++k) indices[k] = static_cast<std::uint8_t>((k + seed) % 4);
  return indices;
}

enum class Stored { kPalette, kRgbFast };

// The same pixels stored two ways: a palette compressed as libpng likes,
// or 24-bit colour compressed quickly; the files share few bytes.
void WritePng(const std::string& path, const std::vector<std::uint8_t>& indices, Stored stored) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  if (stored == Stored::kPalette) {
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 4;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, indices.data(), 0, kGreys.data()));
  } else {
    image.format = PNG_FORMAT_RGB;
    image.flags = PNG_IMAGE_FLAG_FAST;
    std::vector<std::uint8_t> rgb;
    for (const std::uint8_t index : indices) {
      rgb.insert(rgb.end(), &kGreys[3 * index], &kGreys[3 * index] + 3);
    }
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr));
  }
}

std::vector<char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Two folders: the first holds three palette pictures, the second what
// the case makes of them, stored as 24-bit colour.
struct FolderCase {
  const char* name;
  void (*change)(std::vector<std::vector<std::uint8_t>>& pictures);
  bool drop_last;
  const char* expected;  // empty: the same pictures
};

TEST(RecordingPixels, FoldersOfPngFilesAreComparedByTheirPixels) {
  const FolderCase cases[] = {
      {"the same pixels, other bytes", [](auto&) {}, false, ""},
      {"one pixel", [](auto& pictures) { pictures[1][2 * kWidth + 3] ^= 1; }, false,
       "0001.png: pixel (3, 2) is "},
      {"a picture missing", [](auto&) {}, true, "0002.png: only in "},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string one = folder / "one";
    const std::string other = folder / "other";
    std::filesystem::create_directory(one);
    std::filesystem::create_directory(other);
    std::vector<std::vector<std::uint8_t>> pictures = {Picture(0), Picture(1), Picture(2)};
    for (std::size_t k = 0; k < pictures.size(); ++k) {
      WritePng(one + "/000" + std::to_string(k) + ".png", pictures[k], Stored::kPalette);
    }
    c.change(pictures);
    for (std::size_t k = 0; k + (c.drop_last ? 1 : 0) < pictures.size(); ++k) {
      WritePng(other + "/000" + std::to_string(k) + ".png", pictures[k], Stored::kRgbFast);
    }
    ASSERT_NE(Bytes(one + "/0000.png"), Bytes(other + "/0000.png")) << "not another compression";
    const std::string difference = RecordingPixelDifference(one, other);
    if (*c.expected == '\0') {
      EXPECT_EQ(difference, "");
    } else {
      EXPECT_EQ(difference.rfind(c.expected, 0), 0u) << difference;
      EXPECT_EQ(RecordingPixelDifference(other, one).empty(), false) << "either way round";
    }
    // And picture by picture.
    EXPECT_EQ(RecordingPixelDifference(one + "/0001.png", other + "/0001.png").empty(),
              std::string(c.expected).rfind("0001.png", 0) != 0);
  }
}

// An animated GIF of the given frames; `reversed` stores the colour table
// backwards, so that every index and every compressed byte changes while
// the colours shown stay.
void WriteGif(const std::string& path, const std::vector<std::vector<std::uint8_t>>& frames,
              bool reversed, int delay_cs) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ASSERT_NE(gif, nullptr);
  GifColorType colours[4];
  for (int c = 0; c < 4; ++c) {
    const int from = reversed ? 3 - c : c;
    colours[c] = {kGreys[3 * from], kGreys[3 * from + 1], kGreys[3 * from + 2]};
  }
  ColorMapObject* map = GifMakeMapObject(4, colours);
  ASSERT_EQ(EGifPutScreenDesc(gif, kWidth, kHeight, 2, 0, map), GIF_OK);
  for (const std::vector<std::uint8_t>& indices : frames) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delay_cs;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), GIF_OK);
    ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr), GIF_OK);
    for (int y = 0; y < kHeight; ++y) {
      std::vector<GifPixelType> row(indices.begin() + y * kWidth,
                                    indices.begin() + (y + 1) * kWidth);
      if (reversed) {
        for (GifPixelType& index : row) index = static_cast<GifPixelType>(3 - index);
      }
      ASSERT_EQ(EGifPutLine(gif, row.data(), kWidth), GIF_OK);
    }
  }
  GifFreeMapObject(map);
  ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

TEST(RecordingPixels, AnimatedGifsAreComparedFrameByFrameAsShown) {
  TempFolder folder;
  const std::vector<std::vector<std::uint8_t>> frames = {Picture(0), Picture(1)};
  WriteGif(folder / "one.gif", frames, false, 7);
  WriteGif(folder / "same.gif", frames, true, 7);
  ASSERT_NE(Bytes(folder / "one.gif"), Bytes(folder / "same.gif"));
  EXPECT_EQ(RecordingPixelDifference(folder / "one.gif", folder / "same.gif"), "");

  std::vector<std::vector<std::uint8_t>> changed = frames;
  changed[1][kWidth * kHeight - 1] ^= 2;
  WriteGif(folder / "pixel.gif", changed, true, 7);
  EXPECT_EQ(RecordingPixelDifference(folder / "one.gif", folder / "pixel.gif")
                .rfind("frame 1: pixel (7, 5) is ", 0),
            0u);
  WriteGif(folder / "slower.gif", frames, false, 8);
  EXPECT_EQ(RecordingPixelDifference(folder / "one.gif", folder / "slower.gif"),
            "frame 0: shown for 7 against 8 hundredths of a second");
  WriteGif(folder / "shorter.gif", {frames[0]}, false, 7);
  EXPECT_EQ(RecordingPixelDifference(folder / "one.gif", folder / "shorter.gif"),
            "2 frames against 1");
}

}  // namespace
}  // namespace ripple::testing

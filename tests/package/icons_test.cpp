// The icons the build draws: each at its size, and each pixel the area
// average of the square of image 4 around the source, exactly as the
// recorder keeps that image.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLargest = 256;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  int At(int x, int y, int channel) const {
    return rgb[(static_cast<std::size_t>(y) * width + x) * 3 + channel];
  }
};

std::optional<Picture> ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  Picture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
    return std::nullopt;
  }
  return picture;
}

fs::path IconPath(int side) {
  const std::string size = std::to_string(side) + "x" + std::to_string(side);
  return fs::path(RIPPLE_ICON_FOLDER) / size / "apps" / (std::string(RIPPLE_APP_ID) + ".png");
}

// Image 4 as the recorder writes it, from a headless run of the program.
std::optional<Picture> RecordImageFour(const fs::path& folder) {
  const int status = ripple::testing::RunProgramWith(
      {"--display=headless", "--keys=A A A A <Esc>", "--record=" + folder.string()});
  if (status != 0) return std::nullopt;
  return ReadPng(folder / "0004.png");
}

class IconsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "ripple-icons-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    const fs::path folder = pattern;
    if (const auto shown = RecordImageFour(folder)) {
      // The source lies near the top left corner, so the square around it
      // is pushed against both edges.
      largest_ = new Picture{kLargest, kLargest, {}};
      for (int y = 0; y < kLargest; ++y) {
        for (int x = 0; x < kLargest; ++x) {
          for (int c = 0; c < 3; ++c) largest_->rgb.push_back(shown->At(x, y, c));
        }
      }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  static void TearDownTestSuite() {
    delete largest_;
    largest_ = nullptr;
  }

  void SetUp() override { ASSERT_NE(largest_, nullptr) << "cannot record image 4"; }

  static Picture* largest_;
};

Picture* IconsTest::largest_ = nullptr;

// The area average worked out the slow and obvious way: the overlap of the
// icon pixel's square with each screen pixel, in screen pixels, as a
// double.
double CoveredMean(const Picture& shown, int side, int x, int y, int channel) {
  const double scale = static_cast<double>(kLargest) / side;
  const double left = x * scale, right = (x + 1) * scale;
  const double top = y * scale, bottom = (y + 1) * scale;
  double sum = 0;
  for (int sy = static_cast<int>(top); sy < kLargest && sy < bottom; ++sy) {
    const double height = std::min<double>(sy + 1, bottom) - std::max<double>(sy, top);
    for (int sx = static_cast<int>(left); sx < kLargest && sx < right; ++sx) {
      const double width = std::min<double>(sx + 1, right) - std::max<double>(sx, left);
      sum += width * height * shown.At(sx, sy, channel);
    }
  }
  return sum / (scale * scale);
}

// Every size against that reference, the fractional cover of 48 included,
// and at 256 the screen's square itself: the nearest whole level to it,
// either way where the reference lies so near a half that its own rounding
// errors could tip it.
TEST_F(IconsTest, EachPixelIsTheMeanOfTheScreenPixelsItCovers) {
  for (const int side : {16, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(side);
    const auto icon = ReadPng(IconPath(side));
    ASSERT_TRUE(icon.has_value()) << IconPath(side);
    ASSERT_EQ(icon->width, side);
    ASSERT_EQ(icon->height, side);
    int wrong = 0;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        for (int c = 0; c < 3; ++c) {
          const double mean = CoveredMean(*largest_, side, x, y, c);
          const double off = std::abs(icon->At(x, y, c) - mean);
          const bool near_half = std::abs(mean - std::floor(mean) - 0.5) < 1e-9;
          if (!(off < 0.5 - 1e-9 || (near_half && off < 0.5 + 1e-9))) ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace

// Makes the program's icons from its own picture: the core draws image 4,
// exactly as the program shows it, and a 256x256 square of it around the
// source (the rings above, the cross-section below) is what every icon
// shows. Each icon pixel is the mean of the screen pixels it covers,
// weighted by how much of each it covers, so that thin rings blend into the
// grey they average to instead of flickering in and out as they would with
// sampling; at 256 that is the square itself.
//
//   make_icons FOLDER NAME SIDE...   writes FOLDER/<SIDE>x<SIDE>/apps/NAME.png
//                                    for each SIDE from 1 to 512
//   make_icons --web FOLDER SIDE...  writes FOLDER/icon-<SIDE>.png for each
//                                    SIDE, in grey levels only, for the web
//                                    page's favicon and manifest
//   make_icons --source FILE SIDE    writes the icon of that side as the C++
//                                    source of the window's icon
//
// Past 256 the square is enlarged by the same weighting: at 512 each of its
// pixels becomes a block of two by two.

#include <png.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "display/machine.h"
#include "display/run_display.h"
#include "services/keyboard.h"
#include "services/numeric.h"
#include "services/presenter.h"
#include "services/screen.h"

namespace {

constexpr int kIconImage = 4;
constexpr int kCropSide = 256;
constexpr int kLargestSide = 512;

// A square picture, 8-bit RGB, row by row.
struct Square {
  int side = 0;
  std::vector<std::uint8_t> rgb;
};

// Types A at every wait until image `kIconImage` is on the screen, keeps
// the screen as each image ends, and then lets the input run out.
class IconDrawing : public ripple::KeySource, public ripple::Presenter {
 public:
  bool KeyAvailable() override { return !buffer_.Empty(); }
  ripple::KeyPair ReadKey() override { return buffer_.Pop(); }
  bool InputEnded() override { return images_ended_ > kIconImage; }
  void WaitForKey() override {
    if (images_ended_ <= kIconImage) buffer_.Push(ripple::KeyPair{'A', 0x1E});
  }

  bool OpenGraphicsMode() override { return true; }
  void ColumnDrawn(const ripple::ScreenState&, std::int32_t) override {}
  void ImageEnded(const ripple::ScreenState& screen) override {
    if (images_ended_++ == kIconImage) shown_ = std::make_unique<ripple::ScreenState>(screen);
  }
  void RestoreTextMode(const ripple::ScreenState&) override {}

  const ripple::ScreenState* shown() const { return shown_.get(); }

 private:
  ripple::KeyBuffer buffer_;
  int images_ended_ = 0;
  std::unique_ptr<ripple::ScreenState> shown_;
};

// The shown colours of the square, as far round the source as the screen
// edges allow.
Square CropAroundSource(const ripple::ScreenState& screen, int source_x, int source_y) {
  const int left = std::clamp(source_x - kCropSide / 2, 0, ripple::kScreenWidth - kCropSide);
  const int top = std::clamp(source_y - kCropSide / 2, 0, ripple::kScreenHeight - kCropSide);
  Square crop{kCropSide, {}};
  crop.rgb.reserve(static_cast<std::size_t>(kCropSide) * kCropSide * 3);
  for (int y = top; y < top + kCropSide; ++y) {
    for (int x = left; x < left + kCropSide; ++x) {
      const ripple::Rgb8 shown = ripple::ToRgb8(ripple::ShownEntryAt(screen, x, y));
      crop.rgb.insert(crop.rgb.end(), {shown.red, shown.green, shown.blue});
    }
  }
  return crop;
}

// Length shared by source pixel `s` and icon pixel `d` along one axis, in
// units of 1/(from * to) of the side: source pixel s spans [s * to,
// (s + 1) * to), icon pixel d spans [d * from, (d + 1) * from).
std::int64_t Overlap(int s, int d, int from, int to) {
  const std::int64_t low = std::max<std::int64_t>(std::int64_t{s} * to, std::int64_t{d} * from);
  const std::int64_t high =
      std::min<std::int64_t>(std::int64_t{s + 1} * to, std::int64_t{d + 1} * from);
  return std::max<std::int64_t>(high - low, 0);
}

// Area average down to `side`, in exact integers, rounded to nearest: each
// icon pixel's weights add up to from * from.
Square AreaAverage(const Square& source, int side) {
  const int from = source.side;
  Square icon{side, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side * 3)};
  const std::int64_t total = std::int64_t{from} * from;
  for (int dy = 0; dy < side; ++dy) {
    const int first_y = dy * from / side;
    const int last_y = ((dy + 1) * from - 1) / side;
    for (int dx = 0; dx < side; ++dx) {
      const int first_x = dx * from / side;
      const int last_x = ((dx + 1) * from - 1) / side;
      std::array<std::int64_t, 3> sum{};
      for (int sy = first_y; sy <= last_y; ++sy) {
        const std::int64_t wy = Overlap(sy, dy, from, side);
        for (int sx = first_x; sx <= last_x; ++sx) {
          const std::int64_t weight = wy * Overlap(sx, dx, from, side);
          const std::uint8_t* pixel = &source.rgb[(static_cast<std::size_t>(sy) * from + sx) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += weight * pixel[c];
        }
      }
      std::uint8_t* out = &icon.rgb[(static_cast<std::size_t>(dy) * side + dx) * 3];
      for (int c = 0; c < 3; ++c)
        out[c] = static_cast<std::uint8_t>((2 * sum[c] + total) / (2 * total));
    }
  }
  return icon;
}

// The icon as RGB, or with `grey` as one grey level a pixel: the picture
// has only greys, and a third of the samples makes a third of the download.
bool WritePng(const Square& icon, const std::filesystem::path& path, bool grey = false) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(icon.side);
  image.height = static_cast<png_uint_32>(icon.side);
  image.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
  std::vector<std::uint8_t> levels;
  if (grey) {
    levels.reserve(icon.rgb.size() / 3);
    for (std::size_t at = 0; at < icon.rgb.size(); at += 3) levels.push_back(icon.rgb[at]);
  }
  const std::uint8_t* samples = grey ? levels.data() : icon.rgb.data();
  if (png_image_write_to_file(&image, path.string().c_str(), 0, samples, 0, nullptr) == 0) {
    std::cerr << "make_icons: " << path.string() << ": " << image.message << '\n';
    return false;
  }
  return true;
}

// The icon's pixels as the definitions window_icon.h declares.
bool WriteSource(const Square& icon, const std::filesystem::path& path) {
  std::ofstream out(path);
  out << "// Drawn by tools/make_icons at build time; not to be edited.\n"
      << "#include \"platform/window/window_icon.h\"\n\n"
      << "namespace ripple {\n\n"
      << "const int kWindowIconSide = " << icon.side << ";\n"
      << "const std::uint8_t kWindowIconRgb[] = {";
  for (std::size_t at = 0; at < icon.rgb.size(); ++at) {
    out << (at % 24 == 0 ? "\n   " : "") << ' ' << int{icon.rgb[at]} << ',';
  }
  out << "\n};\n\n}  // namespace ripple\n";
  out.close();
  if (!out) {
    std::cerr << "make_icons: cannot write " << path.string() << '\n';
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: make_icons FOLDER NAME SIDE... | make_icons --web FOLDER SIDE... |"
                 " make_icons --source FILE SIDE\n";
    return 2;
  }
  const bool source = std::string_view(argv[1]) == "--source";
  const bool web = std::string_view(argv[1]) == "--web";
  if (source && argc != 4) {
    std::cerr << "usage: make_icons --source FILE SIDE\n";
    return 2;
  }
  std::vector<int> sides;
  for (int k = 3; k < argc; ++k) {
    const std::string_view written = argv[k];
    int side = 0;
    const auto [end, ec] = std::from_chars(written.data(), written.data() + written.size(), side);
    if (ec != std::errc() || end != written.data() + written.size() || side < 1 ||
        side > kLargestSide) {
      std::cerr << "make_icons: an icon side is a whole number from 1 to " << kLargestSide
                << ", not \"" << written << "\"\n";
      return 2;
    }
    sides.push_back(side);
  }
  ripple::InstallFloatingPointEnvironment();
  IconDrawing drawing;
  auto machine = std::make_unique<ripple::Machine>(ripple::PlatformLinks{drawing, drawing});
  const ripple::RunOutcome outcome = ripple::RunProgram(*machine);
  if (outcome.exit_status != 0 || drawing.shown() == nullptr) {
    std::cerr << "make_icons: the program did not draw image " << kIconImage << ": "
              << outcome.report << '\n';
    return 1;
  }
  const ripple::SceneConstants& scene = machine->display.scene;
  const Square crop = CropAroundSource(*drawing.shown(), scene.source_x, scene.source_y);
  if (source) return WriteSource(AreaAverage(crop, sides.front()), argv[2]) ? 0 : 1;
  if (web) {
    const std::filesystem::path folder = argv[2];
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed) {
      std::cerr << "make_icons: " << folder.string() << ": " << failed.message() << '\n';
      return 1;
    }
    for (const int side : sides) {
      const std::string name = "icon-" + std::to_string(side) + ".png";
      if (!WritePng(AreaAverage(crop, side), folder / name, true)) return 1;
    }
    return 0;
  }
  for (const int side : sides) {
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / size / "apps";
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed) {
      std::cerr << "make_icons: " << folder.string() << ": " << failed.message() << '\n';
      return 1;
    }
    if (!WritePng(AreaAverage(crop, side), folder / (std::string(argv[2]) + ".png"))) return 1;
  }
  return 0;
}

// The test pictures read with libpng.

#include <png.h>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "reference_images.h"

namespace ripple::testing {

namespace {

// A PNG read whole, one byte per sample, after `prepare` has chosen
// libpng's transforms; nothing for a file that cannot be read or that
// `prepare` refuses.
struct PngPixels {
  // Both sizes are read after the transforms have been applied.
  int width = 0;
  int height = 0;
  // Rows lie one after another from the top, with no padding between them.
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> palette_rgb;  // 3 bytes an entry, when it has one
};

// Prepare takes the png and info structs and returns false to refuse the file. It runs once the
// header is known and before any pixel is read, the only point where transforms can still be
// chosen.
template <class Prepare>
std::optional<PngPixels> ReadPng(const std::string& path, Prepare prepare) {
  // The deleter closes the file on every return below.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngPixels image;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  if (!prepare(png, info)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  // Brings info up to date with the chosen transforms. Without it the row size below would
  // describe the file's own format, and the buffer could be too small.
  png_read_update_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  image.bytes.resize(row_bytes * static_cast<std::size_t>(image.height));
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    // Row pointers into the one buffer, which must not be resized once they are taken.
    rows[static_cast<std::size_t>(y)] = &image.bytes[static_cast<std::size_t>(y) * row_bytes];
  }
  png_read_image(png, rows.data());
  png_colorp palette = nullptr;
  int entries = 0;
  // The palette belongs to libpng, so it is copied before the structs are destroyed.
  if (png_get_PLTE(png, info, &palette, &entries) != 0) {
    for (int k = 0; k < entries; ++k) {
      image.palette_rgb.push_back(palette[k].red);
      image.palette_rgb.push_back(palette[k].green);
      image.palette_rgb.push_back(palette[k].blue);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace

std::optional<IndexedImage> ReadIndexedPng(const std::string& path) {
  auto read = ReadPng(path, [](png_structp png, png_infop info) {
    // Other colour types hold no indices to compare, so they count as unreadable.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) return false;
    png_set_packing(png);  // one byte per index whatever the bit depth
    return true;
  });
  if (!read) return std::nullopt;
  return IndexedImage{read->width, read->height, std::move(read->bytes),
                      std::move(read->palette_rgb)};
}

std::optional<RgbImage> ReadRgbPng(const std::string& path) {
  auto read = ReadPng(path, [](png_structp png, png_infop) {
    // Together these bring palette, grey, 16-bit and transparent pictures to 3 bytes a pixel, the
    // layout RgbImage::At relies on.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    return true;
  });
  if (!read) return std::nullopt;
  return RgbImage{read->width, read->height, std::move(read->bytes)};
}

}  // namespace ripple::testing

/*
 * Loads palette PNGs as raw indices with their palette, finds the folder that holds the reference
 * pictures, and tells which pixels lie in the caption's text cells. The functions share no state.
 */
#include "reference_images.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace ripple::testing {

std::optional<IndexedImage> ReadIndexedPng(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  IndexedImage image;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  // Only a palette image stores indices; other colour types are refused, not converted.
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_set_packing(png);  // one byte per index whatever the bit depth
  // Has to follow png_set_packing, so that libpng's row layout takes the unpacking into account.
  png_read_update_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.indices.resize(static_cast<std::size_t>(image.width) * image.height);
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    // Row y starts at y * width in the one index buffer, so libpng writes straight into the
    // result.
    rows[static_cast<std::size_t>(y)] = &image.indices[static_cast<std::size_t>(y) * image.width];
  }
  png_read_image(png, rows.data());
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries) != 0) {
    // The palette belongs to info, so it is copied before the structs are destroyed.
    for (int k = 0; k < entries; ++k) {
      image.palette_rgb.push_back(palette[k].red);
      image.palette_rgb.push_back(palette[k].green);
      image.palette_rgb.push_back(palette[k].blue);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

std::string ReferenceFolder() {
  // The first folder containing image-00.png wins; with neither, the result is empty.
  for (const char* candidate : {RIPPLE_SOURCE_DIR "/../shared/reference", "../shared/reference"}) {
    if (std::filesystem::exists(std::string(candidate) + "/image-00.png")) return candidate;
  }
  return {};
}

// Takes pixels counted from 0 and turns them into cells counted from 1: y = 432 is row 28, where x
// = 8 to 151 is inside.
bool InCaptionTextCells(int x, int y) {
  // Row 28 columns 2..19, row 29 columns 2..35, row 30 columns 2..37.
  const int row = y / 16 + 1;
  const int column = x / 8 + 1;
  if (column < 2) return false;
  if (row == 28) return column <= 19;
  if (row == 29) return column <= 35;
  if (row == 30) return column <= 37;
  return false;
}

}  // namespace ripple::testing

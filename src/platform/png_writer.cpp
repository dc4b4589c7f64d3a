#include "platform/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "services/screen.h"

namespace ripple {

namespace {

struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWrite() { png_destroy_write_struct(&png, &info); }
};

bool Fail(std::string* error, const std::string& path, const char* what) {
  if (error != nullptr) *error = path + ": " + what;
  return false;
}

}  // namespace

bool WriteScreenPng(const ScreenState& screen, const std::string& path, std::string* error) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return Fail(error, path, std::strerror(errno));
  PngWrite write;
  write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  write.info = write.png != nullptr ? png_create_info_struct(write.png) : nullptr;
  if (write.info == nullptr) {
    std::fclose(file);
    return Fail(error, path, "out of memory");
  }
  std::vector<png_color> palette(16);
  const auto shown = ShownPalette(screen);
  for (std::size_t k = 0; k < 16; ++k) {
    palette[k] = png_color{shown[k].red, shown[k].green, shown[k].blue};
  }
  if (setjmp(png_jmpbuf(write.png))) {
    std::fclose(file);
    std::remove(path.c_str());
    return Fail(error, path, "write failed");
  }
  png_init_io(write.png, file);
  png_set_IHDR(write.png, write.info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(write.png, write.info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(write.png, write.info);
  for (int y = 0; y < kScreenHeight; ++y) {
    png_write_row(write.png, &screen.surface[static_cast<std::size_t>(y) * kScreenWidth]);
  }
  png_write_end(write.png, write.info);
  // Only a clean close means the bytes reached the disk (a full disk shows
  // here, not at the writes).
  const bool flushed = std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  if (!flushed || !closed) {
    const int saved = errno;
    std::remove(path.c_str());
    return Fail(error, path, std::strerror(saved));
  }
  return true;
}

}  // namespace ripple

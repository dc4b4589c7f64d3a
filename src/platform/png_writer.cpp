/*
 * Encodes the screen as a palette PNG through libpng and puts it at a path in one step.
 * WriteScreenPng opens the replacement file, WritePng encodes into its stream, and only a complete
 * picture reaches Commit. Errors inside libpng jump back into WritePng, which turns them into a
 * false return and one line of reason.
 */
#include "platform/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pictures/replaced_file.h"
#include "services/screen.h"

namespace ripple {

namespace {

// What went wrong inside libpng, kept for the one line the caller reports.
// libpng's own handlers would print to standard error; these stay silent.
struct PngTrouble {
  // While this is 0 no system call is to blame, and the message is reported instead.
  int saved_errno = 0;
  std::string message;
};

// libpng requires that an error handler never returns, so this one jumps to the setjmp in
// WritePng.
[[noreturn]] void KeepError(png_structp png, png_const_charp message) {
  auto* trouble = static_cast<PngTrouble*>(png_get_error_ptr(png));
  // A failed fwrite is the usual cause (a full disk, a file size limit);
  // its errno says more than libpng's "Write Error".
  trouble->saved_errno = errno;
  trouble->message = message;
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Frees both structures on each return from WritePng, also after a jump.
struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWrite() { png_destroy_write_struct(&png, &info); }
};

bool Fail(std::string* error, const std::string& path, const std::string& what) {
  if (error != nullptr) *error = path + ": " + what;
  return false;
}

bool WritePng(const ScreenState& screen, std::FILE* stream, const std::string& path,
              std::string* error) {
  PngTrouble trouble;
  PngWrite write;
  write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &trouble, KeepError, IgnoreWarning);
  write.info = write.png != nullptr ? png_create_info_struct(write.png) : nullptr;
  if (write.info == nullptr) return Fail(error, path, "out of memory");
  // Objects with destructors are built before setjmp, so that a jump back skips none of them.
  std::vector<png_color> palette(16);
  const auto shown = ShownPalette(screen);
  for (std::size_t k = 0; k < 16; ++k) {
    palette[k] = png_color{shown[k].red, shown[k].green, shown[k].blue};
  }
  // Clears what earlier calls left, so that KeepError does not blame an old errno.
  errno = 0;
  if (setjmp(png_jmpbuf(write.png))) {
    return Fail(error, path,
                trouble.saved_errno != 0 ? std::strerror(trouble.saved_errno) : trouble.message);
  }
  png_init_io(write.png, stream);
  png_set_IHDR(write.png, write.info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(write.png, write.info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(write.png, write.info);
  for (int y = 0; y < kScreenHeight; ++y) {
    // One byte per pixel, rows end to end: row 2 starts at 2 * 640 = 1280.
    png_write_row(write.png, &screen.surface[static_cast<std::size_t>(y) * kScreenWidth]);
  }
  png_write_end(write.png, write.info);
  return true;
}

}  // namespace

bool WriteScreenPng(const ScreenState& screen, const std::string& path, std::string* error) {
  std::string ignored;
  std::string* const reason = error != nullptr ? error : &ignored;
  ReplacedFile file;
  if (!file.Open(path, reason)) return false;
  if (!WritePng(screen, file.stream(), path, reason)) return false;
  return file.Commit(reason);
}

}  // namespace ripple

#include "platform/pictures/png_writer.h"

#include <png.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/pictures/image_data_deflate.h"
#include "platform/pictures/replaced_file.h"
#include "services/screen.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ripple {

namespace {

// What went wrong inside libpng, kept for the one line the caller reports.
// libpng's own handlers would print to standard error; these stay silent.
struct PngTrouble {
  int saved_errno = 0;
  std::string message;
};

[[noreturn]] void KeepError(png_structp png, png_const_charp message) {
  auto* trouble = static_cast<PngTrouble*>(png_get_error_ptr(png));
  // A failed fwrite is the usual cause (a full disk, a file size limit);
  // its errno says more than libpng's "Write Error".
  trouble->saved_errno = errno;
  trouble->message = message;
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWrite() { png_destroy_write_struct(&png, &info); }
};

// Two indices a byte, the left one in the high half; packed here, which
// is quicker than libpng's own packing. With SSE2 32 indices are packed at
// a time: in each 16-bit lane (left index low, right index high) the left
// one shifted up four and the right one shifted down eight leave the byte
// in the low half, and a saturating pack gathers the low halves. Elsewhere,
// where the machine is little-endian, eight indices are packed at a time in
// one 64-bit word: with each index below 16, byte 2k of (word << 4 | word
// >> 8) is index 2k in its high half and index 2k + 1 in its low one, and
// two shifts gather bytes 0, 2, 4 and 6.
void PackRow(const std::uint8_t* pixels, std::uint8_t* packed) {
  constexpr std::size_t kBytes = kScreenWidth / 2;
#if defined(__SSE2__)
  static_assert(kBytes % 16 == 0, "a row is whole vectors");
  const __m128i low_half = _mm_set1_epi16(0x00F0);
  const __m128i index_bits = _mm_set1_epi8(0x0F);
  const auto pack_sixteen = [&](const std::uint8_t* sixteen) {
    const __m128i p =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sixteen)), index_bits);
    return _mm_or_si128(_mm_and_si128(_mm_slli_epi16(p, 4), low_half), _mm_srli_epi16(p, 8));
  };
  for (std::size_t x = 0; x < kBytes; x += 16) {
    const __m128i bytes =
        _mm_packus_epi16(pack_sixteen(pixels + 2 * x), pack_sixteen(pixels + 2 * x + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(packed + x), bytes);
  }
#else
  if constexpr (std::endian::native == std::endian::little) {
    static_assert(kBytes % 4 == 0, "a row is whole words");
    for (std::size_t x = 0; x < kBytes; x += 4) {
      std::uint64_t word = 0;
      std::memcpy(&word, pixels + 2 * x, sizeof word);
      word &= 0x0F0F0F0F0F0F0F0FULL;
      word = ((word << 4) | (word >> 8)) & 0x00FF00FF00FF00FFULL;
      word = (word | (word >> 8)) & 0x0000FFFF0000FFFFULL;
      const auto four = static_cast<std::uint32_t>(word | (word >> 16));
      std::memcpy(packed + x, &four, sizeof four);
    }
  } else {
    for (std::size_t x = 0; x < kBytes; ++x) {
      packed[x] =
          static_cast<std::uint8_t>((pixels[2 * x] & 0x0F) << 4 | (pixels[2 * x + 1] & 0x0F));
    }
  }
#endif
}

Failure CannotWrite(const std::string& path, const std::string& what, int cause) {
  return Failure{path + ": " + what, cause};
}

}  // namespace

void PackPicture(const ScreenState& screen, PackedPicture& picture) {
  picture.palette = ShownPalette(screen);
  picture.rows.resize(kPackedPictureBytes);
  for (std::size_t y = 0; y < static_cast<std::size_t>(kScreenHeight); ++y) {
    std::uint8_t* row = &picture.rows[y * kPackedRowBytes];
    row[0] = PNG_FILTER_VALUE_NONE;
    PackRow(&screen.surface[y * kScreenWidth], row + 1);
  }
}

Result<void> WritePackedPngInto(const PackedPicture& picture, std::FILE* stream,
                                const std::string& path) {
  if (picture.rows.size() != kPackedPictureBytes) {
    return CannotWrite(path, "no picture to write", EINVAL);
  }
  const Result<std::span<const std::uint8_t>> compressed = DeflateImageData(picture.rows);
  if (!compressed) {
    return CannotWrite(path, compressed.failure().message, compressed.failure().cause);
  }

  PngTrouble trouble;
  PngWrite write;
  write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &trouble, KeepError, IgnoreWarning);
  write.info = write.png != nullptr ? png_create_info_struct(write.png) : nullptr;
  if (write.info == nullptr) return CannotWrite(path, "out of memory", ENOMEM);
  std::array<png_color, 16> palette;
  for (std::size_t k = 0; k < 16; ++k) {
    palette[k] =
        png_color{picture.palette[k].red, picture.palette[k].green, picture.palette[k].blue};
  }
  errno = 0;
  // Everything that needs freeing is made before the jump point: a failure
  // inside libpng jumps back over whatever is made after it.
  if (setjmp(png_jmpbuf(write.png))) {
    if (trouble.saved_errno != 0) return FailureFromErrno(path, trouble.saved_errno);
    return CannotWrite(path, trouble.message, 0);
  }
  png_init_io(write.png, stream);
  png_set_IHDR(write.png, write.info, kScreenWidth, kScreenHeight, kPngBitDepth,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(write.png, write.info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(write.png, write.info);
  // libpng lays out the header and frames the chunks; the image data is
  // already compressed, so it goes as one chunk of its own, and the file
  // ends with an empty IEND.
  static constexpr png_byte kImageData[5] = "IDAT";
  static constexpr png_byte kImageEnd[5] = "IEND";
  png_write_chunk(write.png, kImageData, compressed->data(), compressed->size());
  png_write_chunk(write.png, kImageEnd, nullptr, 0);
  return Success();
}

Result<void> WriteScreenPng(const ScreenState& screen, const std::string& path) {
  ReplacedFile file;
  if (auto opened = file.Open(path); !opened) return opened;
  // An unfinished file is removed with `file`, and the path keeps what it had.
  PackedPicture picture;
  PackPicture(screen, picture);
  if (auto written = WritePackedPngInto(picture, file.stream(), path); !written) return written;
  return file.Commit();
}

std::string PngLibraryVersion() {
  // The library loaded may be newer than the headers the program was built
  // with; both are worth knowing when they differ.
  const std::string loaded = png_get_libpng_ver(nullptr);
  std::string text = "libpng " + loaded;
  if (loaded != PNG_LIBPNG_VER_STRING) text += " (built with " PNG_LIBPNG_VER_STRING ")";
  return text;
}

}  // namespace ripple

#include "platform/pictures/png_writer.h"

#include <png.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// The memory of one picture's encoder (libpng's, and zlib's through it,
// about 300 KiB), kept by each thread for its next picture: given back to
// the system after every picture, it came back as fresh pages, a page
// fault each, and its release interrupted the other processors to forget
// the old mapping; together a sixth of a picture's time. The blocks of
// one picture are asked for in the same sizes every time.
class KeptBlocks {
 public:
  KeptBlocks() = default;
  KeptBlocks(const KeptBlocks&) = delete;
  KeptBlocks& operator=(const KeptBlocks&) = delete;
  ~KeptBlocks() {
    for (const Block& block : blocks_) std::free(block.memory);
  }

  void* Take(std::size_t size) {
    for (std::size_t k = 0; k < blocks_.size(); ++k) {
      if (blocks_[k].size != size) continue;
      void* memory = blocks_[k].memory;
      blocks_[k] = blocks_.back();
      blocks_.pop_back();
      return memory;
    }
    void* memory = std::malloc(size);
    if (memory != nullptr) sizes_.push_back(Block{size, memory});
    return memory;
  }

  void Give(void* memory) {
    if (memory == nullptr) return;
    for (std::size_t k = 0; k < sizes_.size(); ++k) {
      if (sizes_[k].memory != memory) continue;
      if (blocks_.size() < kMostKept) {
        blocks_.push_back(sizes_[k]);
      } else {
        std::free(memory);
        sizes_[k] = sizes_.back();
        sizes_.pop_back();
      }
      return;
    }
    std::free(memory);  // not one of ours
  }

 private:
  struct Block {
    std::size_t size;
    void* memory;
  };
  static constexpr std::size_t kMostKept = 32;
  std::vector<Block> blocks_;  // free for the next picture
  std::vector<Block> sizes_;   // every block made here and not freed, with its size
};

thread_local KeptBlocks kept_blocks;

png_voidp TakeBlock(png_structp, png_alloc_size_t size) {
  return kept_blocks.Take(size);
}

void GiveBlock(png_structp, png_voidp memory) {
  kept_blocks.Give(memory);
}

struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWrite() { png_destroy_write_struct(&png, &info); }
};

// Two indices a byte, the left one in the high half; packed here, which
// is quicker than libpng's own packing. Where the machine is little-endian
// eight indices are packed at a time in one 64-bit word: with each index
// below 16, byte 2k of (word << 4 | word >> 8) is index 2k in its high
// half and index 2k + 1 in its low one, and two shifts gather bytes 0, 2,
// 4 and 6.
void PackRow(const std::uint8_t* pixels, png_byte* packed, std::size_t bytes) {
  std::size_t x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; x + 4 <= bytes; x += 4) {
      std::uint64_t word = 0;
      std::memcpy(&word, pixels + 2 * x, sizeof word);
      word &= 0x0F0F0F0F0F0F0F0FULL;
      word = ((word << 4) | (word >> 8)) & 0x00FF00FF00FF00FFULL;
      word = (word | (word >> 8)) & 0x0000FFFF0000FFFFULL;
      const auto four = static_cast<std::uint32_t>(word | (word >> 16));
      std::memcpy(packed + x, &four, sizeof four);
    }
  }
  for (; x < bytes; ++x) {
    packed[x] = static_cast<png_byte>((pixels[2 * x] & 0x0F) << 4 | (pixels[2 * x + 1] & 0x0F));
  }
}

Failure CannotWrite(const std::string& path, const std::string& what, int cause) {
  return Failure{path + ": " + what, cause};
}

}  // namespace

Result<void> WriteScreenPngInto(const ScreenState& screen, std::FILE* stream,
                                const std::string& path) {
  PngTrouble trouble;
  PngWrite write;
  write.png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &trouble, KeepError, IgnoreWarning,
                                        nullptr, TakeBlock, GiveBlock);
  write.info = write.png != nullptr ? png_create_info_struct(write.png) : nullptr;
  if (write.info == nullptr) return CannotWrite(path, "out of memory", ENOMEM);
  std::vector<png_color> palette(16);
  const auto shown = ShownPalette(screen);
  for (std::size_t k = 0; k < 16; ++k) {
    palette[k] = png_color{shown[k].red, shown[k].green, shown[k].blue};
  }
  // Made before the jump point: a failure inside libpng jumps back over
  // whatever is made after it, which would then never be freed.
  std::vector<png_byte> row(kScreenWidth / 2);
  errno = 0;
  if (setjmp(png_jmpbuf(write.png))) {
    if (trouble.saved_errno != 0) return FailureFromErrno(path, trouble.saved_errno);
    return CannotWrite(path, trouble.message, 0);
  }
  png_init_io(write.png, stream);
  // Sixteen colours fit in four bits a pixel, which halves what deflate
  // reads; its fastest level then takes about a seventh of the time of the
  // default one for 15 % more bytes, and needs no row filter, as the noise
  // of the shading leaves none of them anything to predict.
  png_set_IHDR(write.png, write.info, kScreenWidth, kScreenHeight, kPngBitDepth,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(write.png, kPngDeflateLevel);
  png_set_filter(write.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_PLTE(write.png, write.info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(write.png, write.info);
  for (std::size_t y = 0; y < static_cast<std::size_t>(kScreenHeight); ++y) {
    PackRow(&screen.surface[y * kScreenWidth], row.data(), row.size());
    png_write_row(write.png, row.data());
  }
  png_write_end(write.png, write.info);
  return Success();
}

Result<void> WriteScreenPng(const ScreenState& screen, const std::string& path) {
  ReplacedFile file;
  if (auto opened = file.Open(path); !opened) return opened;
  // An unfinished file is removed with `file`, and the path keeps what it had.
  if (auto written = WriteScreenPngInto(screen, file.stream(), path); !written) return written;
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

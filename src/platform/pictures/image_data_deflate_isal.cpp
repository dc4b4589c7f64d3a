#include "platform/pictures/image_data_deflate_isal.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/pictures/image_data_deflate.h"

namespace ripple {

namespace {

// What a thread keeps from one picture to the next: the stream (80 KiB of
// state) and room for the result, which for rows that do not compress is
// theirs and a few headers.
struct Compression {
  std::unique_ptr<isal_zstream> stream;
  std::vector<std::uint8_t> compressed;
};

// Made on the thread's first call, freed by ReleaseThreadCompression.
thread_local Compression* compression = nullptr;

}  // namespace

std::size_t IsalRoomFor(std::size_t rows) {
  return rows + rows / 8 + ISAL_DEF_MAX_HDR_SIZE + 64;
}

Result<std::size_t> DeflateWithStream(isal_zstream& stream, std::span<const std::uint8_t> rows,
                                      std::span<std::uint8_t> out) {
  // ISA-L counts its input and output in 32 bits.
  if (rows.size() > UINT32_MAX / 2 || out.size() > UINT32_MAX) {
    return Failure{"the picture is too large to compress", EFBIG};
  }
  isal_deflate_stateless_init(&stream);
  stream.level = kIsalLevel;
  stream.level_buf = nullptr;
  stream.level_buf_size = 0;
  stream.gzip_flag = IGZIP_ZLIB;
  stream.end_of_stream = 1;
  stream.flush = NO_FLUSH;
  stream.next_in = const_cast<std::uint8_t*>(rows.data());  // only read
  stream.avail_in = static_cast<std::uint32_t>(rows.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<std::uint32_t>(out.size());
  if (isal_deflate_stateless(&stream) != COMP_OK || stream.avail_in != 0) {
    return Failure{"the picture did not compress", 0};
  }
  return std::size_t{stream.total_out};
}

Result<std::span<const std::uint8_t>> DeflateImageData(std::span<const std::uint8_t> rows) {
  if (compression == nullptr) compression = new (std::nothrow) Compression;
  if (compression == nullptr) return Failure{"out of memory", ENOMEM};
  Compression& data = *compression;
  try {
    if (data.stream == nullptr) data.stream = std::make_unique<isal_zstream>();
    if (data.compressed.size() < IsalRoomFor(rows.size())) {
      data.compressed.resize(IsalRoomFor(rows.size()));
    }
  } catch (const std::bad_alloc&) {
    return Failure{"out of memory", ENOMEM};
  } catch (const std::length_error&) {
    return Failure{"the picture is too large to compress", EFBIG};
  }
  const Result<std::size_t> size = DeflateWithStream(*data.stream, rows, data.compressed);
  if (!size) return size.failure();
  return std::span<const std::uint8_t>(data.compressed.data(), *size);
}

void ReleaseThreadCompression() {
  delete compression;
  compression = nullptr;
}

std::string DeflateLibraryVersion() {
  return "ISA-L " + std::to_string(ISAL_MAJOR_VERSION) + "." + std::to_string(ISAL_MINOR_VERSION) +
         "." + std::to_string(ISAL_PATCH_VERSION) +
         " (as built; it does not tell its version at run time)";
}

}  // namespace ripple

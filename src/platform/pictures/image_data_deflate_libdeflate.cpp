#include <libdeflate.h>

#include <cerrno>
#include <new>
#include <vector>

#include "platform/pictures/image_data_deflate.h"

namespace ripple {

namespace {

constexpr int kLevel = 1;

// What a thread keeps from one picture to the next: libdeflate's
// compressor (about 1 MiB of tables, too much to make again for every
// picture) and room for the result.
struct Compression {
  Compression() = default;
  Compression(const Compression&) = delete;
  Compression& operator=(const Compression&) = delete;
  ~Compression() { libdeflate_free_compressor(compressor); }

  libdeflate_compressor* compressor = nullptr;
  std::vector<std::uint8_t> compressed;
};

// Made on the thread's first call, freed by ReleaseThreadCompression.
thread_local Compression* compression = nullptr;

}  // namespace

Result<std::span<const std::uint8_t>> DeflateImageData(std::span<const std::uint8_t> rows) {
  if (compression == nullptr) compression = new (std::nothrow) Compression;
  if (compression == nullptr) return Failure{"out of memory", ENOMEM};
  Compression& data = *compression;
  if (data.compressor == nullptr) data.compressor = libdeflate_alloc_compressor(kLevel);
  if (data.compressor == nullptr) return Failure{"out of memory", ENOMEM};
  const std::size_t room = libdeflate_zlib_compress_bound(data.compressor, rows.size());
  try {
    if (data.compressed.size() < room) data.compressed.resize(room);
  } catch (const std::bad_alloc&) {
    return Failure{"out of memory", ENOMEM};
  }
  const std::size_t size = libdeflate_zlib_compress(data.compressor, rows.data(), rows.size(),
                                                    data.compressed.data(), data.compressed.size());
  if (size == 0) return Failure{"the picture did not compress", 0};
  return std::span<const std::uint8_t>(data.compressed.data(), size);
}

void ReleaseThreadCompression() {
  delete compression;
  compression = nullptr;
}

std::string DeflateLibraryVersion() {
  return "libdeflate " LIBDEFLATE_VERSION_STRING
         " (as built; it does not tell its version at run time)";
}

}  // namespace ripple

// ISA-L's stream must follow the rows alone. At its level 1 it also follows
// the address of the stream record: with the record at the addresses below
// (mapped here on purpose) a picture of the program came out as another
// stream of the same rows, so a recording made again under address
// randomisation now and then differed in a few files.
#include "platform/pictures/image_data_deflate_isal.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/pictures/image_data_deflate.h"
#include "platform/pictures/png_writer.h"
#include "reference_images.h"

namespace ripple::testing {
namespace {

// A reference image as the recorder hands it to the compressor: each row a
// filter byte of 0 and two indices a byte, the left one high.
std::vector<std::uint8_t> PackedReference(const char* name) {
  const auto image = ReadIndexedPng(ReferenceFolder() + "/" + name);
  if (!image) return {};
  std::vector<std::uint8_t> rows;
  for (int y = 0; y < image->height; ++y) {
    rows.push_back(0);
    for (int x = 0; x < image->width; x += 2) {
      const std::size_t at = static_cast<std::size_t>(y) * image->width + x;
      rows.push_back(static_cast<std::uint8_t>(image->indices[at] << 4 | image->indices[at + 1]));
    }
  }
  return rows;
}

// Room for one stream record at exactly `address`, or none where the
// address is taken or out of this machine's reach.
class RecordAt {
 public:
  explicit RecordAt(std::uintptr_t address) {
    const std::uintptr_t page = address & ~std::uintptr_t{4095};
    length_ = (address - page + sizeof(isal_zstream) + 4095) & ~std::size_t{4095};
    void* mapped = mmap(reinterpret_cast<void*>(page), length_, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (mapped == MAP_FAILED) return;
    if (mapped != reinterpret_cast<void*>(page)) {  // a kernel that only takes it as a hint
      munmap(mapped, length_);
      return;
    }
    base_ = mapped;
    record_ = new (reinterpret_cast<void*>(address)) isal_zstream{};
  }
  ~RecordAt() {
    if (base_ != nullptr) munmap(base_, length_);
  }
  RecordAt(const RecordAt&) = delete;
  RecordAt& operator=(const RecordAt&) = delete;
  isal_zstream* record() const { return record_; }

 private:
  void* base_ = nullptr;
  std::size_t length_ = 0;
  isal_zstream* record_ = nullptr;
};

std::vector<std::uint8_t> Compressed(isal_zstream& stream, const std::vector<std::uint8_t>& rows) {
  std::vector<std::uint8_t> out(IsalRoomFor(rows.size()));
  const auto size = DeflateWithStream(stream, rows, out);
  if (!size) return {};
  out.resize(*size);
  return out;
}

TEST(DeflateWithStream, GivesTheSameBytesWhereverTheStreamRecordLies) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer keeps these addresses for itself";
#endif
  // Addresses at which ISA-L's level 1 compressed these pictures otherwise
  // (found by placing the record at random ones), and two of no note.
  const std::uintptr_t addresses[] = {
      0x26eac5c0f920, 0x57a88ad87920, 0x1689052d9920, 0x294c3dcfc920,
      0x450578f96920, 0x4a8d0a631920, 0x36eac5c0f920, 0x100000000010,
  };
  for (const char* name : {"image-00.png", "image-05.png"}) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> rows = PackedReference(name);
    ASSERT_EQ(rows.size(), kPackedPictureBytes);
    isal_zstream usual{};
    const std::vector<std::uint8_t> expected = Compressed(usual, rows);
    ASSERT_FALSE(expected.empty());
    int placed = 0;
    for (const std::uintptr_t address : addresses) {
      SCOPED_TRACE(address);
      RecordAt room(address);
      if (room.record() == nullptr) continue;
      ++placed;
      EXPECT_TRUE(Compressed(*room.record(), rows) == expected)
          << "another stream of the same rows";
    }
    if (placed == 0) GTEST_SKIP() << "none of the addresses could be mapped here";
  }
}

TEST(DeflateWithStream, GivesTheSameBytesAfterAnyEarlierPicture) {
  // A worker's record goes from one picture to the next as the last one
  // left it, and which picture that was depends on the scheduler.
  const std::vector<std::uint8_t> first = PackedReference("image-00.png");
  const std::vector<std::uint8_t> second = PackedReference("image-05.png");
  ASSERT_EQ(first.size(), kPackedPictureBytes);
  ASSERT_EQ(second.size(), kPackedPictureBytes);
  isal_zstream fresh{};
  const std::vector<std::uint8_t> expected = Compressed(fresh, second);
  isal_zstream used{};
  ASSERT_FALSE(Compressed(used, first).empty());
  EXPECT_TRUE(Compressed(used, second) == expected) << "after another picture";
  // What a thread's own compressor gives, after the other picture too.
  ASSERT_TRUE(DeflateImageData(first).ok());
  const auto mine = DeflateImageData(second);
  ASSERT_TRUE(mine.ok());
  EXPECT_TRUE(std::vector<std::uint8_t>(mine->begin(), mine->end()) == expected)
      << "the thread's own compressor, after another picture";
}

}  // namespace
}  // namespace ripple::testing

#pragma once

#include <cstdio>
#include <string>

#include "services/result.h"

namespace ripple {

// A file written under a new name in its folder and put in place of the
// name only once it is whole: the rename replaces whatever held the name (a
// file, a link, a FIFO) without following or opening it, so a planted link
// never sends the bytes elsewhere, a special file never blocks the writer,
// and a reader sees the old file or the new one, never half of one. A file
// that is not committed is removed when this object goes.
class ReplacedFile {
 public:
  ReplacedFile() = default;
  ~ReplacedFile();
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  // Creates the new file beside `path`; fails with "path: reason".
  Result<void> Open(const std::string& path);

  // The stream to write through, null until Open succeeds.
  std::FILE* stream() const { return stream_; }

  // Flushes and closes the file and renames it over the path; fails with
  // the reason when any of it fails (the new file is then removed).
  Result<void> Commit();

  // Removes the new file and leaves the path as it was.
  void Discard();

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
};

}  // namespace ripple

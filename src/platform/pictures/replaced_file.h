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
//
// Commit does it all in one step. A caller that puts many files in place
// one after another can take the slow parts out of that order: Close each
// file beside the others, PutInPlace in order, and let each object go (or
// Discard it) beside the others again, which removes what its file
// replaced.
class ReplacedFile {
 public:
  // AT_FDCWD: paths as they stand.
  static constexpr int kWorkingFolder = -100;
  ReplacedFile() = default;
  ~ReplacedFile() { Discard(); }
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  // Creates the new file beside `path`; fails with "path: reason". With a
  // folder open for the *at calls, `path` names a file directly in that
  // folder: only its last part is looked up, in the folder itself however
  // its name changes meanwhile, and the whole path is what messages show.
  Result<void> Open(const std::string& path, int folder_fd = kWorkingFolder);

  // The stream to write through, null until Open succeeds.
  std::FILE* stream() const { return stream_; }

  // Flushes and closes the file; fails with the reason when either fails
  // (the new file is then removed).
  Result<void> Close();

  // Puts the closed file in place of the path. Where the filesystem can
  // swap the two names, what held the path keeps the new file's name until
  // this object removes it, and starts the new file's writing out to the
  // disk then, as ext4 starts it for a rename over a file; otherwise the
  // rename drops the old one at once. Fails with the reason (the new file
  // is then removed and the path left as it was).
  Result<void> PutInPlace();

  // Close, PutInPlace and Discard.
  Result<void> Commit() {
    TRY(Close());
    TRY(PutInPlace());
    Discard();
    return Success();
  }

  // Removes the new file and leaves the path as it was; once the file is
  // in place, removes what it replaced.
  void Discard();

 private:
  std::string path_;
  int folder_fd_ = kWorkingFolder;
  std::string name_;       // the path, relative to folder_fd_
  std::string temporary_;  // the new file's name, or once in place what it replaced
  std::FILE* stream_ = nullptr;
  int held_ = -1;  // the closed file, until it is in place and being written out
  bool in_place_ = false;
};

}  // namespace ripple

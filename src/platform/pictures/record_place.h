#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/result.h"

namespace ripple {

// Where a recording goes, held for the whole run: its folder opened once,
// so that every picture is created, put in place and removed in that very
// folder even when its name is moved to another (`mv rec rec.old; mkdir
// rec`), and a lock, so that two recordings never mix their pictures in
// one place. The kernel lets go of the lock however the process ends.
//
// A folder of numbered pictures is locked as a whole; a GIF by a hidden
// lock file beside it (".NAME.gif.lock", removed again at the end), so
// that GIFs of other names and a folder of pictures can be recorded beside
// it. Taking the place also removes the hidden temporary files that runs
// which were killed left there (".NAME.PID.N.part" of a process that no
// longer exists): no other recording can be writing them.
class RecordPlace {
 public:
  ~RecordPlace();
  RecordPlace(const RecordPlace&) = delete;
  RecordPlace& operator=(const RecordPlace&) = delete;

  // Fails with the one line to report: the folder cannot be opened, or
  // another recording holds it (cause EBUSY).
  static Result<std::unique_ptr<RecordPlace>> ForFolder(const std::string& folder);
  static Result<std::unique_ptr<RecordPlace>> ForGif(const std::string& path);

  // The folder, open for the *at calls; valid as long as this object.
  int folder_fd() const { return folder_fd_; }

  // How many stale temporary files taking the place removed.
  int stale_removed() const { return stale_removed_; }

 private:
  RecordPlace() = default;

  int folder_fd_ = -1;
  int lock_fd_ = -1;       // the GIF's lock file, -1 for a folder
  std::string lock_name_;  // its name in the folder
  int stale_removed_ = 0;
};

// What the name of a temporary picture file tells, as ReplacedFile names
// them (".TARGET.PID.N.part"): the name it was for and the process that
// made it. Nothing for any other name.
struct TemporaryOwner {
  std::string target;
  long pid = 0;
};
std::optional<TemporaryOwner> ParseTemporaryName(std::string_view name);

// NNNN.png, as the recorder numbers its pictures.
bool IsNumberedPicture(std::string_view name);

}  // namespace ripple

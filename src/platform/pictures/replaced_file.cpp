#include "platform/pictures/replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/pictures/flush_and_close.h"

namespace ripple {

namespace {

constexpr int kAttempts = 100;
static_assert(ReplacedFile::kWorkingFolder == AT_FDCWD);

// A hidden name beside the target: the process and a count make it
// unlikely to be taken, and O_EXCL makes sure.
std::string TemporaryName(const std::string& path) {
  // Files are opened on several threads at once.
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path target(path);
  std::string name = target.filename().string();
  name.insert(name.begin(), '.');
  name.append(".").append(std::to_string(::getpid()));
  name.append(".").append(std::to_string(++counter)).append(".part");
  return (target.parent_path() / name).string();
}

}  // namespace

Result<void> ReplacedFile::Open(const std::string& path, int folder_fd) {
  Discard();
  path_ = path;
  folder_fd_ = folder_fd;
  name_ = folder_fd == kWorkingFolder ? path : std::filesystem::path(path).filename().string();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string temporary = TemporaryName(name_);
    const int fd = ::openat(folder_fd_, temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return FailureFromErrno(path);
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
      const Failure failure = FailureFromErrno(path);
      ::close(fd);
      ::unlinkat(folder_fd_, temporary.c_str(), 0);
      return failure;
    }
    temporary_ = temporary;
    return Success();
  }
  return Failure{path + ": no free temporary name beside it", EEXIST};
}

Result<void> ReplacedFile::Close() {
  if (stream_ == nullptr) return Failure{path_ + ": not open", EBADF};
  // The file is kept open to start writing it out once it replaces another.
  auto closed = FlushAndClose(std::exchange(stream_, nullptr), path_, [this](std::FILE* stream) {
    held_ = ::fcntl(::fileno(stream), F_DUPFD_CLOEXEC, 0);
  });
  if (!closed) Discard();
  return closed;
}

Result<void> ReplacedFile::PutInPlace() {
  if (stream_ != nullptr || temporary_.empty() || in_place_) {
    return Failure{path_ + ": not closed", EBADF};
  }
#if defined(RENAME_EXCHANGE)
  // Swapping the names replaces the old file as atomically as a rename,
  // and leaves dropping it (freeing its blocks) for later. Nothing at the
  // path, or a filesystem that cannot swap, leaves it to the rename.
  if (::renameat2(folder_fd_, temporary_.c_str(), folder_fd_, name_.c_str(), RENAME_EXCHANGE) ==
      0) {
    struct stat replaced {};
    if (::fstatat(folder_fd_, temporary_.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(replaced.st_mode)) {
      in_place_ = true;
      return Success();
    }
    // A folder is not ours to replace: back it goes, and the rename says
    // why not.
    ::renameat2(folder_fd_, temporary_.c_str(), folder_fd_, name_.c_str(), RENAME_EXCHANGE);
  }
#endif
  if (::renameat(folder_fd_, temporary_.c_str(), folder_fd_, name_.c_str()) != 0) {
    const int failed_errno = errno;
    Discard();
    return FailureFromErrno(path_, failed_errno);
  }
  temporary_.clear();
  Discard();
  return Success();
}

void ReplacedFile::Discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (held_ >= 0) {
#if defined(SYNC_FILE_RANGE_WRITE)
    // A rename over a file makes ext4 start writing the new one out, so
    // that a crash soon after cannot leave an empty file where a whole one
    // was; a swap of names does not, so it is started here.
    if (in_place_) ::sync_file_range(held_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    ::close(held_);
    held_ = -1;
  }
  if (!temporary_.empty()) ::unlinkat(folder_fd_, temporary_.c_str(), 0);
  temporary_.clear();
  in_place_ = false;
}

}  // namespace ripple

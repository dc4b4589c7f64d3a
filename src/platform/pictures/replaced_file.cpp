#include "platform/pictures/replaced_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace ripple {

namespace {

constexpr int kAttempts = 100;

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

ReplacedFile::~ReplacedFile() {
  Discard();
}

Result<void> ReplacedFile::Open(const std::string& path) {
  Discard();
  path_ = path;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string temporary = TemporaryName(path);
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return FailureFromErrno(path);
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
      const Failure failure = FailureFromErrno(path);
      ::close(fd);
      ::unlink(temporary.c_str());
      return failure;
    }
    temporary_ = temporary;
    return Success();
  }
  return Failure{path + ": no free temporary name beside it", EEXIST};
}

Result<void> ReplacedFile::Commit() {
  if (stream_ == nullptr) return Failure{path_ + ": not open", EBADF};
  // Only a clean close means the bytes reached the file (a full disk often
  // shows here, not at the writes).
  errno = 0;
  const bool flushed = std::fflush(stream_) == 0;
  const int flush_errno = errno;
  errno = 0;
  const bool closed = std::fclose(stream_) == 0;
  const int close_errno = errno;
  stream_ = nullptr;
  int failed_errno = !flushed ? flush_errno : (!closed ? close_errno : 0);
  if (failed_errno == 0 && (!flushed || !closed)) failed_errno = EIO;
  if (failed_errno == 0 && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    failed_errno = errno;
  }
  if (failed_errno != 0) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
    return FailureFromErrno(path_, failed_errno);
  }
  temporary_.clear();
  return Success();
}

void ReplacedFile::Discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace ripple

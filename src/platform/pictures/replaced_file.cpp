#include "platform/pictures/replaced_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace ripple {

namespace {

constexpr int kAttempts = 100;

// A hidden name beside the target: the process and a count make it
// unlikely to be taken, and O_EXCL makes sure.
std::string TemporaryName(const std::string& path) {
  static unsigned counter = 0;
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

bool ReplacedFile::Open(const std::string& path, std::string* error) {
  Discard();
  path_ = path;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string temporary = TemporaryName(path);
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      *error = path + ": " + std::strerror(errno);
      return false;
    }
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
      *error = path + ": " + std::strerror(errno);
      ::close(fd);
      ::unlink(temporary.c_str());
      return false;
    }
    temporary_ = temporary;
    return true;
  }
  *error = path + ": no free temporary name beside it";
  return false;
}

bool ReplacedFile::Commit(std::string* error) {
  if (stream_ == nullptr) {
    *error = path_ + ": not open";
    return false;
  }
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
    *error = path_ + ": " + std::strerror(failed_errno);
    ::unlink(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  temporary_.clear();
  return true;
}

void ReplacedFile::Discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace ripple

#include "platform/pictures/record_place.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

namespace ripple {

namespace {

bool ProcessGone(long pid) {
  if (pid <= 0 || pid == static_cast<long>(::getpid())) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes from the folder the temporary files of processes that no longer
// exist, those for a target `wanted` accepts; returns how many.
template <typename Wanted>
int RemoveStaleTemporaries(int folder_fd, Wanted wanted) {
  const int listing_fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return 0;
  DIR* listing = ::fdopendir(listing_fd);
  if (listing == nullptr) {
    ::close(listing_fd);
    return 0;
  }
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(listing)) {
    const auto owner = ParseTemporaryName(entry->d_name);
    if (owner && wanted(owner->target) && ProcessGone(owner->pid))
      stale.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  int removed = 0;
  for (const std::string& name : stale) {
    struct stat status {};
    // Only regular files: a folder of that name is nobody's temporary.
    if (::fstatat(folder_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(status.st_mode)) continue;
    if (::unlinkat(folder_fd, name.c_str(), 0) == 0) ++removed;
  }
  return removed;
}

Result<int> OpenFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FailureFromErrno("--record: " + folder);
  return fd;
}

Failure Taken(const std::string& what) {
  return Failure{"--record: " + what + ": another recording is being made there", EBUSY};
}

}  // namespace

RecordPlace::~RecordPlace() {
  if (lock_fd_ >= 0) {
    // Removed while it is still held, so that no other run can have
    // locked the file that goes; one that opened it meanwhile finds it
    // gone from the folder and makes another.
    ::unlinkat(folder_fd_, lock_name_.c_str(), 0);
    ::close(lock_fd_);
  }
  if (folder_fd_ >= 0) ::close(folder_fd_);
}

Result<std::unique_ptr<RecordPlace>> RecordPlace::ForFolder(const std::string& folder) {
  auto fd = OpenFolder(folder);
  if (!fd) return fd.failure();
  std::unique_ptr<RecordPlace> place(new RecordPlace());
  place->folder_fd_ = *fd;
  if (::flock(place->folder_fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return Taken(folder);
    return FailureFromErrno("--record: " + folder);
  }
  place->stale_removed_ = RemoveStaleTemporaries(place->folder_fd_, IsNumberedPicture);
  return place;
}

Result<std::unique_ptr<RecordPlace>> RecordPlace::ForGif(const std::string& path) {
  const std::filesystem::path gif(path);
  const std::string folder = gif.has_parent_path() ? gif.parent_path().string() : ".";
  const std::string name = gif.filename().string();
  auto fd = OpenFolder(folder);
  if (!fd) return fd.failure();
  std::unique_ptr<RecordPlace> place(new RecordPlace());
  place->folder_fd_ = *fd;
  place->lock_name_ = "." + name + ".lock";
  // The lock file may be removed by the run that held it between this
  // open and the lock: then the one locked is no longer in the folder, and
  // the next try makes a new one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int lock_fd = ::openat(place->folder_fd_, place->lock_name_.c_str(),
                                 O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock_fd < 0) return FailureFromErrno("--record: " + path);
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
      const int error_number = errno;
      ::close(lock_fd);
      if (error_number == EWOULDBLOCK) return Taken(path);
      return FailureFromErrno("--record: " + path, error_number);
    }
    struct stat locked {};
    struct stat named {};
    if (::fstat(lock_fd, &locked) == 0 &&
        ::fstatat(place->folder_fd_, place->lock_name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
      place->lock_fd_ = lock_fd;
      place->stale_removed_ = RemoveStaleTemporaries(
          place->folder_fd_, [&](const std::string& target) { return target == name; });
      return place;
    }
    ::close(lock_fd);
  }
  return Taken(path);
}

}  // namespace ripple

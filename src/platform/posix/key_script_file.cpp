#include "platform/posix/key_script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/termination_signals.h"

namespace ripple {

namespace {

// Reads with its own offset, so that the check and the run each read the
// file from its start through the same descriptor.
class FileText : public ScriptText {
 public:
  FileText(int fd, const std::string& path, const struct stat& opened)
      : fd_(fd), path_(path), opened_(opened) {}

  Result<std::size_t> Read(char* into, std::size_t size) override {
    // Each piece is also a look for a termination signal: the tokens of one
    // column are read in one go, however many the file holds, and a run
    // told to end must not read on to the end of the file first.
    ThrowIfTerminationPending();
    // Each piece is of the file as it was checked, or the reading fails.
    struct stat now {};
    if (::fstat(fd_, &now) == 0 &&
        (now.st_size != opened_.st_size || now.st_mtim.tv_sec != opened_.st_mtim.tv_sec ||
         now.st_mtim.tv_nsec != opened_.st_mtim.tv_nsec)) {
      return Failure{"--keys-file: " + path_ + ": changed while it was read", ESTALE};
    }
    for (;;) {
      const ssize_t count = ::pread(fd_, into, size, offset_);
      if (count >= 0) {
        offset_ += count;
        return static_cast<std::size_t>(count);
      }
      const int error = errno;
      if (error != EINTR) return FailureFromErrno("--keys-file: " + path_, error);
    }
  }

 private:
  int fd_;
  const std::string& path_;
  struct stat opened_;
  off_t offset_ = 0;
};

}  // namespace

Result<std::unique_ptr<KeyScriptFile>> KeyScriptFile::Open(const std::string& path) {
  // Without waiting: opening a FIFO would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return FailureFromErrno("--keys-file: " + path);
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const bool folder = S_ISDIR(status.st_mode);
    ::close(fd);
    if (folder) return Failure{"--keys-file: " + path + ": is a folder", EISDIR};
    return Failure{
        "--keys-file: " + path + ": not a regular file (a pipe or a device is read once)", EINVAL};
  }
  return std::unique_ptr<KeyScriptFile>(new KeyScriptFile(fd, path, status));
}

KeyScriptFile::KeyScriptFile(int fd, std::string path, const struct stat& status)
    : fd_(fd), path_(std::move(path)), opened_(status) {}

KeyScriptFile::~KeyScriptFile() {
  ::close(fd_);
}

std::unique_ptr<ScriptText> KeyScriptFile::Text() const {
  return std::make_unique<FileText>(fd_, path_, opened_);
}

}  // namespace ripple

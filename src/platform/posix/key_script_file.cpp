#include "platform/system/key_script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/termination_signals.h"

namespace ripple {

namespace {

KeyScriptFile::Stamp StampOf(const struct stat& status) {
  return KeyScriptFile::Stamp{
      static_cast<std::int64_t>(status.st_size),
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// Reads with its own offset, so that the check and the run each read the
// file from its start through the same descriptor.
class FileText : public ScriptText {
 public:
  FileText(int fd, const std::string& path, KeyScriptFile::Stamp opened)
      : fd_(fd), path_(path), opened_(opened) {}

  Result<std::size_t> Read(char* into, std::size_t size) override {
    // Each piece is also a look for a termination signal: the tokens of one
    // column are read in one go, however many the file holds, and a run
    // told to end must not read on to the end of the file first.
    ThrowIfTerminationPending();
    // Each piece is of the file as it was checked, or the reading fails.
    struct stat now {};
    if (::fstat(fd_, &now) == 0 && StampOf(now) != opened_) {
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
  KeyScriptFile::Stamp opened_;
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
  return std::unique_ptr<KeyScriptFile>(new KeyScriptFile(fd, path, StampOf(status)));
}

KeyScriptFile::~KeyScriptFile() {
  ::close(static_cast<int>(file_));
}

std::unique_ptr<ScriptText> KeyScriptFile::Text() const {
  return std::make_unique<FileText>(static_cast<int>(file_), path_, opened_);
}

}  // namespace ripple

// ReplacedFile on Windows: the new file is created beside the target under
// a name nobody has (CREATE_NEW makes sure), and put in place by
// ReplaceFileW, which keeps what the old file had of its own (its
// permissions, its attributes), or by MoveFileExW where nothing holds the
// name yet. Neither follows a link at the name, and a reader sees the old
// file or the new one, never half of one.
#include "platform/pictures/replaced_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/pictures/flush_and_close.h"
#include "platform/utf8_path.h"
#include "platform/windows/wide_text.h"

namespace ripple {

namespace {

constexpr int kAttempts = 100;

std::string TemporaryName(const std::string& path) {
  // Files are opened on several threads at once.
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path target = PathFromUtf8(path);
  std::string name = Utf8FromPath(target.filename());
  name.insert(name.begin(), '.');
  name.append(".").append(std::to_string(::GetCurrentProcessId()));
  name.append(".").append(std::to_string(++counter)).append(".part");
  return Utf8FromPath(target.parent_path() / PathFromUtf8(name));
}

Failure LastFailure(const std::string& path) {
  return FailureFromErrno(path, ErrnoFromWindowsError(::GetLastError()));
}

}  // namespace

// The folder a RecordPlace holds is kept from being renamed or removed
// while it records, so on Windows the path itself always names the file.
Result<void> ReplacedFile::Open(const std::string& path, int folder_fd) {
  Discard();
  path_ = path;
  folder_fd_ = folder_fd;
  name_ = path;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string temporary = TemporaryName(path);
    const std::wstring wide = WideFromUtf8(temporary);
    const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS) continue;
    if (handle == INVALID_HANDLE_VALUE) return LastFailure(path);
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    stream_ = fd >= 0 ? ::_fdopen(fd, "wb") : nullptr;
    if (stream_ == nullptr) {
      const Failure failure = FailureFromErrno(path);
      if (fd >= 0) {
        ::_close(fd);
      } else {
        ::CloseHandle(handle);
      }
      ::DeleteFileW(wide.c_str());
      return failure;
    }
    temporary_ = temporary;
    return Success();
  }
  return Failure{path + ": no free temporary name beside it", EEXIST};
}

Result<void> ReplacedFile::Close() {
  if (stream_ == nullptr) return Failure{path_ + ": not open", EBADF};
  auto closed = FlushAndClose(std::exchange(stream_, nullptr), path_);
  if (!closed) Discard();
  return closed;
}

Result<void> ReplacedFile::PutInPlace() {
  if (stream_ != nullptr || temporary_.empty() || in_place_) {
    return Failure{path_ + ": not closed", EBADF};
  }
  const std::wstring target = WideFromUtf8(path_);
  const std::wstring temporary = WideFromUtf8(temporary_);
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    Discard();
    return Failure{path_ + ": is a folder", EISDIR};
  }
  bool placed = false;
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    placed = ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                            REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
  }
  // Nothing at the name yet, or a file ReplaceFileW will not take (one
  // that is read-only, say): the move replaces what it can.
  if (!placed) {
    placed = ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  }
  if (!placed) {
    const Failure failure = LastFailure(path_);
    Discard();
    return failure;
  }
  temporary_.clear();
  Discard();
  return Success();
}

void ReplacedFile::Discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) ::DeleteFileW(WideFromUtf8(temporary_).c_str());
  temporary_.clear();
  in_place_ = false;
}

}  // namespace ripple

#include "platform/system/key_script_file.h"

#include <windows.h>

#include <cerrno>
#include <optional>

#include "platform/system/termination_signals.h"
#include "platform/windows/wide_text.h"

namespace ripple {

namespace {

HANDLE HandleOf(std::intptr_t file) {
  return reinterpret_cast<HANDLE>(file);
}

// The size and the time of the last write, in 100 ns steps.
std::optional<KeyScriptFile::Stamp> StampOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle, &information)) return std::nullopt;
  const auto joined = [](DWORD high, DWORD low) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
  };
  return KeyScriptFile::Stamp{joined(information.nFileSizeHigh, information.nFileSizeLow),
                              joined(information.ftLastWriteTime.dwHighDateTime,
                                     information.ftLastWriteTime.dwLowDateTime)};
}

// Reads at its own offset, so that the check and the run each read the
// file from its start through the same handle.
class FileText : public ScriptText {
 public:
  FileText(HANDLE handle, const std::string& path, KeyScriptFile::Stamp opened)
      : handle_(handle), path_(path), opened_(opened) {}

  Result<std::size_t> Read(char* into, std::size_t size) override {
    // Each piece is also a look for a termination signal: the tokens of one
    // column are read in one go, however many the file holds, and a run
    // told to end must not read on to the end of the file first.
    ThrowIfTerminationPending();
    // Each piece is of the file as it was checked, or the reading fails
    // (the C library here has no ESTALE, which POSIX says).
    if (const auto now = StampOf(handle_); now && *now != opened_) {
      return Failure{"--keys-file: " + path_ + ": changed while it was read", EIO};
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset_);
    at.OffsetHigh = static_cast<DWORD>(offset_ >> 32);
    DWORD count = 0;
    const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!::ReadFile(handle_, into, wanted, &count, &at)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) return std::size_t{0};
      return FailureFromErrno("--keys-file: " + path_, ErrnoFromWindowsError(error));
    }
    offset_ += count;
    return std::size_t{count};
  }

 private:
  HANDLE handle_;
  const std::string& path_;
  KeyScriptFile::Stamp opened_;
  unsigned long long offset_ = 0;
};

}  // namespace

Result<std::unique_ptr<KeyScriptFile>> KeyScriptFile::Open(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Failure{"--keys-file: " + path + ": is a folder", EISDIR};
  }
  const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return FailureFromErrno("--keys-file: " + path, ErrnoFromWindowsError(::GetLastError()));
  }
  const std::optional<Stamp> opened =
      ::GetFileType(handle) == FILE_TYPE_DISK ? StampOf(handle) : std::nullopt;
  if (!opened) {
    ::CloseHandle(handle);
    return Failure{
        "--keys-file: " + path + ": not a regular file (a pipe or a device is read once)", EINVAL};
  }
  return std::unique_ptr<KeyScriptFile>(
      new KeyScriptFile(reinterpret_cast<std::intptr_t>(handle), path, *opened));
}

KeyScriptFile::~KeyScriptFile() {
  ::CloseHandle(HandleOf(file_));
}

std::unique_ptr<ScriptText> KeyScriptFile::Text() const {
  return std::make_unique<FileText>(HandleOf(file_), path_, opened_);
}

}  // namespace ripple

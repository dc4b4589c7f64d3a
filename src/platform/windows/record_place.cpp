// RecordPlace on Windows. A recording's place is held by a hidden lock file
// opened for no one else to share (".recording.lock" in a folder of
// numbered pictures, ".NAME.gif.lock" beside a GIF): a second recording
// there finds it taken, and the system removes it however the process
// ends. While it is open the folder cannot be removed or renamed, so the
// pictures are put in place by their paths.
#include "platform/pictures/record_place.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/pictures/replaced_file.h"
#include "platform/windows/wide_text.h"

namespace ripple {

namespace {

bool ProcessGone(long pid) {
  if (pid <= 0 || pid == static_cast<long>(::GetCurrentProcessId())) return false;
  const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
}

// Removes from the folder the temporary files of processes that no longer
// exist, those for a target `wanted` accepts; returns how many.
template <typename Wanted>
int RemoveStaleTemporaries(const std::filesystem::path& folder, Wanted wanted) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((folder / L".*.part").wstring().c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  std::vector<std::wstring> stale;
  do {
    // Only files: a folder of that name is nobody's temporary.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const auto owner = ParseTemporaryName(Utf8FromWide(found.cFileName));
    if (owner && wanted(owner->target) && ProcessGone(owner->pid))
      stale.emplace_back(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  int removed = 0;
  for (const std::wstring& name : stale) {
    if (::DeleteFileW((folder / name).wstring().c_str())) ++removed;
  }
  return removed;
}

Failure Taken(const std::string& what) {
  return Failure{"--record: " + what + ": another recording is being made there", EBUSY};
}

Result<void> CheckFolder(const std::string& folder, const std::string& what) {
  const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return FailureFromErrno("--record: " + what, ErrnoFromWindowsError(::GetLastError()));
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return Failure{"--record: " + what + ": not a folder", ENOTDIR};
  }
  return Success();
}

// Opens the lock file, or fails as taken when another run holds it.
Result<int> Lock(const std::filesystem::path& lock, const std::string& what) {
  const HANDLE handle = ::CreateFileW(
      lock.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_SHARING_VIOLATION) return Taken(what);
    return FailureFromErrno("--record: " + what, ErrnoFromWindowsError(error));
  }
  // Kept as a C library descriptor, as the class holds one.
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
  if (fd < 0) {
    ::CloseHandle(handle);
    return FailureFromErrno("--record: " + what, EMFILE);
  }
  return fd;
}

}  // namespace

RecordPlace::~RecordPlace() {
  // Closing the lock file removes it.
  if (lock_fd_ >= 0) ::_close(lock_fd_);
}

Result<std::unique_ptr<RecordPlace>> RecordPlace::ForFolder(const std::string& folder) {
  if (auto usable = CheckFolder(folder, folder); !usable) return usable.failure();
  const std::filesystem::path path(WideFromUtf8(folder));
  auto lock = Lock(path / L".recording.lock", folder);
  if (!lock) return lock.failure();
  std::unique_ptr<RecordPlace> place(new RecordPlace());
  place->folder_fd_ = ReplacedFile::kWorkingFolder;
  place->lock_fd_ = *lock;
  place->stale_removed_ = RemoveStaleTemporaries(path, IsNumberedPicture);
  return place;
}

Result<std::unique_ptr<RecordPlace>> RecordPlace::ForGif(const std::string& path) {
  const std::filesystem::path gif(WideFromUtf8(path));
  const std::filesystem::path folder = gif.has_parent_path() ? gif.parent_path() : L".";
  const std::string name = Utf8FromWide(gif.filename().wstring());
  if (auto usable = CheckFolder(Utf8FromWide(folder.wstring()), path); !usable) {
    return usable.failure();
  }
  auto lock = Lock(folder / WideFromUtf8("." + name + ".lock"), path);
  if (!lock) return lock.failure();
  std::unique_ptr<RecordPlace> place(new RecordPlace());
  place->folder_fd_ = ReplacedFile::kWorkingFolder;
  place->lock_fd_ = *lock;
  place->stale_removed_ =
      RemoveStaleTemporaries(folder, [&](const std::string& target) { return target == name; });
  return place;
}

}  // namespace ripple

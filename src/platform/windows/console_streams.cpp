#include "platform/system/console_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "platform/system/termination_signals.h"
#include "platform/windows/wide_text.h"

namespace ripple {

namespace {

constexpr DWORD kWaitSliceMs = 50;
// How often a pipe with nothing in it is looked at again: Windows cannot
// wait on an anonymous pipe, only ask it.
constexpr DWORD kPipeLookMs = 2;

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// A pipe whose reader has closed it: Windows says ERROR_NO_DATA, Wine
// ERROR_PIPE_NOT_CONNECTED.
bool ReaderGone(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

}  // namespace

const std::string_view kNullDeviceName = "NUL";
const std::string_view kConsoleName = "console";

bool OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    const HANDLE handle = HandleOf(fd);
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr &&
        reinterpret_cast<intptr_t>(handle) != -2) {
      continue;
    }
    const int opened = ::_open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (opened < 0) return false;
    if (opened != fd) {
      const bool moved = ::_dup2(opened, fd) == 0;
      ::_close(opened);
      if (!moved) return false;
    }
  }
  return true;
}

bool IsConsole(int fd) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return true;
  const DWORD type = ::GetFileType(handle);
  return !(type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE);
}

bool DescriptorInput::Refill() {
  while (!ended_) {
    if (!WaitUntilReadable()) break;
    DWORD got = 0;
    if (::ReadFile(HandleOf(fd_), block_.data(), static_cast<DWORD>(block_.size()), &got,
                   nullptr) &&
        got > 0) {
      next_ = 0;
      end_ = got;
      return true;
    }
    break;  // the end of the input, or a read error, which ends it too
  }
  ended_ = true;
  return false;
}

bool DescriptorInput::WaitUntilReadable() {
  const HANDLE handle = HandleOf(fd_);
  if (::GetFileType(handle) != FILE_TYPE_PIPE) {
    ThrowIfTerminationPending();
    return true;  // a file is always readable, up to its end
  }
  DWORD waited_ms = 0;
  for (;;) {
    ThrowIfTerminationPending();
    DWORD available = 0;
    if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) {
      return true;  // the writer has gone: let the read say so
    }
    if (available > 0) return true;
    ::WaitForSingleObject(static_cast<HANDLE>(TerminationSignals::WakeEvent()), kPipeLookMs);
    waited_ms += kPipeLookMs;
    if (waited_ms >= kWaitSliceMs) {
      waited_ms = 0;
      if (while_waiting_ && !while_waiting_()) return false;
    }
  }
}

void DescriptorOutput::Write(std::string_view bytes) {
  while (!broken_ && !bytes.empty()) {
    ThrowIfTerminationPending();
    DWORD put = 0;
    if (::WriteFile(HandleOf(fd_), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
        put > 0) {
      bytes.remove_prefix(put);
      continue;
    }
    const DWORD error = ::GetLastError();
    broken_ = true;
    if (!ReaderGone(error)) failure_cause_ = ErrnoFromWindowsError(error);
  }
}

int FinishStandardOutput(int exit_status, std::FILE* errors) {
  errno = 0;
  const bool lost = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  if (!lost || errno == EPIPE || ReaderGone(::GetLastError())) return exit_status;
  const int cause = errno != 0 ? errno : EIO;
  std::fprintf(errors, "ripple: %s\n", StandardOutputFailure(cause).message.c_str());
  return exit_status == 0 ? 1 : exit_status;
}

}  // namespace ripple

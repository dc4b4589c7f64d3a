/*
 * Flushes, then closes even when the flush failed, so the caller must not use the stream again.
 */
#include "platform/pictures/flush_and_close.h"

#include <cerrno>

namespace ripple {

Result<void> FlushAndClose(std::FILE* stream, const std::string& path,
                           const std::function<void(std::FILE*)>& flushed) {
  errno = 0;
  const bool flushed_well = std::fflush(stream) == 0;
  // Copied before the callback or fclose can change errno.
  const int flush_errno = errno;
  if (flushed_well && flushed) flushed(stream);
  errno = 0;
  const bool closed = std::fclose(stream) == 0;
  const int close_errno = errno;
  int failed_errno = !flushed_well ? flush_errno : (!closed ? close_errno : 0);
  // Without this, a failed step that left errno at 0 would return Success.
  if (failed_errno == 0 && (!flushed_well || !closed)) failed_errno = EIO;
  if (failed_errno != 0) return FailureFromErrno(path, failed_errno);
  return Success();
}

}  // namespace ripple

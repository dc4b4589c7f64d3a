/*
 * Names pictures by a running count and queues them; later failures surface through Check.
 */
#include "platform/pictures/png_folder.h"

#include <cstdio>
#include <filesystem>

#include "platform/utf8_path.h"

namespace ripple {

Result<void> PngFolder::Take(const ScreenState& screen) {
  TRY(queue_.Queue(screen, RecordedPicturePath(folder_, taken_)));
  // A picture the queue refuses uses up no number.
  ++taken_;
  return Success();
}

Result<void> PngFolder::Check() const {
  if (!queue_.HasFailed()) return Success();
  if (auto failure = queue_.FailureSoFar()) return *failure;
  return Success();
}

std::string RecordedPicturePath(const std::string& folder, int index) {
  char name[16];
  // Four digits are a minimum: 7 gives 0007.png, 12345 gives 12345.png.
  std::snprintf(name, sizeof name, "%04d.png", index);
  return Utf8FromPath(PathFromUtf8(folder) / name);
}

}  // namespace ripple

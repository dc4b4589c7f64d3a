#include "platform/pictures/recording_presenter.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "display/run_control.h"
#include "platform/utf8_path.h"

namespace ripple {

void RecordingPresenter::ColumnDrawn(const ScreenState& screen, std::int32_t column) {
  shown_.ColumnDrawn(screen, column);
  if (sink_) StopIfFailed(sink_->Check());
}

void RecordingPresenter::ImageEnded(const ScreenState& screen) {
  shown_.ImageEnded(screen);
  if (sink_) StopIfFailed(sink_->Take(screen));
}

void RecordingPresenter::RestoreTextMode(const ScreenState& screen) {
  // The last picture is taken before the display lets go of the screen,
  // and the display lets go of it whether or not the picture could be kept,
  // once: a failed last picture brings the way out here a second time.
  if (shown_restored_) return;
  Result<void> kept = Success();
  if (sink_) {
    kept = sink_->Take(screen);
    if (kept) kept = sink_->Finish();
  }
  shown_restored_ = true;
  if (!kept) {
    kept_ = sink_->pictures_kept();
    sink_.reset();
  }
  shown_.RestoreTextMode(screen);
  if (!kept) {
    throw StopRequested{
        0, Failure{"cannot record the screen: " + kept.failure().message, kept.failure().cause}};
  }
}

void RecordingPresenter::StopIfFailed(Result<void> kept) {
  if (kept) return;
  // One failure ends the recording: the way out must not try again.
  kept_ = sink_->pictures_kept();
  sink_.reset();
  throw StopRequested{
      0, Failure{"cannot record the screen: " + kept.failure().message, kept.failure().cause}};
}

Result<void> CheckRecordFolder(const std::string& folder) {
  std::error_code ec;
  const auto status = std::filesystem::status(PathFromUtf8(folder), ec);
  if (ec || !std::filesystem::exists(status)) {
    return Failure{"--record: " + folder + ": no such folder", ENOENT};
  }
  if (!std::filesystem::is_directory(status)) {
    return Failure{"--record: " + folder + ": not a folder", ENOTDIR};
  }
  // Windows has no permission to enter a folder, only to write to it.
#ifdef _WIN32
  constexpr int kFolderUse = W_OK;
#else
  constexpr int kFolderUse = W_OK | X_OK;
#endif
  if (::access(folder.c_str(), kFolderUse) != 0) return FailureFromErrno("--record: " + folder);
  return Success();
}

Result<void> CheckRecordGif(const std::string& path) {
  const std::filesystem::path gif = PathFromUtf8(path);
  const std::string folder = gif.has_parent_path() ? Utf8FromPath(gif.parent_path()) : ".";
  if (auto usable = CheckRecordFolder(folder); !usable) return usable;
  std::error_code ec;
  if (std::filesystem::is_directory(gif, ec)) {
    return Failure{"--record: " + path + ": is a folder", EISDIR};
  }
  return Success();
}

}  // namespace ripple

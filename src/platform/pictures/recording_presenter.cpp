#include "platform/pictures/recording_presenter.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace ripple {

void RecordingPresenter::ColumnDrawn(const ScreenState& screen, std::int32_t column) {
  shown_.ColumnDrawn(screen, column);
  if (pictures_ && !failed_ && pictures_->HasFailed()) Fail(*pictures_->FailureSoFar());
}

void RecordingPresenter::ImageEnded(const ScreenState& screen) {
  shown_.ImageEnded(screen);
  Record(screen);
}

void RecordingPresenter::RestoreTextMode(const ScreenState& screen) {
  // The last picture is taken before the display lets go of the screen,
  // and the display lets go of it whether or not the picture could be kept,
  // once: a failed last picture brings the way out here a second time.
  if (shown_restored_) return;
  try {
    if (!failed_) Record(screen);
    if (!failed_ && pictures_) {
      if (auto finished = pictures_->Finish(); !finished) Fail(finished.failure());
    }
    if (!failed_ && gif_) {
      if (auto finished = gif_->Finish(); !finished) Fail(finished.failure());
    }
  } catch (...) {
    shown_restored_ = true;
    shown_.RestoreTextMode(screen);
    throw;
  }
  shown_restored_ = true;
  shown_.RestoreTextMode(screen);
}

int RecordingPresenter::pictures_written() const {
  return pictures_ ? pictures_->pictures_kept() : taken_;
}

void RecordingPresenter::Record(const ScreenState& screen) {
  const Result<void> kept = gif_ ? gif_->AddFrame(screen)
                                 : pictures_->Queue(screen, RecordedPicturePath(folder_, taken_));
  if (!kept) Fail(kept.failure());
  ++taken_;
}

// One failure ends the program; the way out must not try again, and the
// GIF written so far goes at once. The pictures still being encoded are
// given up before the failure is told, so that none is left half made
// beside the ones kept.
void RecordingPresenter::Fail(const Failure& failure) {
  failed_ = true;
  gif_.reset();
  if (pictures_) (void)pictures_->Finish();
  throw std::runtime_error("cannot record the screen: " + failure.message);
}

std::string RecordedPicturePath(const std::string& folder, int index) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d.png", index);
  return (std::filesystem::path(folder) / name).string();
}

Result<void> CheckRecordFolder(const std::string& folder) {
  std::error_code ec;
  const auto status = std::filesystem::status(folder, ec);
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
  const std::filesystem::path gif(path);
  const std::string folder = gif.has_parent_path() ? gif.parent_path().string() : ".";
  if (auto usable = CheckRecordFolder(folder); !usable) return usable;
  std::error_code ec;
  if (std::filesystem::is_directory(gif, ec)) {
    return Failure{"--record: " + path + ": is a folder", EISDIR};
  }
  return Success();
}

}  // namespace ripple

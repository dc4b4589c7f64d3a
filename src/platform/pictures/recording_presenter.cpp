#include "platform/pictures/recording_presenter.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "platform/pictures/png_writer.h"

namespace ripple {

namespace {

[[noreturn]] void CannotRecord(const Failure& failure) {
  throw std::runtime_error("cannot record the screen: " + failure.message);
}

}  // namespace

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
    if (!failed_ && gif_) {
      if (auto finished = gif_->Finish(); !finished) {
        failed_ = true;
        gif_.reset();
        CannotRecord(finished.failure());
      }
    }
  } catch (...) {
    shown_restored_ = true;
    shown_.RestoreTextMode(screen);
    throw;
  }
  shown_restored_ = true;
  shown_.RestoreTextMode(screen);
}

void RecordingPresenter::Record(const ScreenState& screen) {
  const Result<void> kept = gif_ ? gif_->AddFrame(screen)
                                 : WriteScreenPng(screen, RecordedPicturePath(folder_, written_));
  if (!kept) {
    // One failure ends the program; the way out must not try again, and
    // the GIF written so far goes at once.
    failed_ = true;
    gif_.reset();
    CannotRecord(kept.failure());
  }
  ++written_;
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
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return FailureFromErrno("--record: " + folder);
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

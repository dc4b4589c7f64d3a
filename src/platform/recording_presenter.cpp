#include "platform/recording_presenter.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/png_writer.h"

namespace ripple {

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
      std::string error;
      if (!gif_->Finish(&error)) {
        failed_ = true;
        gif_.reset();
        throw std::runtime_error("cannot record the screen: " + error);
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
  std::string error;
  const bool kept = gif_ ? gif_->AddFrame(screen, &error)
                         : WriteScreenPng(screen, RecordedPicturePath(folder_, written_), &error);
  if (!kept) {
    // One failure ends the program; the way out must not try again, and
    // the GIF written so far goes at once.
    failed_ = true;
    gif_.reset();
    throw std::runtime_error("cannot record the screen: " + error);
  }
  ++written_;
}

std::string RecordedPicturePath(const std::string& folder, int index) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d.png", index);
  return (std::filesystem::path(folder) / name).string();
}

std::optional<std::string> CheckRecordFolder(const std::string& folder) {
  std::error_code ec;
  const auto status = std::filesystem::status(folder, ec);
  if (ec || !std::filesystem::exists(status)) {
    return "--record: " + folder + ": no such folder";
  }
  if (!std::filesystem::is_directory(status)) return "--record: " + folder + ": not a folder";
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return "--record: " + folder + ": " + std::strerror(errno);
  }
  return std::nullopt;
}

std::optional<std::string> CheckRecordGif(const std::string& path) {
  const std::filesystem::path gif(path);
  const std::string folder = gif.has_parent_path() ? gif.parent_path().string() : ".";
  if (auto problem = CheckRecordFolder(folder)) return problem;
  std::error_code ec;
  if (std::filesystem::is_directory(gif, ec)) return "--record: " + path + ": is a folder";
  return std::nullopt;
}

}  // namespace ripple

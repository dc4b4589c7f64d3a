#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/pictures/gif_image_data.h"
#include "platform/pictures/picture_sink.h"
#include "platform/pictures/replaced_file.h"
#include "services/result.h"
#include "services/screen.h"

struct GifFileType;

namespace ripple {

// One animated GIF of the screens handed to it, as shown: a frame each, in
// the sixteen colours the indices show (so nothing is lost), every frame
// shown for the same time, looping for ever. A frame after the first keeps
// only the rectangle that changed and leaves the rest of the previous one
// in place, so every frame decodes to the whole screen. The file is written
// under a new name and put in place of the path by Finish; a writer that
// goes unfinished leaves no file behind.
class GifWriter : public PictureSink {
 public:
  // With a folder open for the *at calls, `path` names a file directly in
  // it (see ReplacedFile::Open); it must stay open as long as the writer.
  GifWriter(std::string path, int frame_ms, int folder_fd = ReplacedFile::kWorkingFolder);
  ~GifWriter() override;
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Adds the screen as the next frame; fails with "path: reason", for this
  // frame or one before it that could not be written.
  Result<void> AddFrame(const ScreenState& screen);

  Result<void> Take(const ScreenState& screen) override { return AddFrame(screen); }

  // Ends the animation and puts the file in place.
  Result<void> Finish() override;

  int frames() const { return frames_; }
  int pictures_kept() const override { return frames_; }
  const std::string& path() const { return path_; }

  // The part of the screen a frame stores, inclusive of its first and
  // exclusive of its last row and column.
  struct Rectangle {
    int left = 0;
    int top = 0;
    int right = kScreenWidth;
    int bottom = kScreenHeight;
  };
  // The smallest rectangle holding every pixel of `surface` that differs
  // from `previous` (both whole screens); one pixel when none does, since a
  // frame cannot be empty.
  static Rectangle ChangedRectangle(const std::uint8_t* previous, const std::uint8_t* surface);

 private:
  // What a frame's compression needs, copied from the screen.
  struct FrameJob {
    std::int64_t number = 0;
    int delay = 0;  // in hundredths of a second
    std::array<Rgb8, 16> file_palette{};
    std::array<Rgb8, 16> palette{};
    bool own_colours = false;
    Rectangle rectangle;
    std::unique_ptr<std::uint8_t[]> screen;  // the whole screen's indices
    // The frame's bytes once coded, until they are written.
    std::optional<Result<std::vector<std::uint8_t>>> encoded;
  };
  // What a thread codes frames with, kept from one frame to the next.
  struct Coder {
    GifImageData data;
    std::vector<std::uint8_t> pixels;  // the rectangle's indices, row by row
  };

  static int WriteBytes(GifFileType* gif, const unsigned char* bytes, int length);
  static Result<std::vector<std::uint8_t>> EncodeFrame(const FrameJob& job, Coder& coder);
  void StartWorkers();
  void Work();
  void Settle(FrameJob& job, Result<std::vector<std::uint8_t>> encoded);
  std::optional<Failure> FailureSoFar() const;
  void WaitForFrames();
  Result<void> Start(const std::array<Rgb8, 16>& palette);
  Failure WriteFailure(int code, const char* what) const;
  Failure WriteFailure() const;

  std::string path_;
  int frame_ms_;
  int folder_fd_;
  // Where giflib's bytes go, and what the last failed write said.
  struct Sink {
    std::FILE* stream = nullptr;
    int saved_errno = 0;
  };

  ReplacedFile file_;
  Sink sink_;
  GifFileType* gif_ = nullptr;
  int frames_ = 0;
  std::array<Rgb8, 16> palette_{};  // the colours of the global colour table
  // The frames being coded by workers_ threads (none: here, with
  // own_coder_), in two slots a worker so that a frame slow to code holds
  // up none after it: frame n is slot n % jobs_.size(), and the slot
  // before it holds the screen it is compared with.
  unsigned workers_;
  std::vector<std::thread> threads_;
  std::vector<FrameJob> jobs_;
  Coder own_coder_;
  mutable std::mutex mutex_;
  std::condition_variable frame_queued_;  // a frame was queued, or the end
  std::condition_variable changed_;       // a frame was written
  std::int64_t queued_ = 0;               // frames filled in, in order
  std::int64_t coded_ = 0;                // frames taken by a worker
  unsigned idle_workers_ = 0;             // workers waiting for a frame
  std::int64_t written_ = 0;              // frames written or given up, in order
  bool stopping_ = false;
  std::optional<Failure> failure_;
};

}  // namespace ripple

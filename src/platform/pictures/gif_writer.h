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
  GifWriter(std::string path, int frame_ms);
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
  static Rectangle ChangedRectangle(const std::vector<std::uint8_t>& previous,
                                    const std::uint8_t* surface);

 private:
  // What a frame's compression needs, copied from the screen.
  struct FrameJob {
    std::int64_t number = 0;
    int delay = 0;  // in hundredths of a second
    std::array<Rgb8, 16> file_palette{};
    std::array<Rgb8, 16> palette{};
    bool own_colours = false;
    Rectangle rectangle;
    // The rectangle's colour indices, row by row, at the start of room for
    // the whole screen.
    std::unique_ptr<std::uint8_t[]> pixels;
  };

  static int WriteBytes(GifFileType* gif, const unsigned char* bytes, int length);
  static Result<std::vector<std::uint8_t>> EncodeFrame(const FrameJob& job);
  void WriteInTurn(std::int64_t number, Result<std::vector<std::uint8_t>> encoded);
  std::optional<Failure> FailureSoFar() const;
  void WaitForFrames();
  Result<void> Start(const std::array<Rgb8, 16>& palette);
  Failure WriteFailure(int code, const char* what) const;
  Failure WriteFailure() const;

  std::string path_;
  int frame_ms_;
  // Where giflib's bytes go, and what the last failed write said.
  struct Sink {
    std::FILE* stream = nullptr;
    int saved_errno = 0;
  };

  ReplacedFile file_;
  Sink sink_;
  GifFileType* gif_ = nullptr;
  int frames_ = 0;
  std::array<Rgb8, 16> palette_{};      // the colours of the global colour table
  std::vector<std::uint8_t> previous_;  // the last frame, whole
  // The frames being compressed, one thread each, at most workers_ at once;
  // frame n is slot n % workers_ (one slot, and no thread, for none).
  unsigned workers_;
  std::vector<std::thread> threads_;
  std::vector<FrameJob> jobs_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;  // a frame was written
  std::int64_t written_ = 0;         // frames written or given up, in order
  std::optional<Failure> failure_;
};

}  // namespace ripple

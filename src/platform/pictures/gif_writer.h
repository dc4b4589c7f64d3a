#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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
class GifWriter {
 public:
  GifWriter(std::string path, int frame_ms) : path_(std::move(path)), frame_ms_(frame_ms) {}
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Adds the screen as the next frame; fails with "path: reason".
  Result<void> AddFrame(const ScreenState& screen);

  // Ends the animation and puts the file in place.
  Result<void> Finish();

  int frames() const { return frames_; }
  const std::string& path() const { return path_; }

 private:
  static int WriteBytes(GifFileType* gif, const unsigned char* bytes, int length);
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
  std::vector<std::uint8_t> line_;
};

}  // namespace ripple

#pragma once

#include "services/result.h"

namespace ripple {

struct ScreenState;

// Where a recording keeps its pictures: numbered PNG files in a folder
// (PngFolder) or the frames of one animated GIF (GifWriter).
class PictureSink {
 public:
  virtual ~PictureSink() = default;

  // Keeps a picture of the screen as it is shown; fails for this picture,
  // or for one before it that could not be kept.
  virtual Result<void> Take(const ScreenState& screen) = 0;

  // A failure found since, by pictures still being made; cheap enough to
  // ask after every column.
  virtual Result<void> Check() const { return Success(); }

  // Every picture taken in place; the first failure, if any. A sink that
  // goes unfinished (destroyed after a failure) leaves no picture half made.
  virtual Result<void> Finish() = 0;

  // Pictures kept so far: files in place, or frames of the GIF.
  virtual int pictures_kept() const = 0;
};

}  // namespace ripple

#pragma once

#include <string>

#include "platform/pictures/picture_queue.h"
#include "platform/pictures/picture_sink.h"

namespace ripple {

// Pictures as DIR/0000.png, 0001.png, ... in the order taken, each replacing
// a file of the same name, encoded on worker threads and put in place in
// order (PictureQueue).
class PngFolder : public PictureSink {
 public:
  // With a folder open for the *at calls (a RecordPlace's), the pictures go
  // into that very folder whatever its name becomes; it must stay open as
  // long as this object.
  explicit PngFolder(std::string folder, unsigned workers = DefaultPictureWorkers(),
                     int folder_fd = ReplacedFile::kWorkingFolder)
      : folder_(std::move(folder)), queue_(workers, ThreadStarter{}, folder_fd) {}

  Result<void> Take(const ScreenState& screen) override;
  Result<void> Check() const override;
  Result<void> Finish() override { return queue_.Finish(); }
  int pictures_kept() const override { return queue_.pictures_kept(); }

 private:
  std::string folder_;
  PictureQueue queue_;
  int taken_ = 0;
};

// DIR/NNNN.png for the picture numbered `index`.
std::string RecordedPicturePath(const std::string& folder, int index);

}  // namespace ripple

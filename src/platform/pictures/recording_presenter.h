#pragma once

#include <memory>
#include <string>

#include "platform/pictures/gif_writer.h"
#include "platform/pictures/picture_queue.h"
#include "services/presenter.h"
#include "services/result.h"

namespace ripple {

// Shows the screen through another presenter and keeps a picture of it in a
// folder: DIR/0000.png, 0001.png, ... each time an image ends (complete or
// stopped) and once more as the program leaves the graphics mode, so the
// last file is the screen just before the text mode returns. Each picture
// replaces a file of the same name. The files are encoded on worker threads
// and appear in order; the last one is in place before the screen is given
// back. Or else the same pictures as the frames of one animated GIF, put in
// place once the last is taken. A picture that cannot be written ends the
// program (std::runtime_error) as soon as the failure is known: at once when
// its file cannot be made, else after the column or the image being drawn
// when the encoder finds it, and at the latest as the program leaves the
// graphics mode; the screen is still given back to the presenter underneath.
class RecordingPresenter : public Presenter {
 public:
  // With a folder open for the *at calls (a RecordPlace's), the pictures go
  // into that very folder whatever its name becomes; it must stay open as
  // long as this presenter.
  RecordingPresenter(Presenter& shown, std::string folder,
                     unsigned workers = DefaultPictureWorkers(),
                     int folder_fd = ReplacedFile::kWorkingFolder)
      : shown_(shown),
        folder_(std::move(folder)),
        pictures_(std::make_unique<PictureQueue>(workers, ThreadStarter{}, folder_fd)) {}
  RecordingPresenter(Presenter& shown, std::unique_ptr<GifWriter> gif)
      : shown_(shown), gif_(std::move(gif)) {}

  bool OpenGraphicsMode() override { return shown_.OpenGraphicsMode(); }
  void ColumnDrawn(const ScreenState& screen, std::int32_t column) override;
  // Pictures are taken of whole images only.
  bool WatchesColumns() const override { return shown_.WatchesColumns(); }
  void ImageEnded(const ScreenState& screen) override;
  void RestoreTextMode(const ScreenState& screen) override;

  // Pictures kept so far: files in place, or frames of the GIF.
  int pictures_written() const;

 private:
  void Record(const ScreenState& screen);
  [[noreturn]] void Fail(const Failure& failure);

  Presenter& shown_;
  std::string folder_;
  std::unique_ptr<GifWriter> gif_;          // null for numbered PNG files
  std::unique_ptr<PictureQueue> pictures_;  // null for a GIF
  int taken_ = 0;
  bool failed_ = false;
  bool shown_restored_ = false;
};

// Whether the folder can take the recording: it fails when the folder is
// missing, not a folder or not writable. Checked before anything is drawn.
Result<void> CheckRecordFolder(const std::string& folder);

// The same for the folder of a GIF to be written, and the GIF's own name,
// which must not be a folder.
Result<void> CheckRecordGif(const std::string& path);

// DIR/NNNN.png for the picture numbered `index`.
std::string RecordedPicturePath(const std::string& folder, int index);

}  // namespace ripple

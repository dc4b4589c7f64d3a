#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/pictures/picture_sink.h"
#include "services/presenter.h"
#include "services/result.h"

namespace ripple {

// Shows the screen through another presenter and keeps a picture of it in a
// sink (a folder of PNG files, or a GIF) each time an image ends (complete
// or stopped) and once more as the program leaves the graphics mode, so the
// last picture is the screen just before the text mode returns; the last is
// in place before the screen is given back.
//
// A picture that cannot be kept asks the run to stop (StopRequested with
// the failure) as soon as the failure is known: at once when the sink
// refuses it, else after the column or the image being drawn when the sink
// finds it, and at the latest as the program leaves the graphics mode. The
// sink is then given up, so that no picture is left half made beside the
// ones kept, and the screen is still given back to the presenter
// underneath.
class RecordingPresenter : public Presenter {
 public:
  RecordingPresenter(Presenter& shown, std::unique_ptr<PictureSink> sink)
      : shown_(shown), sink_(std::move(sink)) {}

  bool OpenGraphicsMode() override { return shown_.OpenGraphicsMode(); }
  void ColumnDrawn(const ScreenState& screen, std::int32_t column) override;
  // Pictures are taken of whole images only.
  bool WatchesColumns() const override { return shown_.WatchesColumns(); }
  void ImageEnded(const ScreenState& screen) override;
  void RestoreTextMode(const ScreenState& screen) override;
  void PlayStateChanged(const PlayState& state) override { shown_.PlayStateChanged(state); }

  // Pictures kept so far.
  int pictures_written() const { return sink_ ? sink_->pictures_kept() : kept_; }

 private:
  // Stops the run when `kept` failed.
  void StopIfFailed(Result<void> kept);

  Presenter& shown_;
  std::unique_ptr<PictureSink> sink_;  // null once given up
  int kept_ = 0;                       // pictures kept when the sink was given up
  bool shown_restored_ = false;
};

// Whether the folder can take the recording: it fails when the folder is
// missing, not a folder or not writable. Checked before anything is drawn.
Result<void> CheckRecordFolder(const std::string& folder);

// The same for the folder of a GIF to be written, and the GIF's own name,
// which must not be a folder.
Result<void> CheckRecordGif(const std::string& path);

}  // namespace ripple

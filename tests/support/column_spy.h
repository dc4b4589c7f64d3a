#pragma once

#include <cstdint>
#include <vector>

#include "services/presenter.h"

namespace ripple::testing {

// Notes the last column drawn of each image on its way to the display, and
// how often the screen was given back.
class ColumnSpy : public Presenter {
 public:
  explicit ColumnSpy(Presenter& shown) : shown_(shown) {}
  bool OpenGraphicsMode() override { return shown_.OpenGraphicsMode(); }
  void ColumnDrawn(const ScreenState& screen, std::int32_t column) override {
    last_ = column;
    shown_.ColumnDrawn(screen, column);
  }
  void ImageEnded(const ScreenState& screen) override {
    images.push_back(last_);
    shown_.ImageEnded(screen);
  }
  void RestoreTextMode(const ScreenState& screen) override {
    ++restores;
    shown_.RestoreTextMode(screen);
  }
  void PlayStateChanged(const PlayState& state) override { shown_.PlayStateChanged(state); }
  std::vector<std::int32_t> images;  // last column of each image, in order
  int restores = 0;

 private:
  Presenter& shown_;
  std::int32_t last_ = -1;
};

}  // namespace ripple::testing

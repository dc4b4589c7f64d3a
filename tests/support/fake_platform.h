#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "byte_streams.h"
#include "display/machine.h"
#include "services/console.h"
#include "services/keyboard.h"
#include "services/presenter.h"
#include "services/screen.h"
#include "services/system_settings.h"

namespace ripple::testing {

// A keyboard and a display for tests: keys typed when the loop waits, keys
// typed during drawing after a given column of a given image, and a record
// of what the core asked of the display.
class FakePlatform : public KeySource, public Presenter, public SystemSettings {
 public:
  // Typed one at a time, each when the loop next waits for a key.
  void TypeWhenWaiting(std::vector<KeyPair> keys) {
    for (const KeyPair& key : keys) when_waiting_.push_back(key);
  }
  // Typed all at once, when the loop next waits.
  void TypeTogetherWhenWaiting(std::vector<KeyPair> keys) {
    together_.push_back(std::move(keys));
    when_waiting_.push_back(kTogetherMarker);
  }
  // Typed together just before the poll after `column` of image `image`
  // (images counted from 0 in the order drawn).
  void TypeDuring(int image, int column, std::vector<KeyPair> keys) {
    auto& slot = during_[{image, column}];
    slot.insert(slot.end(), keys.begin(), keys.end());
  }
  void KeepSnapshots() { keep_snapshots_ = true; }
  // Called at the end of every image, after the snapshot.
  void OnImageEnded(std::function<void()> action) { on_image_ended_ = std::move(action); }
  void RefuseGraphicsMode() { graphics_available_ = false; }
  // Whether the fake says it looks at the screen after each column, as a
  // window does; by default it does not, as the headless display does not.
  void WatchColumns(bool watches) { watches_columns_ = watches; }
  // Called after each column, with the screen as ColumnDrawn sees it.
  void OnColumnDrawn(std::function<void(const ScreenState&, std::int32_t)> action) {
    on_column_drawn_ = std::move(action);
  }

  bool KeyAvailable() override { return !buffer_.Empty(); }
  KeyPair ReadKey() override { return buffer_.Pop(); }
  bool InputEnded() override { return ended_; }
  void WaitForKey() override {
    ++waits_;
    if (when_waiting_.empty()) {
      ended_ = true;
      return;
    }
    const KeyPair next = when_waiting_.front();
    when_waiting_.pop_front();
    if (next == kTogetherMarker) {
      for (const KeyPair& key : together_.front()) buffer_.Push(key);
      together_.pop_front();
    } else {
      buffer_.Push(next);
    }
  }

  bool OpenGraphicsMode() override { return graphics_available_; }
  void ColumnDrawn(const ScreenState& screen, std::int32_t column) override {
    last_column_ = column;
    ++columns_;
    if (on_column_drawn_) on_column_drawn_(screen, column);
    const auto found = during_.find({images_ended_, column});
    if (found == during_.end()) return;
    for (const KeyPair& key : found->second) buffer_.Push(key);
    during_.erase(found);
  }
  bool WatchesColumns() const override { return watches_columns_; }
  void ImageEnded(const ScreenState& screen) override {
    ++images_ended_;
    last_columns_.push_back(last_column_);
    if (keep_snapshots_) snapshots_.push_back(screen.surface);
    if (on_image_ended_) on_image_ended_();
  }
  void RestoreTextMode(const ScreenState&) override { ++text_mode_restores_; }
  void Restore() override { ++settings_restores_; }

  KeyBuffer& buffer() { return buffer_; }
  int images_ended() const { return images_ended_; }
  int text_mode_restores() const { return text_mode_restores_; }
  int settings_restores() const { return settings_restores_; }
  int waits() const { return waits_; }
  long columns() const { return columns_; }
  // The last column drawn of each image, in order.
  const std::vector<std::int32_t>& last_columns() const { return last_columns_; }
  const std::vector<std::array<std::uint8_t, kScreenWidth * kScreenHeight>>& snapshots() const {
    return snapshots_;
  }

 private:
  static constexpr KeyPair kTogetherMarker{0xFF, 0xFF};
  KeyBuffer buffer_;
  std::deque<KeyPair> when_waiting_;
  std::deque<std::vector<KeyPair>> together_;
  std::map<std::pair<int, int>, std::vector<KeyPair>> during_;
  bool graphics_available_ = true;
  bool keep_snapshots_ = false;
  bool watches_columns_ = false;
  std::function<void()> on_image_ended_;
  std::function<void(const ScreenState&, std::int32_t)> on_column_drawn_;
  bool ended_ = false;
  int images_ended_ = 0;
  int text_mode_restores_ = 0;
  int settings_restores_ = 0;
  int waits_ = 0;
  long columns_ = 0;
  std::int32_t last_column_ = -1;
  std::vector<std::int32_t> last_columns_;
  std::vector<std::array<std::uint8_t, kScreenWidth * kScreenHeight>> snapshots_;
};

inline KeyPair Char(char c) {
  return KeyPair{static_cast<std::uint8_t>(c), 0};
}
inline KeyPair Scan(std::uint8_t scan_code, std::uint8_t character = 0) {
  return KeyPair{character, scan_code};
}
inline constexpr KeyPair kEsc{27, 0x01};
inline constexpr KeyPair kBreak{0, 0};

// A machine on the fake platform, built fresh for each test.
struct FakeMachine {
  FakePlatform platform;
  std::unique_ptr<Machine> machine =
      std::make_unique<Machine>(PlatformLinks{platform, platform, nullptr, nullptr, &platform});
  Machine& operator*() { return *machine; }
  Machine* operator->() { return machine.get(); }
};

}  // namespace ripple::testing

// The whole program on a keyboard the fuzzer types on: keys during drawing
// after any column and while the loop waits, or any bytes on a redirected
// standard input. However it is typed, the run ends with status 0, the
// images follow each other 0, 1, ..., 16, 1, ..., and the screen and the
// settings come back exactly once.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "byte_streams.h"
#include "display/machine.h"
#include "display/run_display.h"
#include "fuzz_input.h"
#include "services/console.h"
#include "services/keyboard.h"
#include "services/presenter.h"
#include "services/system_settings.h"

namespace ripple::fuzz {
namespace {

// One input stays fast: so many images, so many field columns in all, and
// a per-image column budget after which the next keys are typed anyway.
// The field costs most of the time, so only an input that asks for whole
// images gets enough columns for one.
constexpr int kImageLimit = 24;
constexpr long kColumnLimit = 160;
constexpr long kWholeImageColumnLimit = 700;
constexpr int kLastColumn = 639;

// Keys typed together, either during drawing once the image has reached
// `column`, or when the loop next waits.
struct Burst {
  bool while_waiting;
  int column;
  std::vector<KeyPair> keys;
};

class FuzzPlatform : public KeySource, public Presenter, public SystemSettings {
 public:
  FuzzPlatform(std::deque<Burst> bursts, int column_budget)
      : bursts_(std::move(bursts)),
        column_budget_(column_budget),
        column_limit_(column_budget == kLastColumn ? kWholeImageColumnLimit : kColumnLimit) {}

  void Attach(const Machine& machine) { machine_ = &machine; }

  bool KeyAvailable() override { return !buffer_.Empty(); }
  KeyPair ReadKey() override {
    FUZZ_CHECK(!buffer_.Empty());
    return buffer_.Pop();
  }
  bool InputEnded() override { return ended_; }
  void WaitForKey() override {
    FUZZ_CHECK(!drawing_);
    if (images_ended_ >= kImageLimit || bursts_.empty()) {
      ended_ = true;
      return;
    }
    TypeNextBurst();
  }

  bool OpenGraphicsMode() override { return !refuse_graphics_; }
  void ColumnDrawn(const ScreenState&, std::int32_t column) override {
    if (!drawing_) StartImage();
    FUZZ_CHECK(column == last_column_ + 1 && column <= kLastColumn);
    last_column_ = column;
    if (++columns_ >= column_limit_) {
      ended_ = true;
      return;
    }
    const bool due =
        !bursts_.empty() && !bursts_.front().while_waiting && bursts_.front().column <= column;
    if (due || column >= column_budget_) {
      if (bursts_.empty()) {
        ended_ = true;
      } else {
        TypeNextBurst();
      }
    }
  }
  void ImageEnded(const ScreenState&) override {
    // A key is looked for only after a column, so every image has one.
    FUZZ_CHECK(drawing_);
    drawing_ = false;
    ++images_ended_;
  }
  void RestoreTextMode(const ScreenState&) override { ++screen_restores_; }
  void Restore() override { ++settings_restores_; }

  void RefuseGraphics() { refuse_graphics_ = true; }
  int images_ended() const { return images_ended_; }
  int screen_restores() const { return screen_restores_; }
  int settings_restores() const { return settings_restores_; }
  std::optional<int> last_frame() const { return last_frame_; }

 private:
  // Image 0 first, then each image one further, 16 followed by 1.
  void StartImage() {
    drawing_ = true;
    last_column_ = -1;
    const int frame = machine_->display.frame_index;
    FUZZ_CHECK(frame == (last_frame_ ? *last_frame_ % 16 + 1 : 0));
    last_frame_ = frame;
  }

  void TypeNextBurst() {
    for (const KeyPair& key : bursts_.front().keys) buffer_.Push(key);  // a full buffer loses keys
    bursts_.pop_front();
  }

  const Machine* machine_ = nullptr;
  std::deque<Burst> bursts_;
  int column_budget_;
  long column_limit_;
  KeyBuffer buffer_;
  bool refuse_graphics_ = false;
  bool ended_ = false;
  bool drawing_ = false;
  int last_column_ = -1;
  long columns_ = 0;
  int images_ended_ = 0;
  int screen_restores_ = 0;
  int settings_restores_ = 0;
  std::optional<int> last_frame_;
};

// Keys come often as A, Esc, the break key and keys the poll drops, so that
// images advance, end and keep drawing; otherwise any pair at all.
KeyPair ReadKeyPair(FuzzInput& in) {
  static constexpr KeyPair kCommon[] = {
      {'A', 0x1E}, {'a', 0x1E}, {27, 0x01}, {0, 0}, {0, 0x1C}, {0xFD, 0}, {0, 0x48}, {0xE0, 0x48},
  };
  const std::uint8_t selector = in.Byte();
  if (selector < 0x80) return kCommon[selector % 8];
  return KeyPair{in.Byte(), in.Byte()};
}

std::deque<Burst> ReadBursts(FuzzInput& in) {
  std::deque<Burst> bursts;
  while (!in.Empty()) {
    const std::uint8_t header = in.Byte();
    Burst burst{(header & 1) != 0, 0, {}};
    if (!burst.while_waiting) burst.column = in.Byte();
    const int count = 1 + (header >> 1) % 4;
    for (int k = 0; k < count; ++k) burst.keys.push_back(ReadKeyPair(in));
    bursts.push_back(std::move(burst));
  }
  return bursts;
}

// The sixteen grey values of the set-up, each on its own line.
std::string SetUpText() {
  std::string text;
  for (int grey = 63; grey >= 3; grey -= 4) {
    text += ' ';
    text += std::to_string(grey);
    text += " \r\n";
  }
  return text;
}

}  // namespace
}  // namespace ripple::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ripple;
  using namespace ripple::fuzz;
  FuzzInput in(data, size);
  const std::uint8_t flags = in.Byte();
  const bool redirect_input = (flags & 1) != 0;
  const bool redirect_output = (flags & 2) != 0;
  const bool refuse_graphics = (flags & 0xFC) == 0xFC;
  // 255 draws whole images, as far as the column limit allows.
  const std::uint8_t budget = in.Byte();
  const int column_budget = budget == 255 ? kLastColumn : budget % 24;

  const std::string_view input_bytes = redirect_input ? in.Bytes(in.Remaining()) : "";
  FuzzPlatform platform(redirect_input ? std::deque<Burst>{} : ReadBursts(in), column_budget);
  if (refuse_graphics) platform.RefuseGraphics();
  testing::BytesInput input(input_bytes);
  testing::StringOutput output;
  Machine machine(PlatformLinks{platform, platform, redirect_input ? &input : nullptr,
                                redirect_output ? &output : nullptr, &platform});
  platform.Attach(machine);
  // The tables of the field cost a whole image to build, more than most
  // inputs draw: those draw their few columns literally, and only inputs
  // that ask for whole images draw them from the tables.
  machine.display.field_path = budget == 255 ? FieldPath::kTabulated : FieldPath::kLiteral;

  const RunOutcome outcome = RunProgram(machine);
  const int frame = machine.display.frame_index;
  FUZZ_CHECK(frame >= 0 && frame <= 16);
  FUZZ_CHECK(platform.settings_restores() == 1);
  FUZZ_CHECK(machine.screen.mode == kTextMode);
  if (refuse_graphics) {
    // The display cannot give the mode: error 5, the screen left as it was.
    FUZZ_CHECK(outcome.exit_status != 0 && outcome.report.find("5") != std::string::npos);
    FUZZ_CHECK(platform.screen_restores() == 0 && platform.images_ended() == 0);
    return 0;
  }
  FUZZ_CHECK(outcome.exit_status == 0 && outcome.report.empty());
  FUZZ_CHECK(platform.screen_restores() == 1);
  // A step of the frame index is always followed by a column of its image.
  const std::optional<int> last = platform.last_frame();
  FUZZ_CHECK(last && frame == *last);
  if (redirect_input) {
    // Every poll takes a byte: the first stops image 0 after column 0 and
    // the drain reads the rest, so only the end of the input ends the run.
    FUZZ_CHECK(input.reads() == input_bytes.size());
    FUZZ_CHECK(platform.images_ended() == (input_bytes.empty() ? 0 : 1));
    FUZZ_CHECK(frame == 0);
  }
  if (redirect_output) FUZZ_CHECK(output.text().rfind(SetUpText(), 0) == 0);
  return 0;
}

#include "platform/pictures/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ripple {

namespace {

constexpr int kColours = 16;
constexpr int kColourResolution = 8;

// The part of the screen a frame stores, inclusive of its first and
// exclusive of its last row and column.
struct Rectangle {
  int left = 0;
  int top = 0;
  int right = kScreenWidth;
  int bottom = kScreenHeight;
};

// The smallest rectangle holding every pixel that differs from the last
// frame; one pixel when nothing does, since a frame cannot be empty.
Rectangle ChangedRectangle(const std::vector<std::uint8_t>& previous, const std::uint8_t* surface) {
  Rectangle changed{kScreenWidth, kScreenHeight, 0, 0};
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth;
    const auto first = std::mismatch(
        previous.begin() + static_cast<std::ptrdiff_t>(row),
        previous.begin() + static_cast<std::ptrdiff_t>(row) + kScreenWidth, surface + row);
    if (first.second == surface + row + kScreenWidth) continue;
    int last = kScreenWidth - 1;
    while (previous[row + static_cast<std::size_t>(last)] ==
           surface[row + static_cast<std::size_t>(last)]) {
      --last;
    }
    changed.left = std::min(changed.left, static_cast<int>(first.second - (surface + row)));
    changed.right = std::max(changed.right, last + 1);
    changed.top = std::min(changed.top, y);
    changed.bottom = y + 1;
  }
  if (changed.right == 0) return Rectangle{0, 0, 1, 1};
  return changed;
}

struct ColourMap {
  ColorMapObject* map = nullptr;
  explicit ColourMap(const std::array<Rgb8, 16>& palette) {
    GifColorType colours[kColours];
    for (int k = 0; k < kColours; ++k) {
      const Rgb8 c = palette[static_cast<std::size_t>(k)];
      colours[k] = GifColorType{c.red, c.green, c.blue};
    }
    map = GifMakeMapObject(kColours, colours);
  }
  ~ColourMap() { GifFreeMapObject(map); }
  ColourMap(const ColourMap&) = delete;
  ColourMap& operator=(const ColourMap&) = delete;
};

const char* GifMessage(int code, const char* otherwise) {
  const char* what = GifErrorString(code);
  return what != nullptr ? what : otherwise;
}

}  // namespace

// giflib hands the bytes here; the sink keeps the errno of a failed write.
int GifWriter::WriteBytes(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* sink = static_cast<Sink*>(gif->UserData);
  const std::size_t written = std::fwrite(bytes, 1, static_cast<std::size_t>(length), sink->stream);
  if (written != static_cast<std::size_t>(length)) sink->saved_errno = errno;
  return static_cast<int>(written);
}

GifWriter::~GifWriter() {
  if (gif_ != nullptr) {
    int ignored = 0;
    EGifCloseFile(gif_, &ignored);
  }
  file_.Discard();
}

Failure GifWriter::WriteFailure(int code, const char* what) const {
  // A failed write of the sink says more than giflib's own code.
  if (sink_.saved_errno != 0) return FailureFromErrno(path_, sink_.saved_errno);
  return Failure{path_ + ": " + GifMessage(code, what), 0};
}

Failure GifWriter::WriteFailure() const {
  return WriteFailure(gif_ != nullptr ? gif_->Error : 0, "cannot write the GIF");
}

Result<void> GifWriter::Start(const std::array<Rgb8, 16>& palette) {
  if (auto opened = file_.Open(path_); !opened) return opened;
  int code = 0;
  sink_ = Sink{file_.stream(), 0};
  gif_ = EGifOpen(&sink_, WriteBytes, &code);
  if (gif_ == nullptr) return WriteFailure(code, "cannot start the GIF");
  EGifSetGifVersion(gif_, true);
  palette_ = palette;
  const ColourMap global(palette);
  if (EGifPutScreenDesc(gif_, kScreenWidth, kScreenHeight, kColourResolution, 0, global.map) ==
      GIF_ERROR) {
    return WriteFailure();
  }
  // The application extension that browsers read as "loop for ever".
  const GifByteType loop[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 3, loop) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    return WriteFailure();
  }
  previous_.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
  line_.resize(kScreenWidth);
  return Success();
}

Result<void> GifWriter::AddFrame(const ScreenState& screen) {
  const std::array<Rgb8, 16> palette = ShownPalette(screen);
  const bool first = gif_ == nullptr;
  if (first) {
    if (auto started = Start(palette); !started) return started;
  }
  const std::uint8_t* surface = screen.surface.data();
  // A frame in other colours than the table brings its own, and all of it,
  // since the colours of the pixels it leaves in place would change too.
  const bool own_colours = palette != palette_;
  const Rectangle frame = first || own_colours ? Rectangle{} : ChangedRectangle(previous_, surface);

  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = frame_ms_ / 10;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
      GIF_ERROR) {
    return WriteFailure();
  }
  const ColourMap local(palette);
  if (EGifPutImageDesc(gif_, frame.left, frame.top, frame.right - frame.left,
                       frame.bottom - frame.top, false,
                       own_colours ? local.map : nullptr) == GIF_ERROR) {
    return WriteFailure();
  }
  const int width = frame.right - frame.left;
  for (int y = frame.top; y < frame.bottom; ++y) {
    const std::uint8_t* row = surface + static_cast<std::size_t>(y) * kScreenWidth + frame.left;
    for (int x = 0; x < width; ++x) line_[static_cast<std::size_t>(x)] = row[x] & 0x0F;
    if (EGifPutLine(gif_, line_.data(), width) == GIF_ERROR) return WriteFailure();
  }
  std::copy(surface, surface + previous_.size(), previous_.begin());
  ++frames_;
  return Success();
}

Result<void> GifWriter::Finish() {
  if (gif_ == nullptr) return Failure{path_ + ": no picture to write", 0};
  int code = 0;
  // Closing writes the trailer through the same sink.
  const bool closed = EGifCloseFile(gif_, &code) == GIF_OK;
  gif_ = nullptr;
  if (!closed) {
    const Failure failure = WriteFailure(code, "cannot end the GIF");
    file_.Discard();
    return failure;
  }
  return file_.Commit();
}

}  // namespace ripple

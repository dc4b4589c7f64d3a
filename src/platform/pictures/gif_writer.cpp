#include "platform/pictures/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>

#include "platform/pictures/picture_queue.h"
#include "platform/system/quiet_thread.h"

namespace ripple {

namespace {

constexpr int kColours = 16;
constexpr int kColourResolution = 8;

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

// Rows are compared whole, and a row that differs is searched only where
// it could widen the rectangle found so far.
GifWriter::Rectangle GifWriter::ChangedRectangle(const std::uint8_t* previous,
                                                 const std::uint8_t* surface) {
  Rectangle changed{kScreenWidth, kScreenHeight, 0, 0};
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth;
    const std::uint8_t* before = previous + row;
    const std::uint8_t* now = surface + row;
    if (std::memcmp(before, now, kScreenWidth) == 0) continue;
    int left = 0;
    while (left < changed.left && before[left] == now[left]) ++left;
    int last = kScreenWidth - 1;
    while (last >= changed.right && before[last] == now[last]) --last;
    changed.left = std::min(changed.left, left);
    changed.right = std::max(changed.right, last + 1);
    changed.top = std::min(changed.top, y);
    changed.bottom = y + 1;
  }
  if (changed.right == 0) return Rectangle{0, 0, 1, 1};
  return changed;
}

// giflib hands the bytes here; the sink keeps the errno of a failed write.
int GifWriter::WriteBytes(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* sink = static_cast<Sink*>(gif->UserData);
  const std::size_t written = std::fwrite(bytes, 1, static_cast<std::size_t>(length), sink->stream);
  if (written != static_cast<std::size_t>(length)) sink->saved_errno = errno;
  return static_cast<int>(written);
}

GifWriter::GifWriter(std::string path, int frame_ms, int folder_fd)
    : path_(std::move(path)),
      frame_ms_(frame_ms),
      folder_fd_(folder_fd),
      workers_(DefaultPictureWorkers()),
      jobs_(2 * std::max(workers_, 1u)) {}

GifWriter::~GifWriter() {
  WaitForFrames();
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
  if (auto opened = file_.Open(path_, folder_fd_); !opened) return opened;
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
  return Success();
}

// One frame as the file holds it: the graphics control extension, the
// image descriptor (with the frame's own colour table, if any) and the
// compressed pixels, laid out as giflib lays them out.
Result<std::vector<std::uint8_t>> GifWriter::EncodeFrame(const FrameJob& job, Coder& coder) {
  const Rectangle& frame = job.rectangle;
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) / 2);
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = job.delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  bytes.insert(bytes.end(), {0x21, GRAPHICS_EXT_FUNC_CODE, static_cast<std::uint8_t>(length)});
  bytes.insert(bytes.end(), extension, extension + length);
  bytes.push_back(0);
  const auto word = [&bytes](int value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  };
  bytes.push_back(0x2C);
  word(frame.left);
  word(frame.top);
  word(width);
  word(height);
  // A table of its own, of 2^(3 + 1) entries, not interlaced, not sorted.
  bytes.push_back(job.own_colours ? 0x80 | (4 - 1) : 0);
  if (job.own_colours) {
    for (const Rgb8& colour : job.palette)
      bytes.insert(bytes.end(), {colour.red, colour.green, colour.blue});
  }
  // The rectangle's colour indices, row by row.
  coder.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = frame.top; y < frame.bottom; ++y) {
    const std::uint8_t* row =
        job.screen.get() + static_cast<std::size_t>(y) * kScreenWidth + frame.left;
    std::uint8_t* line =
        &coder.pixels[static_cast<std::size_t>(y - frame.top) * static_cast<std::size_t>(width)];
    for (int x = 0; x < width; ++x) line[x] = row[x] & 0x0F;
  }
  coder.data.Append(coder.pixels.data(), coder.pixels.size(), bytes);
  return bytes;
}

Result<void> GifWriter::AddFrame(const ScreenState& screen) {
  if (auto failed = FailureSoFar()) return *failed;
  const std::array<Rgb8, 16> palette = ShownPalette(screen);
  const bool first = gif_ == nullptr;
  if (first) {
    if (auto started = Start(palette); !started) return started;
    StartWorkers();
  }
  const std::uint8_t* surface = screen.surface.data();
  const std::int64_t number = frames_;
  const auto slots = static_cast<std::int64_t>(jobs_.size());
  // A slot is filled again once its last frame is written, and so read.
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return written_ > number - slots; });
  }
  FrameJob& job = jobs_[static_cast<std::size_t>(number % slots)];
  // The screen before is the last frame's slot, or this one's when there
  // is one slot: compared before it is overwritten.
  const FrameJob& before = jobs_[static_cast<std::size_t>((number + slots - 1) % slots)];
  // A frame in other colours than the table brings its own, and all of it,
  // since the colours of the pixels it leaves in place would change too.
  const bool own_colours = palette != palette_;
  const Rectangle frame =
      first || own_colours ? Rectangle{} : ChangedRectangle(before.screen.get(), surface);
  if (!job.screen) job.screen.reset(new std::uint8_t[screen.surface.size()]);
  std::memcpy(job.screen.get(), surface, screen.surface.size());
  job.number = number;
  job.delay = frame_ms_ / 10;
  job.file_palette = palette_;
  job.palette = palette;
  job.own_colours = own_colours;
  job.rectangle = frame;
  ++frames_;
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    queued_ = frames_;
    // A busy worker takes the next frame as it finishes its own, so one
    // frame waiting needs no other: a wake-up costs the drawing's thread
    // more than a frame waiting a little. A second frame waiting, or no
    // worker busy, wakes one.
    const auto busy = static_cast<unsigned>(threads_.size()) - idle_workers_;
    wake = idle_workers_ > 0 && (busy == 0 || queued_ - coded_ > 1);
  }
  if (threads_.empty()) {
    // No worker: the frame is compressed here and now.
    Settle(job, EncodeFrame(job, own_coder_));
    if (auto failed = FailureSoFar()) return *failed;
    return Success();
  }
  if (wake) frame_queued_.notify_one();
  return Success();
}

// The workers live as long as the animation: a thread started for each
// frame cost the drawing more than the frame's coding.
void GifWriter::StartWorkers() {
  for (unsigned k = 0; k < workers_; ++k) {
    try {
      threads_.push_back(StartQuietThread([this] {
        GiveWayToTheDrawing();
        Work();
      }));
    } catch (const std::exception&) {
      break;  // the frames are shared among the threads there are, or coded here
    }
  }
}

void GifWriter::Work() {
  Coder coder;
  for (;;) {
    std::int64_t number = 0;
    {
      std::unique_lock lock(mutex_);
      if (!stopping_ && coded_ == queued_) {
        ++idle_workers_;
        frame_queued_.wait(lock, [this] { return stopping_ || coded_ < queued_; });
        --idle_workers_;
      }
      if (coded_ == queued_) return;
      number = coded_++;
    }
    FrameJob& job =
        jobs_[static_cast<std::size_t>(number % static_cast<std::int64_t>(jobs_.size()))];
    Settle(job, EncodeFrame(job, coder));
  }
}

// A worker never waits for the frames before its own: it leaves its frame
// coded, and whoever codes the frame whose turn it is writes it and every
// coded one after it. The frames reach the file strictly in order; after
// one fails, none after it is written.
void GifWriter::Settle(FrameJob& job, Result<std::vector<std::uint8_t>> encoded) {
  std::unique_lock lock(mutex_);
  job.encoded = std::move(encoded);
  const auto slots = static_cast<std::int64_t>(jobs_.size());
  for (;;) {
    // The frames up to queued_ are filled; the slot after them may be
    // being filled now.
    if (written_ == queued_) break;
    FrameJob& next = jobs_[static_cast<std::size_t>(written_ % slots)];
    if (!next.encoded) break;
    const Result<std::vector<std::uint8_t>>& bytes = *next.encoded;
    if (!failure_) {
      if (!bytes) {
        failure_ = Failure{path_ + ": " + bytes.failure().message, 0};
      } else if (WriteBytes(gif_, bytes.value().data(), static_cast<int>(bytes.value().size())) !=
                 static_cast<int>(bytes.value().size())) {
        failure_ = WriteFailure(0, "cannot write the GIF");
      }
    }
    next.encoded.reset();
    ++written_;
  }
  lock.unlock();
  changed_.notify_all();
}

std::optional<Failure> GifWriter::FailureSoFar() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

void GifWriter::WaitForFrames() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  frame_queued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

Result<void> GifWriter::Finish() {
  if (gif_ == nullptr) return Failure{path_ + ": no picture to write", 0};
  WaitForFrames();
  if (auto failed = FailureSoFar()) {
    int ignored = 0;
    EGifCloseFile(gif_, &ignored);
    gif_ = nullptr;
    file_.Discard();
    return *failed;
  }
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

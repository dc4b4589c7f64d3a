#include "platform/pictures/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/pictures/picture_queue.h"
#ifdef _WIN32
#include "platform/windows/quiet_thread.h"
#else
#include "platform/posix/quiet_thread.h"
#endif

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
GifWriter::Rectangle GifWriter::ChangedRectangle(const std::vector<std::uint8_t>& previous,
                                                 const std::uint8_t* surface) {
  Rectangle changed{kScreenWidth, kScreenHeight, 0, 0};
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth;
    const std::uint8_t* before = previous.data() + row;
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

GifWriter::GifWriter(std::string path, int frame_ms)
    : path_(std::move(path)),
      frame_ms_(frame_ms),
      workers_(DefaultPictureWorkers()),
      threads_(workers_),
      jobs_(std::max(workers_, 1u)) {}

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
  return Success();
}

// One frame as the file holds it: the graphics control extension, the
// image descriptor (with the frame's own colour table, if any) and the
// compressed pixels. giflib writes a whole file, so the frame is made as
// a file of its own in memory, its header and trailer left out.
Result<std::vector<std::uint8_t>> GifWriter::EncodeFrame(const FrameJob& job) {
  struct Memory {
    std::vector<std::uint8_t> bytes;
    static int Write(GifFileType* gif, const GifByteType* bytes, int length) {
      auto& to = static_cast<Memory*>(gif->UserData)->bytes;
      to.insert(to.end(), bytes, bytes + length);
      return length;
    }
  } memory;
  const Rectangle& frame = job.rectangle;
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  memory.bytes.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) / 2);
  int code = 0;
  GifFileType* gif = EGifOpen(&memory, Memory::Write, &code);
  if (gif == nullptr) return Failure{GifMessage(code, "cannot make a GIF frame"), 0};
  EGifSetGifVersion(gif, true);
  const ColourMap global(job.file_palette);
  const ColourMap local(job.palette);
  bool made = EGifPutScreenDesc(gif, kScreenWidth, kScreenHeight, kColourResolution, 0,
                                global.map) != GIF_ERROR;
  const std::size_t header = memory.bytes.size();
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = job.delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  made = made &&
         EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
             GIF_ERROR &&
         EGifPutImageDesc(gif, frame.left, frame.top, width, height, false,
                          job.own_colours ? local.map : nullptr) != GIF_ERROR;
  for (int y = 0; made && y < height; ++y) {
    made =
        EGifPutLine(gif, &job.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)],
                    width) != GIF_ERROR;
  }
  const int error = gif->Error;
  int closed_code = 0;
  // Closing adds the trailer, which is the whole file's to write.
  const bool closed = EGifCloseFile(gif, &closed_code) == GIF_OK;
  if (!made) return Failure{GifMessage(error, "cannot make a GIF frame"), 0};
  if (!closed) return Failure{GifMessage(closed_code, "cannot make a GIF frame"), 0};
  memory.bytes.pop_back();
  memory.bytes.erase(memory.bytes.begin(),
                     memory.bytes.begin() + static_cast<std::ptrdiff_t>(header));
  return std::move(memory.bytes);
}

Result<void> GifWriter::AddFrame(const ScreenState& screen) {
  if (auto failed = FailureSoFar()) return *failed;
  const std::array<Rgb8, 16> palette = ShownPalette(screen);
  const bool first = gif_ == nullptr;
  if (first) {
    if (auto started = Start(palette); !started) return started;
  }
  const std::uint8_t* surface = screen.surface.data();
  const std::int64_t number = frames_;
  // A frame in other colours than the table brings its own, and all of it,
  // since the colours of the pixels it leaves in place would change too.
  const bool own_colours = palette != palette_;
  const Rectangle frame = first || own_colours ? Rectangle{} : ChangedRectangle(previous_, surface);

  // Each frame is compressed on a thread of its own, a few at once, and
  // written in its turn: compressing is most of the time a frame costs.
  // A slot's job is filled again once its last frame is written.
  const std::size_t slot = workers_ == 0 ? 0 : static_cast<std::size_t>(number) % workers_;
  if (workers_ != 0) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return written_ > number - static_cast<std::int64_t>(workers_); });
  }
  if (threads_.size() > slot && threads_[slot].joinable()) threads_[slot].join();
  FrameJob& job = jobs_[slot];
  if (!job.pixels) {
    // Left unset: every frame writes the part it stores before it is read.
    job.pixels.reset(new std::uint8_t[static_cast<std::size_t>(kScreenWidth) * kScreenHeight]);
  }
  job.number = number;
  job.delay = frame_ms_ / 10;
  job.file_palette = palette_;
  job.palette = palette;
  job.own_colours = own_colours;
  job.rectangle = frame;
  const auto width = static_cast<std::size_t>(frame.right - frame.left);
  for (int y = frame.top; y < frame.bottom; ++y) {
    const std::uint8_t* row = surface + static_cast<std::size_t>(y) * kScreenWidth + frame.left;
    std::uint8_t* line = &job.pixels[static_cast<std::size_t>(y - frame.top) * width];
    for (std::size_t x = 0; x < width; ++x) line[x] = row[x] & 0x0F;
  }
  std::copy(surface, surface + previous_.size(), previous_.begin());
  ++frames_;
  if (workers_ != 0) {
    try {
      threads_[slot] = StartQuietThread([this, &job] {
        GiveWayToTheDrawing();
        WriteInTurn(job.number, EncodeFrame(job));
      });
      return Success();
    } catch (const std::system_error&) {
      // No thread to be had: the frame is compressed here.
    }
  }
  WriteInTurn(job.number, EncodeFrame(job));
  if (auto failed = FailureSoFar()) return *failed;
  return Success();
}

// The frames reach the file strictly in order; after one fails, none
// after it is written.
void GifWriter::WriteInTurn(std::int64_t number, Result<std::vector<std::uint8_t>> encoded) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return written_ == number; });
  if (!failure_) {
    if (!encoded) {
      failure_ = Failure{path_ + ": " + encoded.failure().message, 0};
    } else if (WriteBytes(gif_, encoded.value().data(), static_cast<int>(encoded.value().size())) !=
               static_cast<int>(encoded.value().size())) {
      failure_ = WriteFailure(0, "cannot write the GIF");
    }
  }
  ++written_;
  lock.unlock();
  changed_.notify_all();
}

std::optional<Failure> GifWriter::FailureSoFar() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

void GifWriter::WaitForFrames() {
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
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

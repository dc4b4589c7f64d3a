#include "platform/pictures/picture_queue.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <iterator>
#include <utility>

#include "platform/pictures/image_data_deflate.h"
#include "platform/pictures/png_writer.h"
#include "platform/system/quiet_thread.h"
#include "platform/system/usable_processors.h"
#include "platform/worker_thread_setting.h"
#include "services/screen.h"

namespace ripple {

namespace {

// A file refused for want of room on the disk, or in the user's quota.
bool OutOfSpace(const Result<void>& written) {
  if (written) return false;
  const int cause = written.failure().cause;
#ifdef EDQUOT
  if (cause == EDQUOT) return true;
#endif
  return cause == ENOSPC;
}

}  // namespace

PictureQueue::PictureQueue(unsigned workers, ThreadStarter start, int folder_fd)
    : workers_(workers), start_(std::move(start)), folder_fd_(folder_fd) {}

// With the first picture. A process may be refused threads (a small limit
// on processes): as many work as could be started, and with none the
// caller writes each picture, as with no worker. Only the caller changes
// workers_, under the lock, before any job is queued for the workers.
void PictureQueue::StartWorkers() {
  workers_started_ = true;
  for (unsigned k = 0; k < workers_; ++k) {
    auto work = [this] {
      GiveWayToTheDrawing();
      Work();
      ReleaseThreadCompression();
    };
    try {
      threads_.push_back(start_ ? start_(work) : StartQuietThread(work));
    } catch (const std::exception&) {
      break;
    }
  }
  workers_ = static_cast<unsigned>(threads_.size());
}

PictureQueue::~PictureQueue() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return AllDone(); });
    stopping_ = true;
  }
  changed_.notify_all();
  job_queued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

Result<void> PictureQueue::Queue(const ScreenState& screen, const std::string& path) {
  if (auto failed = FailureSoFar()) return *failed;
  auto file = std::make_unique<ReplacedFile>();
  // The first picture's file is opened here, so that a folder that cannot
  // take it fails at once. The workers open the later ones: beside the
  // renames of the pictures before it an open waits its turn in the
  // folder, and the drawing would wait with it.
  if (!workers_started_) {
    const std::lock_guard lock(mutex_);
    StartWorkers();
  }
  if (workers_ == 0 || !first_opened_) {
    if (auto opened = file->Open(path, folder_fd_); !opened) return opened;
    first_opened_ = true;
  }
  Job job{0, path, nullptr, std::move(file)};
  {
    std::unique_lock lock(mutex_);
    // Room for two pictures a worker: enough to ride out a slow picture,
    // few enough that a recording on a busy machine stays small. Pictures
    // encoded but not yet in their place hold their file and their packed
    // picture (150 KB), and a few more of them may wait.
    const std::int64_t workers = std::max(workers_, 1u);
    changed_.wait(lock, [&] {
      return queued_ - encoded_ < 2 * workers && queued_ - finished_ < 8 * workers;
    });
    if (!spare_pictures_.empty()) {
      job.picture = std::move(spare_pictures_.back());
      spare_pictures_.pop_back();
    }
  }
  if (!job.picture) job.picture = std::make_unique<PackedPicture>();
  PackPicture(screen, *job.picture);
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    job.number = queued_++;
    if (workers_ > 0) waiting_.push_back(std::move(job));
    // A worker that is busy takes the next job as it finishes its own, so
    // one waiting job needs no other: a wake-up costs the drawing thread
    // more than a picture waiting a little. A second job waiting, or no
    // worker busy, wakes one.
    wake = idle_workers_ > 0 && (busy_workers_ == 0 || waiting_.size() > 1);
  }
  if (workers_ == 0) {
    // No worker: the picture is written here and now, in its turn.
    Encode(job);
    return Success();
  }
  if (wake) job_queued_.notify_one();
  return Success();
}

std::optional<Failure> PictureQueue::FailureSoFar() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

// Once space has run out a worker takes a job only when no other picture
// is being written and what the pictures replaced is gone, so that each
// picture has all the room there is.
bool PictureQueue::MayTakeJob() const {
  if (waiting_.empty()) return false;
  return !one_at_a_time_ || (busy_workers_ == 0 && removing_ == 0 && !write_again_);
}

bool PictureQueue::AllDone() const {
  return finished_ == queued_ && removing_ == 0;
}

Result<void> PictureQueue::Finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return AllDone(); });
  if (failure_) return *failure_;
  return Success();
}

int PictureQueue::pictures_kept() const {
  std::lock_guard lock(mutex_);
  return kept_;
}

void PictureQueue::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      if (!MayTakeJob() && !stopping_) {
        ++idle_workers_;
        job_queued_.wait(lock, [this] { return stopping_ || MayTakeJob(); });
        --idle_workers_;
      }
      if (!MayTakeJob()) return;
      job = std::move(waiting_.front());
      waiting_.pop_front();
      ++busy_workers_;
    }
    Encode(job);
  }
}

void PictureQueue::Encode(Job& job) {
  Result<void> written =
      job.file->stream() != nullptr ? Success() : job.file->Open(job.path, folder_fd_);
  if (written) written = WritePackedPngInto(*job.picture, job.file->stream(), job.path);
  if (written) written = job.file->Close();
  Settle(job, std::move(written));
}

// A worker never waits for the pictures before its own: it leaves its
// picture encoded, and whoever finishes the picture whose turn it is puts
// it and every encoded one after it in place.
void PictureQueue::Settle(Job& job, Result<void> written) {
  std::unique_lock lock(mutex_);
  ++encoded_;
  if (workers_ > 0) --busy_workers_;
  encoded_out_of_turn_.emplace(job.number, Encoded{std::move(job.path), std::move(job.picture),
                                                   std::move(job.file), std::move(written)});
  std::vector<std::unique_ptr<ReplacedFile>> put;
  if (!putting_in_place_) {
    putting_in_place_ = true;
    put = PutInPlaceInOrder(lock);
    putting_in_place_ = false;
  }
  WriteAgainOnceAlone();
  bool wake_worker = one_at_a_time_ && MayTakeJob();
  lock.unlock();
  changed_.notify_all();
  if (wake_worker) job_queued_.notify_one();
  if (put.empty()) return;
  // What the pictures replaced goes now, beside the other workers, and
  // the turns go on without waiting for it.
  const auto removed = static_cast<std::int64_t>(put.size());
  put.clear();
  lock.lock();
  removing_ -= removed;
  wake_worker = one_at_a_time_ && MayTakeJob();
  lock.unlock();
  changed_.notify_all();
  if (wake_worker) job_queued_.notify_one();
}

// The picture refused for want of space is written again once no picture
// after it is being written: those already written let their room go and
// are written again after it, in order. Under the lock, and only while no
// thread works through the turns.
bool PictureQueue::WriteAgainOnceAlone() {
  if (!write_again_ || busy_workers_ > 0 || putting_in_place_) return false;
  std::vector<Job> again;
  again.push_back(std::move(*write_again_));
  write_again_.reset();
  for (auto& [number, encoded] : encoded_out_of_turn_) {
    encoded.file->Discard();
    again.push_back(Job{number, std::move(encoded.path), std::move(encoded.picture), nullptr});
  }
  encoded_out_of_turn_.clear();
  encoded_ -= static_cast<std::int64_t>(again.size());
  for (Job& job : again) job.file = std::make_unique<ReplacedFile>();
  waiting_.insert(waiting_.begin(), std::make_move_iterator(again.begin()),
                  std::make_move_iterator(again.end()));
  return true;
}

// Putting a picture in place is what makes it appear, so it is the one
// step taken in order; a picture whose predecessor failed is thrown away.
// One thread at a time works through the turns, and lets the lock go while
// it puts a picture in place. The pictures put in place come back, to be
// let go out of turn: that removes the files they replaced.
std::vector<std::unique_ptr<ReplacedFile>> PictureQueue::PutInPlaceInOrder(
    std::unique_lock<std::mutex>& lock) {
  std::vector<std::unique_ptr<ReplacedFile>> put;
  for (auto next = encoded_out_of_turn_.find(finished_); next != encoded_out_of_turn_.end();
       next = encoded_out_of_turn_.find(finished_)) {
    Encoded picture = std::move(next->second);
    encoded_out_of_turn_.erase(next);
    const bool earlier_failed = failure_.has_value();
    if (!earlier_failed && OutOfSpace(picture.written) && !one_at_a_time_ && workers_ > 0) {
      // The pictures being written after it may hold the room it needed.
      picture.file->Discard();
      one_at_a_time_ = true;
      write_again_ = Job{finished_, std::move(picture.path), std::move(picture.picture), nullptr};
      break;
    }
    spare_pictures_.push_back(std::move(picture.picture));
    lock.unlock();
    Result<void> written = std::move(picture.written);
    if (!earlier_failed && written) written = picture.file->PutInPlace();
    if (earlier_failed || !written) picture.file->Discard();
    lock.lock();
    if (!earlier_failed) {
      if (written) {
        ++kept_;
      } else {
        failure_ = written.failure();
        has_failed_.store(true, std::memory_order_relaxed);
      }
    }
    put.push_back(std::move(picture.file));
    ++removing_;
    ++finished_;
  }
  return put;
}

unsigned DefaultPictureWorkers() {
  const unsigned workers =
      WorkerThreads(WorkerThreadSetting(), std::clamp(UsableProcessors(), 1u, 8u));
  return workers > 0 && QuietThreadsGetToRun() ? workers : 0;
}

}  // namespace ripple

#include "platform/pictures/picture_queue.h"

#include <sched.h>

#include <algorithm>
#include <utility>

#include "platform/pictures/png_writer.h"
#include "platform/posix/quiet_thread.h"
#include "services/screen.h"
#include "services/worker_threads.h"

namespace ripple {

PictureQueue::PictureQueue(unsigned workers) : workers_(workers) {}

PictureQueue::~PictureQueue() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return finished_ == queued_; });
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
  if (workers_ == 0 || !first_opened_) {
    if (auto opened = file->Open(path); !opened) return opened;
    first_opened_ = true;
  }
  Job job{0, path, nullptr, std::move(file)};
  {
    std::unique_lock lock(mutex_);
    // Room for two pictures a worker: enough to ride out a slow one, few
    // enough that a recording on a busy machine stays small.
    changed_.wait(
        lock, [this] { return queued_ - finished_ < 2 * std::int64_t{std::max(workers_, 1u)}; });
    if (!spare_screens_.empty()) {
      job.screen = std::move(spare_screens_.back());
      spare_screens_.pop_back();
    }
  }
  if (job.screen) {
    *job.screen = screen;
  } else {
    job.screen = std::make_unique<ScreenState>(screen);
  }
  {
    std::lock_guard lock(mutex_);
    if (threads_.empty()) {
      for (unsigned k = 0; k < workers_; ++k)
        threads_.push_back(StartQuietThread([this] { Work(); }));
    }
    job.number = queued_++;
    if (workers_ > 0) waiting_.push_back(std::move(job));
  }
  if (workers_ == 0) {
    // No worker: the picture is written here and now, in its turn.
    Encode(job);
    return Success();
  }
  // One worker is enough for one job; waking them all for each made the
  // drawing thread pay for every wake-up.
  job_queued_.notify_one();
  return Success();
}

std::optional<Failure> PictureQueue::FailureSoFar() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

Result<void> PictureQueue::Finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return finished_ == queued_; });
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
      job_queued_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      job = std::move(waiting_.front());
      waiting_.pop_front();
    }
    Encode(job);
  }
}

void PictureQueue::Encode(Job& job) {
  Result<void> written = job.file->stream() != nullptr ? Success() : job.file->Open(job.path);
  if (written) written = WriteScreenPngInto(*job.screen, job.file->stream(), job.path);
  {
    std::lock_guard lock(mutex_);
    spare_screens_.push_back(std::move(job.screen));
  }
  WaitForTurnAndCommit(job, std::move(written));
}

// The rename is what makes a picture appear, so it is the one step taken
// in order; a picture whose predecessor failed is thrown away. Only the
// picture whose turn it is touches the count and the failure, so the lock
// is let go while it is put in place.
void PictureQueue::WaitForTurnAndCommit(Job& job, Result<void> written) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return finished_ == job.number; });
  const bool earlier_failed = failure_.has_value();
  lock.unlock();
  if (!earlier_failed && written) written = job.file->Commit();
  if (earlier_failed || !written) job.file->Discard();
  lock.lock();
  if (!earlier_failed) {
    if (written) {
      ++kept_;
    } else {
      failure_ = written.failure();
      has_failed_.store(true, std::memory_order_relaxed);
    }
  }
  ++finished_;
  lock.unlock();
  changed_.notify_all();
}

unsigned DefaultPictureWorkers() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  int processors = 1;
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) processors = CPU_COUNT(&allowed);
  return WorkerThreads(static_cast<unsigned>(std::clamp(processors, 1, 8)));
}

}  // namespace ripple

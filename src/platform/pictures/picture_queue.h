#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "display/worker_pool.h"
#include "platform/pictures/png_writer.h"
#include "platform/pictures/replaced_file.h"
#include "services/result.h"

namespace ripple {

struct ScreenState;

// As many threads as the processors this process may run on, at most 8
// (which keep up with the drawing): on two processors a second worker uses
// what the drawing leaves while it waits for room in the queue. Fewer when
// WorkerThreads says so; with none, each picture is written as it is
// queued.
unsigned DefaultPictureWorkers();

// PNG pictures of the screen written on worker threads, so that encoding
// one never holds up the drawing of the next image. The first picture's
// new file is opened at once, by the caller, so a folder that cannot take
// it fails on the spot; the later ones are opened by the workers, and a
// failure there is one of that picture's. Each copy of the screen is
// encoded in parallel with the others, and the pictures are put in place
// strictly in the order they were queued. After a picture fails, none queued after it is put in
// place, and the failure waits for the caller to ask for it.
//
// A disk that fills up keeps every picture that fits: the pictures after
// one refused for want of space may hold the room it needed, so they let it
// go, and from then on the pictures are written one at a time, in order,
// that one first. Only a picture refused while it was written alone fails.
class PictureQueue {
 public:
  // `workers` threads, started with the first picture; at most twice as
  // many pictures wait or are being encoded, and Queue waits for room
  // beyond that. With no worker, Queue writes the picture itself.
  // Threads are started by `start` (StartQuietThread when empty); as many
  // as the system gives, and with none the pictures are written by Queue
  // as with no worker.
  // With a folder open for the *at calls, every path queued names a file
  // directly in it (see ReplacedFile::Open); it must stay open as long as
  // the queue.
  explicit PictureQueue(unsigned workers = DefaultPictureWorkers(), ThreadStarter start = {},
                        int folder_fd = ReplacedFile::kWorkingFolder);
  // Finishes every picture queued before it returns.
  ~PictureQueue();
  PictureQueue(const PictureQueue&) = delete;
  PictureQueue& operator=(const PictureQueue&) = delete;

  // Queues the screen's picture, packed at once, for `path`; fails at once, queueing
  // nothing, when an earlier picture has failed or, for the first picture,
  // when its new file cannot be opened beside `path`.
  Result<void> Queue(const ScreenState& screen, const std::string& path);

  // The first failure among the pictures finished so far, without waiting.
  std::optional<Failure> FailureSoFar() const;
  // Whether there is one: cheap enough to ask after every column.
  bool HasFailed() const { return has_failed_.load(std::memory_order_relaxed); }

  // Waits for every queued picture; the first failure, if any.
  Result<void> Finish();

  // How many pictures have been put in place.
  int pictures_kept() const;

 private:
  struct Job {
    std::int64_t number = 0;
    std::string path;
    std::unique_ptr<PackedPicture> picture;
    std::unique_ptr<ReplacedFile> file;
  };
  // A picture encoded, waiting for its turn to be put in place; its packed
  // picture is kept until then, to be written again if space runs out.
  struct Encoded {
    std::string path;
    std::unique_ptr<PackedPicture> picture;
    std::unique_ptr<ReplacedFile> file;
    Result<void> written;
  };

  void StartWorkers();
  void Work();
  void Encode(Job& job);
  void Settle(Job& job, Result<void> written);
  std::vector<std::unique_ptr<ReplacedFile>> PutInPlaceInOrder(std::unique_lock<std::mutex>& lock);
  bool WriteAgainOnceAlone();
  bool MayTakeJob() const;
  bool AllDone() const;

  unsigned workers_;
  ThreadStarter start_;
  int folder_fd_;
  bool workers_started_ = false;
  std::vector<std::thread> threads_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;     // for the caller: a picture encoded or put in place
  std::condition_variable job_queued_;  // for one worker: a job is waiting
  std::deque<Job> waiting_;
  // Encoded out of turn, by number: the worker went on to the next job.
  std::map<std::int64_t, Encoded> encoded_out_of_turn_;
  // Packed pictures already written, for the next ones: a new 150 KB block
  // each time would cost the drawing thread its page faults.
  std::vector<std::unique_ptr<PackedPicture>> spare_pictures_;
  std::int64_t queued_ = 0;        // pictures handed to Queue
  std::int64_t encoded_ = 0;       // pictures encoded, in any order
  std::int64_t finished_ = 0;      // pictures put in place or given up, in order
  std::int64_t removing_ = 0;      // of those, with files still to let go
  unsigned idle_workers_ = 0;      // waiting for a job
  unsigned busy_workers_ = 0;      // with a job
  bool putting_in_place_ = false;  // a thread is working through the turns
  // Space ran out: one picture is written at a time, and the one refused
  // waits here until the pictures being written after it have settled.
  bool one_at_a_time_ = false;
  std::optional<Job> write_again_;
  int kept_ = 0;
  std::optional<Failure> failure_;
  std::atomic<bool> has_failed_{false};
  bool stopping_ = false;
  bool first_opened_ = false;  // the caller's own
};

}  // namespace ripple

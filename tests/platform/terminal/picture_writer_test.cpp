// The threads that render and write the terminal's pictures: the newest
// picture taken, stale ones skipped, what a skipped one had to say kept,
// a picture's first parts written while the rest is rendered, and the end
// of a write to a terminal that does not read.
#include "platform/terminal/picture_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pseudo_terminal.h"

namespace ripple {
namespace {

using Clock = std::chrono::steady_clock;

// A render that holds the first picture until it is let go, so that the
// test can post more meanwhile, and records what it rendered.
class HeldRender {
 public:
  std::string operator()(const PictureJob& job) {
    std::unique_lock lock(mutex_);
    rendered_.push_back(job.image);
    afresh_.push_back(job.afresh);
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
    std::string bytes = "<";
    bytes += std::to_string(job.image);
    bytes += '>';
    return bytes;
  }
  // False if it took more than a few seconds.
  bool WaitUntilRendering(std::size_t pictures = 1) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5),
                             [&] { return rendered_.size() >= pictures; });
  }
  void Release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  std::vector<int> rendered() {
    const std::lock_guard lock(mutex_);
    return rendered_;
  }
  std::vector<bool> afresh() {
    const std::lock_guard lock(mutex_);
    return afresh_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> rendered_;
  std::vector<bool> afresh_;
  bool released_ = false;
};

class PictureWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe2(pipe_, O_CLOEXEC), 0); }
  void TearDown() override {
    writer_.reset();
    close(pipe_[0]);
    close(pipe_[1]);
  }
  void Start() {
    writer_ = std::make_unique<PictureWriter>(
        pipe_[1],
        [this](const PictureJob& job, const PictureWriter::Part&) { return render_(job); },
        [this](const PictureJob& job, std::size_t) { shown_.push_back(job.image); });
  }
  void Post(int image, bool afresh = false, std::string prefix = {}) {
    writer_->Post([image](PictureJob& job) { job.image = image; }, afresh, std::move(prefix));
  }
  std::string Written() {
    std::string bytes;
    char buffer[4096];
    pollfd readable{pipe_[0], POLLIN, 0};
    while (poll(&readable, 1, 0) > 0) {
      const ssize_t count = read(pipe_[0], buffer, sizeof buffer);
      if (count <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
  }

  int pipe_[2] = {-1, -1};
  HeldRender render_;
  std::vector<int> shown_;  // written by the writer's thread, read once it is idle
  std::unique_ptr<PictureWriter> writer_;
};

TEST_F(PictureWriterTest, SkipsThePicturesTheTerminalHadNoTimeForAndShowsTheLast) {
  Start();
  Post(1);
  render_.WaitUntilRendering();
  for (int image = 2; image <= 9; ++image) Post(image);
  render_.Release();
  writer_->WaitUntilIdle();
  EXPECT_EQ(render_.rendered(), (std::vector<int>{1, 9}));
  EXPECT_EQ(shown_, (std::vector<int>{1, 9}));
  EXPECT_EQ(Written(), "<1><9>");
}

TEST_F(PictureWriterTest, ASkippedPictureLeavesItsTitleAndItsClearToTheNext) {
  Start();
  Post(1);
  render_.WaitUntilRendering();
  Post(2, true, "[title 2]");
  Post(3);
  Post(4, false, "[title 4]");
  Post(5);
  render_.Release();
  writer_->WaitUntilIdle();
  EXPECT_EQ(render_.rendered(), (std::vector<int>{1, 5}));
  EXPECT_EQ(render_.afresh(), (std::vector<bool>{false, true})) << "the clear of picture 2";
  EXPECT_EQ(Written(), "<1>[title 4]<5>") << "the newest title before the picture";
  // Once written, a picture's title and clear are not said again.
  Post(6);
  writer_->WaitUntilIdle();
  EXPECT_EQ(render_.afresh().back(), false);
  EXPECT_EQ(Written(), "<6>");
}

TEST_F(PictureWriterTest, WaitsWhileTheTerminalIsGivenBackForAStop) {
  std::atomic<bool> held{true};
  render_.Release();
  writer_ = std::make_unique<PictureWriter>(
      pipe_[1], [this](const PictureJob& job, const PictureWriter::Part&) { return render_(job); },
      [](const PictureJob&, std::size_t) {}, [&held] { return held.load(); });
  Post(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Written(), "") << "written to the shell's screen";
  held = false;
  writer_->WaitUntilIdle();
  EXPECT_EQ(Written(), "<1>") << "written once the terminal is taken again";

  // Held when the program leaves: Stop does not wait for it.
  held = true;
  Post(2);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto start = Clock::now();
  writer_->Stop();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(Written(), "");
}

TEST_F(PictureWriterTest, RendersTheNextPictureWhileTheLastIsWritten) {
  std::atomic<bool> held{true};
  render_.Release();
  writer_ = std::make_unique<PictureWriter>(
      pipe_[1], [this](const PictureJob& job, const PictureWriter::Part&) { return render_(job); },
      [this](const PictureJob& job, std::size_t) { shown_.push_back(job.image); },
      [&held] { return held.load(); });
  Post(1);
  ASSERT_TRUE(render_.WaitUntilRendering(1));
  // Picture 1 waits to be written; picture 2 is rendered meanwhile, and
  // of 3 and 4, posted while 2 waits to be written, 4 is rendered once the
  // writer takes 2.
  Post(2);
  ASSERT_TRUE(render_.WaitUntilRendering(2)) << "picture 2 waited for picture 1 to be written";
  EXPECT_EQ(Written(), "");
  Post(3);
  Post(4);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(render_.rendered(), (std::vector<int>{1, 2}));
  held = false;
  writer_->WaitUntilIdle();
  EXPECT_EQ(render_.rendered(), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(shown_, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(Written(), "<1><2><4>");
}

TEST_F(PictureWriterTest, WritesThePartsOfAPictureWhileTheRestIsRendered) {
  std::mutex mutex;
  std::condition_variable released;
  bool rest_due = false;
  std::size_t shown_bytes = 0;
  writer_ = std::make_unique<PictureWriter>(
      pipe_[1],
      [&](const PictureJob& job, const PictureWriter::Part& part) {
        std::string first = "<";
        first += std::to_string(job.image);
        first += " first rows>";
        part(std::move(first));
        std::unique_lock lock(mutex);
        released.wait_for(lock, std::chrono::seconds(5), [&] { return rest_due; });
        return std::string("<the rest>");
      },
      [&](const PictureJob& job, std::size_t bytes) {
        shown_.push_back(job.image);
        shown_bytes = bytes;
      });
  Post(1, false, "[title]");
  std::string seen;
  const auto give_up = Clock::now() + std::chrono::seconds(5);
  while (seen.size() < std::string("[title]<1 first rows>").size() && Clock::now() < give_up) {
    seen += Written();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(seen, "[title]<1 first rows>") << "the title and the first part, while rendering";
  {
    const std::lock_guard lock(mutex);
    rest_due = true;
  }
  released.notify_all();
  writer_->WaitUntilIdle();
  EXPECT_EQ(Written(), "<the rest>");
  EXPECT_EQ(shown_, (std::vector<int>{1}));
  EXPECT_EQ(shown_bytes, seen.size() + 10) << "the whole picture's bytes";
}

class PictureWriterOnATerminalTest : public PseudoTerminalTest {};

TEST_F(PictureWriterOnATerminalTest, StopEndsAWriteToATerminalThatDoesNotRead) {
  bool shown = false;
  auto writer = std::make_unique<PictureWriter>(
      slave_,
      [](const PictureJob&, const PictureWriter::Part&) { return std::string(4 << 20, 'x'); },
      [&shown](const PictureJob&, std::size_t) { shown = true; });
  writer->Post([](PictureJob&) {}, false, {});
  // Long enough for the terminal's buffer to fill.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto start = Clock::now();
  writer->Stop();
  const auto waited = Clock::now() - start;
  EXPECT_LT(waited, std::chrono::seconds(1)) << "Stop waited for the terminal";
  EXPECT_GE(waited, std::chrono::milliseconds(150)) << "the picture had a grace to finish";
  EXPECT_FALSE(shown) << "a picture cut off is not reported shown";
  // The slave is still the test's: the writer wrote through its own
  // descriptor, and left this one blocking, as the shell expects it.
  EXPECT_EQ(fcntl(slave_, F_GETFL) & O_NONBLOCK, 0);
}

}  // namespace
}  // namespace ripple

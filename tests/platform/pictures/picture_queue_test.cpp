// Pictures written on worker threads: each file holds the screen it was
// queued with, the files are put in place in order, and a failure keeps
// every picture before it and none after it.
#include "platform/pictures/picture_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/pictures/png_folder.h"
#include "reference_images.h"
#include "scoped_environment.h"
#include "services/screen.h"
#include "temp_folder.h"

namespace ripple::testing {
namespace {

// A screen that differs from the one of every other number in its pixels
// (each pixel a function of its place and the number, all sixteen indices
// used) and in its palette, so that a picture written from the wrong copy,
// or with its halves swapped in the packing, shows.
std::unique_ptr<ScreenState> NumberedScreen(int number) {
  auto screen = std::make_unique<ScreenState>();
  for (std::size_t k = 0; k < screen->surface.size(); ++k) {
    screen->surface[k] =
        static_cast<std::uint8_t>((k * 7 + k / 640 + static_cast<std::size_t>(number)) % 16);
  }
  for (std::uint8_t k = 0; k < 16; ++k) screen->palette[k] = k;
  screen->dac[0] = DacEntry{static_cast<std::uint8_t>(number % 64), 0, 63};
  return screen;
}

void ExpectPictureOf(const std::string& path, const ScreenState& screen) {
  const auto picture = ReadIndexedPng(path);
  ASSERT_TRUE(picture.has_value()) << path;
  ASSERT_EQ(picture->indices.size(), screen.surface.size()) << path;
  EXPECT_TRUE(std::equal(screen.surface.begin(), screen.surface.end(), picture->indices.begin()))
      << path;
  const auto shown = ShownPalette(screen);
  EXPECT_EQ(picture->palette_rgb[0], shown[0].red) << path;
  EXPECT_EQ(picture->palette_rgb[2], shown[0].blue) << path;
}

TEST(PictureQueue, WritesEachPictureFromTheScreenItWasQueuedWith) {
  for (const unsigned workers : {0u, 1u, 3u}) {
    SCOPED_TRACE(workers);
    TempFolder folder;
    constexpr int kPictures = 12;
    {
      PictureQueue queue(workers);
      auto screen = std::make_unique<ScreenState>();
      for (int k = 0; k < kPictures; ++k) {
        // The same screen object changes after each call, as the drawing's
        // does: the picture must be of the screen at the call.
        *screen = *NumberedScreen(k);
        const auto queued = queue.Queue(*screen, RecordedPicturePath(folder.path(), k));
        ASSERT_TRUE(queued) << queued.failure().message;
        // Without a worker the picture is in place as Queue returns.
        if (workers == 0) {
          EXPECT_EQ(queue.pictures_kept(), k + 1);
        }
      }
      const auto finished = queue.Finish();
      ASSERT_TRUE(finished) << finished.failure().message;
      EXPECT_EQ(queue.pictures_kept(), kPictures);
    }
    ASSERT_EQ(NamesIn(folder.path()).size(), std::size_t{kPictures}) << "nothing else left";
    for (int k = 0; k < kPictures; ++k) {
      ExpectPictureOf(RecordedPicturePath(folder.path(), k), *NumberedScreen(k));
    }
  }
}

// Encoders finish in any order; a picture is in place only once every
// picture queued before it is. Watched from outside while they are made.
TEST(PictureQueue, PicturesAppearInTheOrderTheyWereQueued) {
  TempFolder folder;
  constexpr int kPictures = 60;
  std::atomic<bool> done{false};
  std::vector<std::string> out_of_order;
  std::thread watcher([&] {
    while (!done.load()) {
      std::vector<std::string> shown;
      for (const std::string& name : NamesIn(folder.path())) {
        if (name.front() != '.') shown.push_back(name);
      }
      std::sort(shown.begin(), shown.end());
      for (std::size_t k = 0; k < shown.size(); ++k) {
        const std::string expected =
            std::filesystem::path(RecordedPicturePath(folder.path(), static_cast<int>(k)))
                .filename();
        if (shown[k] != expected) {
          out_of_order.push_back(shown[k] + " before " + expected);
          break;
        }
      }
    }
  });
  bool queued = true;
  {
    PictureQueue queue(4);
    for (int k = 0; k < kPictures && queued; ++k) {
      queued =
          static_cast<bool>(queue.Queue(*NumberedScreen(k), RecordedPicturePath(folder.path(), k)));
    }
    queued = queued && static_cast<bool>(queue.Finish());
  }
  done = true;
  watcher.join();
  ASSERT_TRUE(queued);
  EXPECT_TRUE(out_of_order.empty()) << out_of_order.front();
  ASSERT_EQ(NamesIn(folder.path()).size(), std::size_t{kPictures});
  for (int k = 0; k < kPictures; ++k) {
    ExpectPictureOf(RecordedPicturePath(folder.path(), k), *NumberedScreen(k));
  }
}

TEST(PictureQueue, AFailedPictureKeepsEveryEarlierOneAndNoLaterOne) {
  TempFolder folder;
  // A folder holds the name of picture 3: its rename fails, after the
  // pictures behind it may already be encoded.
  std::filesystem::create_directory(RecordedPicturePath(folder.path(), 3));
  PictureQueue queue(4);
  for (int k = 0; k < 10; ++k) {
    const auto queued = queue.Queue(*NumberedScreen(k), RecordedPicturePath(folder.path(), k));
    if (!queued) {
      // Found while queueing: only after picture 3.
      EXPECT_GT(k, 3);
      break;
    }
  }
  const auto finished = queue.Finish();
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.failure().cause, EISDIR);
  EXPECT_EQ(finished.failure().message,
            RecordedPicturePath(folder.path(), 3) + ": " + std::strerror(EISDIR));
  EXPECT_TRUE(queue.HasFailed());
  EXPECT_EQ(queue.pictures_kept(), 3);
  EXPECT_EQ(NamesIn(folder.path()),
            (std::vector<std::string>{"0000.png", "0001.png", "0002.png", "0003.png"}));
  for (int k = 0; k < 3; ++k) {
    ExpectPictureOf(RecordedPicturePath(folder.path(), k), *NumberedScreen(k));
  }
  const auto after = queue.Queue(*NumberedScreen(10), RecordedPicturePath(folder.path(), 10));
  ASSERT_FALSE(after) << "nothing is queued after a failure";
  EXPECT_EQ(after.failure().cause, EISDIR);
  EXPECT_FALSE(std::filesystem::exists(RecordedPicturePath(folder.path(), 10)));
}

TEST(PictureQueue, AFileThatCannotBeMadeFailsAtOnce) {
  TempFolder folder;
  PictureQueue queue(2);
  const auto queued = queue.Queue(*NumberedScreen(0), folder / "missing/0000.png");
  ASSERT_FALSE(queued);
  EXPECT_EQ(queued.failure().cause, ENOENT);
  EXPECT_FALSE(queue.HasFailed()) << "an open that fails queues nothing";
  EXPECT_TRUE(queue.Finish());
  EXPECT_EQ(queue.pictures_kept(), 0);
}

// Only the first picture's file is opened by the caller; a later one that
// cannot be made fails as its encoding would, keeping the pictures before
// it and leaving nothing half made.
TEST(PictureQueue, ALaterFileThatCannotBeMadeFailsThatPicture) {
  TempFolder folder;
  PictureQueue queue(2);
  ASSERT_TRUE(queue.Queue(*NumberedScreen(0), RecordedPicturePath(folder.path(), 0)));
  ASSERT_TRUE(queue.Queue(*NumberedScreen(1), folder / "missing/0001.png"));
  const auto finished = queue.Finish();
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.failure().cause, ENOENT);
  EXPECT_FALSE(queue.Queue(*NumberedScreen(2), RecordedPicturePath(folder.path(), 2)));
  EXPECT_EQ(queue.pictures_kept(), 1);
  EXPECT_EQ(NamesIn(folder.path()), (std::vector<std::string>{"0000.png"}));
}

TEST(PictureQueue, PicturesQueuedBeforeTheQueueGoesAreFinished) {
  TempFolder folder;
  {
    PictureQueue queue(2);
    for (int k = 0; k < 6; ++k) {
      ASSERT_TRUE(queue.Queue(*NumberedScreen(k), RecordedPicturePath(folder.path(), k)));
    }
  }
  ASSERT_EQ(NamesIn(folder.path()).size(), 6u);
  for (int k = 0; k < 6; ++k) {
    ExpectPictureOf(RecordedPicturePath(folder.path(), k), *NumberedScreen(k));
  }
}

// A second run into the same folder: each picture takes the place of the
// earlier run's, and by the time the queue is finished nothing of the
// files it replaced is left beside them.
TEST(PictureQueue, ReplacesTheEarlierPicturesAndLeavesNothingOfThem) {
  TempFolder folder;
  constexpr int kPictures = 12;
  for (const int run : {0, 1}) {
    SCOPED_TRACE("run " + std::to_string(run));
    PictureQueue queue(4);
    for (int k = 0; k < kPictures; ++k) {
      ASSERT_TRUE(
          queue.Queue(*NumberedScreen(k + 100 * run), RecordedPicturePath(folder.path(), k)));
    }
    ASSERT_TRUE(queue.Finish());
    EXPECT_EQ(queue.pictures_kept(), kPictures);
    EXPECT_EQ(NamesIn(folder.path()).size(), std::size_t{kPictures});
  }
  for (int k = 0; k < kPictures; ++k) {
    ExpectPictureOf(RecordedPicturePath(folder.path(), k), *NumberedScreen(k + 100));
  }
}

// A process that may start only so many threads (a small limit on
// processes): the pictures are written all the same, by the threads that
// could be started, or by the caller where none could.
TEST(PictureQueue, WritesEveryPictureWithTheThreadsTheSystemGives) {
  for (const unsigned given : {0u, 1u, 2u}) {
    SCOPED_TRACE(given);
    TempFolder folder;
    constexpr int kPictures = 10;
    auto started = std::make_shared<std::atomic<unsigned>>(0);
    const ThreadStarter limited = [given, started](std::function<void()> run) {
      if (started->load() >= given) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      }
      started->fetch_add(1);
      return std::thread(std::move(run));
    };
    {
      PictureQueue queue(4, limited);
      for (int k = 0; k < kPictures; ++k) {
        const auto queued = queue.Queue(*NumberedScreen(k), RecordedPicturePath(folder.path(), k));
        ASSERT_TRUE(queued) << queued.failure().message;
      }
      const auto finished = queue.Finish();
      ASSERT_TRUE(finished) << finished.failure().message;
      EXPECT_EQ(queue.pictures_kept(), kPictures);
    }
    EXPECT_EQ(started->load(), given);
    ASSERT_EQ(NamesIn(folder.path()).size(), std::size_t{kPictures}) << "nothing else left";
    for (int k = 0; k < kPictures; ++k) {
      ExpectPictureOf(RecordedPicturePath(folder.path(), k), *NumberedScreen(k));
    }
  }
}

TEST(DefaultPictureWorkers, StaysBetweenOneAndEightUnlessTheEnvironmentSaysOtherwise) {
  ScopedEnvironment unset("RIPPLE_THREADS", nullptr);
  const unsigned workers = DefaultPictureWorkers();
  EXPECT_GE(workers, 1u);
  EXPECT_LE(workers, 8u);
  ScopedEnvironment none("RIPPLE_THREADS", "0");
  EXPECT_EQ(DefaultPictureWorkers(), 0u);
}

}  // namespace
}  // namespace ripple::testing

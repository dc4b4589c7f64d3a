// The place of a recording: its temporary files told apart from every
// other name, one recording at a time in a folder or a GIF, the leftovers
// of dead runs removed and nobody else's, and the pictures kept in the
// folder that was opened however its name moves.
#include "platform/pictures/record_place.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/pictures/replaced_file.h"
#include "temp_folder.h"

namespace ripple::testing {
namespace {

TEST(ParseTemporaryName, FindsTheTargetAndTheProcessOfATemporaryFileOnly) {
  struct Case {
    const char* name;
    const char* target;  // null: not a temporary file
    long pid;
  };
  const Case cases[] = {
      {".0001.png.4242.7.part", "0001.png", 4242},
      {".run.gif.1.1.part", "run.gif", 1},
      {".a.b.c.99.0.part", "a.b.c", 99},
      {"0001.png", nullptr, 0},
      {".0001.png", nullptr, 0},
      {".0001.png.4242.part", nullptr, 0},     // no count
      {".0001.png.x.7.part", nullptr, 0},      // no process
      {".0001.png.4242.7x.part", nullptr, 0},  // not a count
      {".0001.png.-4.7.part", nullptr, 0},     // not a process
      {"0001.png.4242.7.part", nullptr, 0},    // not hidden
      {"..4242.7.part", nullptr, 0},           // no target
      {".0001.png.4242.7.part.old", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto owner = ParseTemporaryName(c.name);
    ASSERT_EQ(owner.has_value(), c.target != nullptr);
    if (!owner) continue;
    EXPECT_EQ(owner->target, c.target);
    EXPECT_EQ(owner->pid, c.pid);
  }
}

// A process id that no longer exists: a child that has ended and been
// waited for.
long DeadProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

void Touch(const std::string& path) {
  std::ofstream(path) << "x";
}

TEST(RecordPlace, RemovesTheTemporariesOfDeadRunsForItsOwnPicturesOnly) {
  TempFolder folder;
  const std::string dead = std::to_string(DeadProcess());
  const std::string alive = std::to_string(::getpid());
  const std::vector<std::string> stale = {".0000.png." + dead + ".1.part",
                                          ".0012.png." + dead + ".9.part"};
  const std::vector<std::string> kept = {
      ".0003.png." + alive + ".2.part",  // a live process's
      ".notes.txt." + dead + ".1.part",  // not a picture of a folder recording
      ".run.gif." + dead + ".1.part",    // a GIF's, not the folder's
      "0000.png", "keep.txt"};
  for (const auto& name : stale) Touch(folder / name);
  for (const auto& name : kept) Touch(folder / name);
  std::filesystem::create_directory(folder / (".0001.png." + dead + ".1.part"));
  {
    auto place = RecordPlace::ForFolder(folder.path());
    ASSERT_TRUE(place) << place.failure().message;
    EXPECT_EQ((*place)->stale_removed(), 2);
  }
  std::vector<std::string> expected = kept;
  expected.push_back(".0001.png." + dead + ".1.part");  // a folder is nobody's temporary
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesIn(folder.path()), expected);

  auto gif = RecordPlace::ForGif(folder / "run.gif");
  ASSERT_TRUE(gif) << gif.failure().message;
  EXPECT_EQ((*gif)->stale_removed(), 1);
  EXPECT_FALSE(std::filesystem::exists(folder / (".run.gif." + dead + ".1.part")));
}

TEST(RecordPlace, IsTakenByOneRecordingAtATime) {
  TempFolder folder;
  for (const bool gif : {false, true}) {
    SCOPED_TRACE(gif ? "a GIF" : "a folder");
    const std::string where = gif ? folder / "run.gif" : folder.path();
    const auto take = [&] {
      return gif ? RecordPlace::ForGif(where) : RecordPlace::ForFolder(where);
    };
    {
      auto first = take();
      ASSERT_TRUE(first) << first.failure().message;
      // Another process, as a second run is.
      const pid_t child = ::fork();
      if (child == 0) {
        auto second = take();
        const bool refused = !second && second.failure().cause == EBUSY &&
                             second.failure().message ==
                                 "--record: " + where + ": another recording is being made there";
        ::_exit(refused ? 0 : 1);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second was not refused";
    }
    // Given back, and nothing left behind.
    auto again = take();
    EXPECT_TRUE(again) << again.failure().message;
  }
  {
    auto held = RecordPlace::ForGif(folder / "run.gif");
    ASSERT_TRUE(held) << held.failure().message;
    auto other = RecordPlace::ForGif(folder / "other.gif");
    EXPECT_TRUE(other) << "a GIF of another name beside it";
  }
  EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{}) << "no lock file left";
}

TEST(RecordPlace, KeepsThePicturesInTheFolderItOpenedWhenItsNameMoves) {
  TempFolder root;
  const std::string folder = root / "rec";
  std::filesystem::create_directory(folder);
  auto place = RecordPlace::ForFolder(folder);
  ASSERT_TRUE(place) << place.failure().message;
  ReplacedFile file;
  ASSERT_TRUE(file.Open(folder + "/0000.png", (*place)->folder_fd()));
  std::filesystem::rename(folder, root / "rec.old");
  std::filesystem::create_directory(folder);
  std::fputs("picture", file.stream());
  const auto committed = file.Commit();
  ASSERT_TRUE(committed) << committed.failure().message;
  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{});
  EXPECT_EQ(NamesIn(root / "rec.old"), std::vector<std::string>{"0000.png"});
}

}  // namespace
}  // namespace ripple::testing
